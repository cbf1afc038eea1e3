// The time tracking reader (`frmMain.GetTimeTracking`): a row per time
// entry, its duration once as hours and minutes joined by a colon (the
// minutes of one digit padded, "1:05", "10:00") and once as the two
// numbers. The dates of the pickers, or since the last export by the
// modified date; no paid status, lines, account numbers or currency. An
// entry whose duration does not read exports its other cells.
#include <string>

#include "exporter/layouts/BankingLayouts.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/BankingReaders.h"
#include "exporter/readers/ReaderFrame.h"
#include "library/sales/TimeTrackings.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

using quadrel::TimeTracking;
using Row = FormRow<TimeTracking, NoLine>;

// An entry whose duration QuickBooks gave in a form that does not read as
// hours and minutes has the three duration cells empty.
std::string Duration(const Row& r) {
    if (!r.form.DurationReadable()) return {};
    return std::to_string(r.form.Hours()) + ":" + FormatMinutes(std::to_string(r.form.Minutes()));
}
std::string Hours(const Row& r) { return r.form.DurationReadable() ? std::to_string(r.form.Hours()) : std::string(); }
std::string Minutes(const Row& r) {
    return r.form.DurationReadable() ? std::to_string(r.form.Minutes()) : std::string();
}

constexpr auto kTimeTrackingRules = Rules<Row>({
    {"TxnID", &FormText<Row, &TimeTracking::TxnId>},
    {"TxnDate", &FormDate<Row, &TimeTracking::TxnDate>},
    {"Entity", &FormText<Row, &TimeTracking::Entity>},
    {"Customer", &FormText<Row, &TimeTracking::Customer>},
    {"Item Service", &FormText<Row, &TimeTracking::ItemService>},
    {"Payroll Item Wage", &FormText<Row, &TimeTracking::PayrollItemWage>},
    {"Duration", &Duration},
    {"Hours", &Hours},
    {"Minutes", &Minutes},
    {"Rate", &FormAmount<Row, &TimeTracking::Rate>},
    {"Class", &FormText<Row, &TimeTracking::Class>},
    {"Notes", &FormText<Row, &TimeTracking::Notes>},
    {"IsBillable", &FormFlag<Row, &TimeTracking::IsBillable>},
    {"IsBilled", &FormFlag<Row, &TimeTracking::IsBilled>},
});
static_assert(ParallelTo(kTimeTrackingRules, layouts::kTimeTrackingColumns),
              "the time tracking rules must stand row for row beside the time tracking layout");

struct TimeTrackingKind {
    using Form = TimeTracking;
    using Line = NoLine;
    static constexpr std::string_view kReader = "GetTimeTracking";
    static constexpr std::string_view kExportType = "Time Tracking";
    static constexpr QueryShape kQuery{.datesOnly = true};
    static constexpr bool kRetitlesTaxColumns = false;
    static constexpr bool kTakesCustomFields = false;
    static constexpr bool kOneRowPerTransaction = true;

    static std::shared_ptr<quadrel::TimeTrackings> Collection() { return quadrel::QuadrelGlobals::TimeTrackings(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kTimeTrackingRules; }
};

}  // namespace

void GetTimeTracking(ReaderContext& context) { FormReader<TimeTrackingKind>(context).Read(); }

}  // namespace tessaly::readers
