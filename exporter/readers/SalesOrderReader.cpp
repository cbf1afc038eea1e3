// The sales order reader: its kind, its column rules and its query. An
// order has no receivables account or balance; its tax columns carry the
// sales-tax percentage and total on every edition under their own titles.
// Its one line tax-code column is empty on a US product (a group member's
// on a US version text, as the other members'), every line row carries the
// quantity already invoiced, and the customer's account number closes the
// base columns.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/SalesOrders.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::SalesOrder;
using quadrel::txnItemLine;
using Row = SalesRow<SalesOrder>;

std::string OrderLineTaxCode(const Row& r) {
    if (r.member) return LineTaxCode(r);
    return quadrel::QuadrelGlobals::QBConnection()->IsUSProduct() ? std::string() : r.line->TaxCode();
}

constexpr auto kSalesOrderRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &SalesOrder::TxnId>},
        {"Customer", &FormText<Row, &SalesOrder::Customer>},
        {"TxnDate", &FormDate<Row, &SalesOrder::TxnDate>},
        {"RefNumber", &FormText<Row, &SalesOrder::RefNumber>},
        {"Class", &FormText<Row, &SalesOrder::Class>},
    },
    kBillToRules<Row>,
    kShipToRules<Row>,
    {
        {"PO Number", &FormText<Row, &SalesOrder::PONumber>},
        {"Terms", &FormText<Row, &SalesOrder::Terms>},
        {"Sales Rep", &FormText<Row, &SalesOrder::SalesRep>},
        {"Ship Date", &FormDate<Row, &SalesOrder::ShipDate>},
        {"Due Date", &FormDate<Row, &SalesOrder::DueDate>},
        {"Ship Method", &FormText<Row, &SalesOrder::ShipMethod>},
        {"FOB", &FormText<Row, &SalesOrder::FOB>},
        {"Class", &FormText<Row, &SalesOrder::Class>},
        {"SalesTaxCode", &FormText<Row, &SalesOrder::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &SalesOrder::SalesTaxItem>},
        {"SalesTaxPercentage", &FormAmount<Row, &SalesOrder::SalesTaxPercentage>},
        {"SalesTaxTotal", &FormAmount<Row, &SalesOrder::SalesTaxTotal>},
        {"Memo", &FormText<Row, &SalesOrder::Memo>},
        {"Other", &FormText<Row, &SalesOrder::Other>},
    },
    {
        // The line columns of a sales form, one tax code only (as the layout spells them).
        {"TxnLine Service Date", &LineDate<Row, &txnItemLine::ServiceDate>, kFromLine},
        {"TxnLine Quantity", &LineHeldDecimal<Row, &txnItemLine::Quantity, &txnItemLine::HasQuantity>, kFromLine},
        {"TxnLine Item", &LineText<Row, &txnItemLine::Item>, kFromLine},
        {"TxnLine Description", &LineText<Row, &txnItemLine::Description>, kFromLine},
        {"TxnLine Other1", &LineText<Row, &txnItemLine::Other1>, kFromLine},
        {"TxnLine Other2", &LineText<Row, &txnItemLine::Other2>, kFromLine},
        {"TxnLine Cost", &LineHeldDecimal<Row, &txnItemLine::Cost, &txnItemLine::HasCost>, kFromLine},
        {"TxnLine Amount", &LineAmount<Row, &txnItemLine::GetAmount>, kFromLine},
        {"TxnLine SalesTaxCode", &LineText<Row, &txnItemLine::SalesTaxCode>, kFromLine},
        {"TxnLine Class", &LineText<Row, &txnItemLine::Class>, kFromLine},
        {"TxnLine TaxCode", &OrderLineTaxCode, kFromLine},
        {"SubTotal", &FormAmount<Row, &SalesOrder::Subtotal>},
        {"TxnLine Qty Invoiced", &LineHeldDecimal<Row, &txnItemLine::Invoiced, &txnItemLine::HasInvoiced>, kFromLine},
        {"Customer Account Number", &CustomerAccountNumber<Row>},
    },
    kSalesFormTailRules<Row>);
static_assert(ParallelTo(kSalesOrderRules, layouts::kSalesOrderColumns),
              "the sales order rules must stand row for row beside the sales order layout");

struct SalesOrderKind {
    using Form = SalesOrder;
    using Line = txnItemLine;
    static constexpr std::string_view kReader = "GetSalesOrders";
    static constexpr std::string_view kExportType = "Sales Order";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;

    static std::shared_ptr<quadrel::SalesOrders> Collection() { return quadrel::QuadrelGlobals::SalesOrders(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kSalesOrderRules; }
    static std::shared_ptr<quadrel::txnItemLines> Lines(SalesOrder& order) { return order.ItemLines(); }
};

}  // namespace

void GetSalesOrders(ReaderContext& context) { FormReader<SalesOrderKind>(context).Read(); }

}  // namespace tessaly::readers
