// The vendor credit reader: its kind and its column rules. A credit carries
// no address of its own: its address cells are its vendor's, looked up by
// the vendor's full name in the master vendor list (one query per vendor).
// Every credit is read, paid or not; the currency is the credit's own in
// every edition.
#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/PurchaseRules.h"
#include "library/purchases/VendorCredits.h"

namespace tessaly::readers {
namespace {

using quadrel::VendorCredit;
using Row = PurchaseRow<VendorCredit>;

constexpr auto kVendorCreditRules = Rules<Row>(
    {
        {"TxnId", &FormText<Row, &VendorCredit::TxnId>},
        {"RefNumber", &FormText<Row, &VendorCredit::RefNumber>},
        {"TxnDate", &FormDate<Row, &VendorCredit::TxnDate>},
        {"Vendor", &FormText<Row, &VendorCredit::Vendor>},
    },
    kVendorAddressRules<Row, &ListedVendor<Row>>,
    {
        {"Amount", &FormAmount<Row, &VendorCredit::Amount>},
        {"Open Amount", &FormAmount<Row, &VendorCredit::OpenAmount>},
        {"Memo", &FormText<Row, &VendorCredit::Memo>},
        {"AP Account", &PayablesAccount<Row>},
    },
    kExpenseLineRules<Row>,
    kPurchaseItemLineRules<Row>,
    kCurrencyRules<Row, &CurrencyOfForm<Row>>);
static_assert(ParallelTo(kVendorCreditRules, layouts::kVendorCreditColumns),
              "the vendor credit rules must stand row for row beside the vendor credit layout");

struct VendorCreditKind : PurchaseLines<VendorCredit> {
    using Form = VendorCredit;
    static constexpr std::string_view kReader = "GetVendorCredits";
    static constexpr std::string_view kExportType = "Vendor Credit";
    static constexpr QueryShape kQuery{};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::VendorCredits> Collection() { return quadrel::QuadrelGlobals::VendorCredits(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kVendorCreditRules; }
};

}  // namespace

void GetVendorCredits(ReaderContext& context) { FormReader<VendorCreditKind>(context).Read(); }

}  // namespace tessaly::readers
