// The bill readers: the US and non-US readers of "Bill" and the reader of
// "Orrinth Bill", their kinds and column rules.
//
// Both "Bill" readers query by the paid status chosen; they differ in the
// currency (the bill's own on US files, the vendor's from the vendor table
// on the others) and the non-US layout's two line tax-code columns. The
// "Orrinth Bill" reader reads the US reader's cells without the due date,
// the tax codes, the currency and the exchange rate, adds a column "TimeModified", queries the
// pickers' range by the modified date in the "Date" and "Since Last Export"
// modes alike (all bills, paid or not), and ends with a row for each bill
// deleted within the pickers' range.
#include <string>

#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/PurchaseRules.h"
#include "library/purchases/Bills.h"
#include "library/reports/DeletedItems.h"

namespace tessaly::readers {
namespace {

using quadrel::Bill;
using quadrel::txnExpenseLine;
using quadrel::txnItemLine;
using Row = PurchaseRow<Bill>;
using Value = std::string (*)(const Row&);

// The cells of a bill: the ones given by `DueDate`, `TaxCode`, `Currency`
// and `ExchangeRate` (the bill's own when null) where the readers differ.
template <Value DueDate, Value ExpenseTaxCode, Value ItemTaxCode, Value Currency, Value ExchangeRate = nullptr>
constexpr auto BillRules() {
    return Rules<Row>(
        {
            {"TxnId", &FormText<Row, &Bill::TxnId>},
            {"Terms", &FormText<Row, &Bill::Terms>},
            {"RefNumber", &FormText<Row, &Bill::RefNumber>},
            {"TxnDate", &FormDate<Row, &Bill::TxnDate>},
            {"Vendor", &FormText<Row, &Bill::Vendor>},
        },
        kVendorAddressRules<Row, &FormVendor<Row>>,
        {
            {"Amount", &FormAmount<Row, &Bill::AmountDue>},
            {"Open Amount", &FormAmount<Row, &Bill::OpenAmount>},
            {"Memo", &FormText<Row, &Bill::Memo>},
            {"AP Account", &PayablesAccount<Row>},
            {"Due Date", DueDate},
        },
        kExpenseLineRules<Row>,
        {
            {"TxnExpLine Sales Tax Code", ExpenseTaxCode, kFromLine},
        },
        kPurchaseItemLineRules<Row>,
        {
            {"TxnItemLine Sales Tax Code", ItemTaxCode, kFromPairedLine},
        },
        kCurrencyRules<Row, Currency, ExchangeRate>);
}

constexpr Value kEmpty = &EmptyCell<Row>;
constexpr Value kExpenseTaxCode = &EditionTaxCode<Row, &txnExpenseLine::TaxCode, &txnExpenseLine::SalesTaxCode>;
constexpr Value kItemTaxCode = &EditionTaxCode<Row, &txnItemLine::TaxCode, &txnItemLine::SalesTaxCode>;
constexpr Value kDueDate = &FormDate<Row, &Bill::DueDate>;

constexpr auto kUsBillRules = BillRules<kDueDate, kExpenseTaxCode, kItemTaxCode, &CurrencyOfForm<Row>>();
constexpr auto kNonUsBillRules = BillRules<kDueDate, kExpenseTaxCode, kItemTaxCode, &CurrencyOfVendor<Row>>();
// Both currency cells stay empty, multicurrency or not.
constexpr auto kOrrinthBillRules = BillRules<kEmpty, kEmpty, kEmpty, kEmpty, kEmpty>();
static_assert(ParallelTo(kUsBillRules, layouts::kBillColumns) && ParallelTo(kNonUsBillRules, layouts::kBillColumns) &&
                  ParallelTo(kOrrinthBillRules, layouts::kBillColumns),
              "the bill rules must stand row for row beside the bill layout");

struct BillKind : PurchaseLines<Bill> {
    using Form = Bill;
    static constexpr std::string_view kReader = "GetBills";
    static constexpr std::string_view kExportType = "Bill";
    static constexpr QueryShape kQuery{.paidStatus = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;

    static std::shared_ptr<quadrel::Bills> Collection() { return quadrel::QuadrelGlobals::Bills(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kUsBillRules; }
};

struct NonUsBillKind : BillKind {
    static std::span<const ColumnRule<Row>> ColumnRules() { return kNonUsBillRules; }
};

constexpr std::string_view kDeleted = "DELETED";

struct OrrinthBillKind : BillKind {
    static constexpr std::string_view kReader = "GetBillsOrrinth";
    static constexpr std::string_view kExportType = "Orrinth Bill";
    static constexpr QueryShape kQuery{.pickersByModifiedDate = true};
    static constexpr ColumnRule<Row> kAppendedColumn{"TimeModified", &FormDate<Row, &Bill::TimeModified>};

    static std::span<const ColumnRule<Row>> ColumnRules() { return kOrrinthBillRules; }

    // A row per bill deleted from the From date to the end of the To date,
    // in every filter mode: its id, "DELETED", its number, "DELETED" in
    // every cell up to the last, which holds the time it was deleted.
    static void AfterRows(ReaderContext& context) {
        const std::size_t columns = context.grid.ColumnCount();
        const CalendarDate& from = context.choices.dateFrom;
        const CalendarDate& to = context.choices.dateTo;
        const quadrel::OleDate first = quadrel::OleDate::FromParts(from.year, from.month, from.day);
        const quadrel::OleDate last = quadrel::OleDate::FromParts(to.year, to.month, to.day, 23, 59, 59);
        quadrel::DeletedItems deleted;
        deleted.GetAll(0);
        // A refused query fails the export rather than passing for "no
        // bill deleted", as every refusal does.
        RaiseIfRefused(*deleted.Errors(), "DeletedItems");
        for (const auto& item : deleted) {
            if (item->DeletedObjectType() != quadrel::ywObjectTypeBill) continue;
            const quadrel::OleDate when = item->TimeDeleted();
            if (when < first || when > last) continue;
            ExportRow row(columns, std::string(kDeleted));
            row[0] = item->ListOrTxnId();
            if (columns > 2) row[2] = item->FullNameOrRefNumber();
            row[columns - 1] = DateCell(when);
            context.grid.AddRow(std::move(row));
        }
    }
};

}  // namespace

void GetBills(ReaderContext& context) { FormReader<BillKind>(context).Read(); }
void GetBills_NON_US(ReaderContext& context) { FormReader<NonUsBillKind>(context).Read(); }
void GetBillsOrrinth(ReaderContext& context) { FormReader<OrrinthBillKind>(context).Read(); }

}  // namespace tessaly::readers
