// The journal entry reader (`frmMain.GetJournalEntries`): a row per debit
// or credit line in the order QuickBooks lists them, the entry's id, date
// and number repeated on each, the amount under "Line Debit" or "Line
// Credit" by the line's side (never signed). The query of the filter mode
// without paid status, always with lines; no custom fields. The currency
// pair, which the layout gives from qbXML 8.0 with multicurrency, is the
// entry's own.
#include <string>

#include "exporter/layouts/BankingLayouts.h"
#include "exporter/readers/BankingReaders.h"
#include "exporter/readers/ReaderFrame.h"
#include "library/ledger/JournalEntries.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::JournalEntry;
using quadrel::JournalEntryLine;
using Row = FormRow<JournalEntry, JournalEntryLine>;

template <bool Debit>
std::string SideAmount(const Row& r) {
    return r.line->IsDebit() == Debit ? CurrencyCell(r.line->GetAmount()) : std::string();
}

constexpr auto kJournalEntryRules = Rules<Row>({
    {"TxnId", &FormText<Row, &JournalEntry::TxnId>},
    {"TxnDate", &FormDate<Row, &JournalEntry::TxnDate>},
    {"RefNumber", &FormText<Row, &JournalEntry::RefNumber>},
    {"Line Account", &LineAccount<Row, &JournalEntryLine::Account>, kFromLine},
    {"Line Debit", &SideAmount<true>, kFromLine},
    {"Line Credit", &SideAmount<false>, kFromLine},
    {"Line Memo", &LineText<Row, &JournalEntryLine::Memo>, kFromLine},
    {"Line Entity", &LineText<Row, &JournalEntryLine::Entity>, kFromLine},
    {"Line Class", &LineText<Row, &JournalEntryLine::Class>, kFromLine},
    {"Billable", &LineNumber<Row, &JournalEntryLine::BillableStatus>, kFromLine},
    {"Is Adjustment", &FormFlag<Row, &JournalEntry::IsAdjustment>},
    {"Currency", &FormText<Row, &JournalEntry::CurrencyType>},
    {"Exchange Rate", &FormDecimal<Row, &JournalEntry::ExchangeRate>},
});
static_assert(ParallelTo(kJournalEntryRules, layouts::kJournalEntryColumns),
              "the journal entry rules must stand row for row beside the journal entry layout");

struct JournalEntryKind {
    using Form = JournalEntry;
    using Line = JournalEntryLine;
    static constexpr std::string_view kReader = "GetJournalEntries";
    static constexpr std::string_view kExportType = "Journal Entry";
    static constexpr QueryShape kQuery{.linesAlways = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;
    static constexpr bool kLinesWhateverSuppress = true;

    static std::shared_ptr<quadrel::JournalEntries> Collection() { return quadrel::QuadrelGlobals::JournalEntries(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kJournalEntryRules; }
    static std::shared_ptr<quadrel::JournalEntryLines> Lines(JournalEntry& entry) { return entry.Lines(); }
};

}  // namespace

void GetJournalEntries(ReaderContext& context) { FormReader<JournalEntryKind>(context).Read(); }

}  // namespace tessaly::readers
