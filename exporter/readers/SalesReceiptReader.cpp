// The sales receipt reader: its kind, its column rules and its query. The
// receipt has no balance, purchase-order, terms or receivables columns;
// its check number, payment method and deposit account follow "SubTotal",
// the account always by its full name.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/SalesReceipts.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::SalesReceipt;
using Row = SalesRow<SalesReceipt>;

// Rows stand in layout order, and that order is the receipt's own: "Memo" comes before the tax
// columns here but after them on a sales order, so blocks can't be copied between the two tables.
// The two tax rules pick their value by r.facts.nonUsTax: when it is set, the "SalesTaxPercentage"
// row yields Tax1TotalTotal and the "SalesTaxTotal" row yields Tax2TotalTotal.
constexpr auto kSalesReceiptRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &SalesReceipt::TxnId>},
        {"Customer", &FormText<Row, &SalesReceipt::Customer>},
        {"TxnDate", &FormDate<Row, &SalesReceipt::TxnDate>},
        {"RefNumber", &FormText<Row, &SalesReceipt::RefNumber>},
        {"Class", &FormText<Row, &SalesReceipt::Class>},
    },
    kBillToRules<Row>,
    kShipToRules<Row>,
    {
        {"Sales Rep", &FormText<Row, &SalesReceipt::SalesRep>},
        {"Ship Date", &FormDate<Row, &SalesReceipt::ShipDate>},
        {"Due Date", &FormDate<Row, &SalesReceipt::DueDate>},
        {"Ship Method", &FormText<Row, &SalesReceipt::ShipMethod>},
        {"FOB", &FormText<Row, &SalesReceipt::FOB>},
        {"Memo", &FormText<Row, &SalesReceipt::Memo>},
        {"SalesTaxCode", &FormText<Row, &SalesReceipt::SalesTaxCode>},
        {"SalesTaxItem", &FormText<Row, &SalesReceipt::SalesTaxItem>},
        {"SalesTaxPercentage", &TaxRateOrFirstTax<Row>},
        {"SalesTaxTotal", &TaxTotalOrSecondTax<Row>},
        {"Other", &FormText<Row, &SalesReceipt::Other>},
    },
    kSalesLineRules<Row>,
    {
        {"SubTotal", &FormAmount<Row, &SalesReceipt::Subtotal>},
        {"Check Number", &FormText<Row, &SalesReceipt::CheckNumber>},
        {"Payment Method", &FormText<Row, &SalesReceipt::PaymentMethod>},
        {"Deposit to Account", &FormText<Row, &SalesReceipt::DepositToAccount>},
    },
    kSalesFormTailRules<Row>);
// A column added, dropped or moved needs the same change in both tables; a mismatch stops the
// build instead of putting values under the wrong titles.
static_assert(ParallelTo(kSalesReceiptRules, layouts::kSalesReceiptColumns),
              "the sales receipt rules must stand row for row beside the sales receipt layout");

// Passed to FormReader as a template argument; every member is static, so the kind holds no state
// between runs.
struct SalesReceiptKind {
    using Form = SalesReceipt;
    using Line = quadrel::txnItemLine;
    static constexpr std::string_view kReader = "GetSalesReceipts";
    static constexpr std::string_view kExportType = "Sales Receipt";
    static constexpr QueryShape kQuery{};
    // Must agree with the two tax rules above: with false, a non-US export would show the first
    // tax total under "SalesTaxPercentage".
    static constexpr bool kRetitlesTaxColumns = true;

    static std::shared_ptr<quadrel::SalesReceipts> Collection() { return quadrel::QuadrelGlobals::SalesReceipts(); }
    // The span views a namespace-scope constant, so it stays valid after the return.
    static std::span<const ColumnRule<Row>> ColumnRules() { return kSalesReceiptRules; }
    static std::shared_ptr<quadrel::txnItemLines> Lines(SalesReceipt& receipt) { return receipt.ItemLines(); }
};

}  // namespace

void GetSalesReceipts(ReaderContext& context) { FormReader<SalesReceiptKind>(context).Read(); }

}  // namespace tessaly::readers
