// The statement charge reader (`frmMain.GetStatementCharge`): its kind,
// its column rules and its query.
//
// One row per charge whatever "Suppress Transaction Lines" and the
// switches say; quantity and rate as the company holds them, a billed or
// due date the charge lacks empty, the receivables account by number where
// the company numbers accounts. The query runs on the date pickers also when "Ref No"
// is chosen, and asks for no custom fields. The rows end sorted on "TxnID".
// The reader traps nothing: a failure ends the retrieval in the driver's
// box, and the rows read before it are not exported.
#include "exporter/layouts/SalesLayouts.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SalesRules.h"
#include "library/sales/StatementCharges.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::StatementCharge;
using Row = FormRow<StatementCharge, NoLine>;

constexpr auto kStatementChargeRules = Rules<Row>({
    {"TxnID", &FormText<Row, &StatementCharge::TxnId>},
    {"Customer", &FormText<Row, &StatementCharge::Customer>},
    {"RefNumber", &FormText<Row, &StatementCharge::RefNumber>},
    {"Item", &FormText<Row, &StatementCharge::Item>},
    {"Description", &FormText<Row, &StatementCharge::Description>},
    {"Quantity", &FormDecimal<Row, &StatementCharge::Quantity>},
    {"Rate", &FormDecimal<Row, &StatementCharge::Rate>},
    {"Amount", &FormAmount<Row, &StatementCharge::GetAmount>},
    {"Billed Date", &FormDate<Row, &StatementCharge::BilledDate>},
    {"DueDate", &FormDate<Row, &StatementCharge::DueDate>},
    {"Class", &FormText<Row, &StatementCharge::Class>},
    {"AR Account", &ReceivablesAccount<Row>},
});
static_assert(ParallelTo(kStatementChargeRules, layouts::kStatementChargeColumns),
              "the statement charge rules must stand row for row beside the statement charge layout");

struct StatementChargeKind {
    using Form = StatementCharge;
    using Line = NoLine;
    static constexpr std::string_view kExportType = "Statement Charge";
    static constexpr QueryShape kQuery{.datesOnly = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kOneRowPerTransaction = true;
    static constexpr bool kTakesCustomFields = false;
    static constexpr bool kSortsOnFirstColumn = true;
    static constexpr bool kTrapsFailures = false;

    static std::shared_ptr<quadrel::StatementCharges> Collection() {
        return quadrel::QuadrelGlobals::StatementCharges();
    }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kStatementChargeRules; }
};

}  // namespace

void GetStatementCharge(ReaderContext& context) { FormReader<StatementChargeKind>(context).Read(); }

}  // namespace tessaly::readers
