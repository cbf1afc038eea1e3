// The purchase order reader: its kind and its column rules.
//
// One row per item line, or per order with "Suppress Transaction Lines";
// under "SHOW_GROUP" a group line gives one row per member line instead of
// its own (a group without members, or whose item the company cannot
// load, stays a row of its own). Every order is read, paid or not; the
// custom fields are asked for when the program shows them ("Vendor" fields
// from the order, "Item" fields from the line). A date, quantity or cost
// the order or its line does not hold is empty; the vendor address is the one written on the order, the ship-to address the
// one its record holds (a part the record leaves out is empty: only a new
// order ships to the company's address). A line's "Is Manually Closed" is
// -1 or 0, its "Is Taxable" the taxable flag of its sales tax code (empty
// without one). The template name stands in line rows only.
#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/readers/LibraryQuery.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/PurchaseRules.h"
#include "library/lists/SalesTaxCodes.h"
#include "library/purchases/PurchaseOrders.h"

namespace tessaly::readers {
namespace {

using quadrel::PurchaseOrder;
using quadrel::txnItemLine;
using Row = SalesRow<PurchaseOrder>;

// A code the company does not know leaves the cell empty; a lookup that
// QuickBooks refuses fails the row (a member's ends its group's expansion).
std::string LineIsTaxable(const Row& r) {
    const std::string& code = r.line->SalesTaxCode();
    if (code.empty()) return {};
    const auto codes = quadrel::QuadrelGlobals::SalesTaxCodes();
    const auto found = codes->GetByFullName(code, {});
    if (!found) RaiseUnlessNotFound(*codes->Errors(), "SalesTaxCode");
    return found ? FlagCell(found->IsTaxable()) : std::string();
}

constexpr auto kPurchaseOrderRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &PurchaseOrder::TxnId>},
        {"Terms", &FormText<Row, &PurchaseOrder::Terms>},
        {"RefNumber", &FormText<Row, &PurchaseOrder::RefNumber>},
        {"TxnDate", &FormDate<Row, &PurchaseOrder::TxnDate>},
        {"Vendor", &FormText<Row, &PurchaseOrder::Vendor>},
    },
    kFormAddressRules<Row, &PurchaseOrder::VendorAddress, layouts::kOrderVendorAddressColumns>,
    {
        {"Ship To Entity", &FormText<Row, &PurchaseOrder::ShipToEntity>},
    },
    kShipToRules<Row>,
    {
        {"Class", &FormText<Row, &PurchaseOrder::Class>},
        {"Due Date", &FormDate<Row, &PurchaseOrder::DueDate>},
        {"Expected Date", &FormDate<Row, &PurchaseOrder::ExpectedDate>},
        {"FOB", &FormText<Row, &PurchaseOrder::FOB>},
        {"Is Fully Received", &FormFlag<Row, &PurchaseOrder::IsFullyReceived>},
        {"Is Manually Closed", &FormFlag<Row, &PurchaseOrder::IsManuallyClosed>},
        {"Is To Be Printed", &FormFlag<Row, &PurchaseOrder::IsToBePrinted>},
        {"Memo", &FormText<Row, &PurchaseOrder::Memo>},
        {"Ship Method", &FormText<Row, &PurchaseOrder::ShipMethod>},
        {"Total Amount", &FormAmount<Row, &PurchaseOrder::TotalAmount>},
        {"Vendor Message", &FormText<Row, &PurchaseOrder::VendorMessage>},
        {"TxnLine Amount", &LineAmount<Row, &txnItemLine::GetAmount>, kFromLine},
        {"TxnLine Billable Status", &LineNumber<Row, &txnItemLine::BillableStatus>, kFromLine},
        {"TxnLine Class", &LineText<Row, &txnItemLine::Class>, kFromLine},
        {"TxnLine Cost", &LineHeldDecimal<Row, &txnItemLine::Cost, &txnItemLine::HasCost>, kFromLine},
        {"TxnLine Cost Is Percent", &LineFlag<Row, &txnItemLine::CostIsPercent>, kFromLine},
        {"TxnLine Customer", &LineText<Row, &txnItemLine::Customer>, kFromLine},
        {"TxnLine Description", &LineText<Row, &txnItemLine::Description>, kFromLine},
        {"TxnLine Invoiced", &LineHeldDecimal<Row, &txnItemLine::Invoiced, &txnItemLine::HasInvoiced>, kFromLine},
        {"TxnLine Is Manually Closed", &LineAmount<Row, &txnItemLine::IsManuallyClosed>, kFromLine},
        {"TxnLine Is Taxable", &LineIsTaxable, kFromLine},
        {"TxnLine Item", &LineText<Row, &txnItemLine::Item>, kFromLine},
        {"TxnLine Markup", &LineDecimal<Row, &txnItemLine::Markup>, kFromLine},
        {"TxnLine Markup Is Percent", &LineFlag<Row, &txnItemLine::MarkupIsPercent>, kFromLine},
        {"TxnLine Other1", &LineText<Row, &txnItemLine::Other1>, kFromLine},
        {"TxnLine Other2", &LineText<Row, &txnItemLine::Other2>, kFromLine},
        {"TxnLine Quantity", &LineHeldDecimal<Row, &txnItemLine::Quantity, &txnItemLine::HasQuantity>, kFromLine},
        {"TxnLine Received Quantity", &LineHeldDecimal<Row, &txnItemLine::ReceivedQuantity, &txnItemLine::HasReceivedQuantity>, kFromLine},
        {"TxnLine Sales Tax Code", &LineText<Row, &txnItemLine::SalesTaxCode>, kFromLine},
        {"TxnLine Service Date", &LineDate<Row, &txnItemLine::ServiceDate>, kFromLine},
        {"TxnLine Manuf Part Number", &LineText<Row, &txnItemLine::ManufacturerPartNumber>, kFromLine},
        kUnitOfMeasureRule<Row>,
        kInventorySiteRule<Row>,
        CustomFieldRule<Row>(),
    },
    kCurrencyRules<Row, &CurrencyOfForm<Row>>,
    {
        kTemplateNameRule<Row>,
    });
static_assert(ParallelTo(kPurchaseOrderRules, layouts::kPurchaseOrderColumns),
              "the purchase order rules must stand row for row beside the purchase order layout");

struct PurchaseOrderKind {
    using Form = PurchaseOrder;
    using Line = txnItemLine;
    static constexpr std::string_view kReader = "GetPurchaseOrders";
    static constexpr std::string_view kExportType = "Purchase Order";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;

    static std::shared_ptr<quadrel::PurchaseOrders> Collection() { return quadrel::QuadrelGlobals::PurchaseOrders(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kPurchaseOrderRules; }
    static std::shared_ptr<quadrel::txnItemLines> Lines(PurchaseOrder& order) { return order.ItemLines(); }
};

}  // namespace

void GetPurchaseOrders(ReaderContext& context) { FormReader<PurchaseOrderKind>(context).Read(); }

}  // namespace tessaly::readers
