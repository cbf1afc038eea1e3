// The item receipt reader: its kind and its column rules. The address
// cells are those of the vendor the receipt names. Every receipt is read,
// paid or not. The currency of a receipt's one row (lines suppressed) on
// the early foreign editions ("AU3.0", "UK3.0", "CA3.0") is its vendor's
// from the vendor table; otherwise, and in line rows always, the receipt's
// own.
#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/PurchaseRules.h"
#include "library/purchases/ItemReceipts.h"

namespace tessaly::readers {
namespace {

using quadrel::ItemReceipt;
using Row = PurchaseRow<ItemReceipt>;

std::string ReceiptCurrency(const Row& r) {
    return !r.facts.linesShown && r.facts.earlyForeign ? CurrencyOfVendor(r) : CurrencyOfForm(r);
}

constexpr auto kItemReceiptRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &ItemReceipt::TxnId>},
        {"RefNumber", &FormText<Row, &ItemReceipt::RefNumber>},
        {"TxnDate", &FormDate<Row, &ItemReceipt::TxnDate>},
        {"Vendor", &FormText<Row, &ItemReceipt::Vendor>},
    },
    kVendorAddressRules<Row, &FormVendor<Row>>,
    {
        {"Memo", &FormText<Row, &ItemReceipt::Memo>},
        {"AP Account", &PayablesAccount<Row>},
    },
    kExpenseLineRules<Row>,
    kPurchaseItemLineRules<Row>,
    kCurrencyRules<Row, &ReceiptCurrency>);
static_assert(ParallelTo(kItemReceiptRules, layouts::kItemReceiptColumns),
              "the item receipt rules must stand row for row beside the item receipt layout");

struct ItemReceiptKind : PurchaseLines<ItemReceipt> {
    using Form = ItemReceipt;
    static constexpr std::string_view kReader = "GetItemReceipts";
    static constexpr std::string_view kExportType = "Item Receipt";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::ItemReceipts> Collection() { return quadrel::QuadrelGlobals::ItemReceipts(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kItemReceiptRules; }
};

}  // namespace

void GetItemReceipts(ReaderContext& context) { FormReader<ItemReceiptKind>(context).Read(); }

}  // namespace tessaly::readers
