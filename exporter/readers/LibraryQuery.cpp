// Refusals of the library's queries, and the query of the main window's filter.
#include "exporter/readers/LibraryQuery.h"

#include <string>

#include "exporter/text/DateText.h"
#include "library/framework/OleDate.h"
#include "platform/error/Error.h"

namespace tessaly::readers {
namespace {

quadrel::OleDate OleDateOf(const DateTime& value) {
    return quadrel::OleDate::FromParts(value.date.year, value.date.month, value.date.day, value.hour, value.minute,
                                       value.second);
}

quadrel::OleDate OleDateOf(const CalendarDate& date) {
    return quadrel::OleDate::FromParts(date.year, date.month, date.day);
}

}  // namespace

void RaiseIfRefused(quadrel::yxErrors& errors, std::string_view source) {
    if (errors.Count() == 0) return;
    const auto& refusal = errors.Item(1);
    throw quadrel::Error(refusal->Number(), std::string(source), refusal->Description());
}

std::int32_t PaidStatusOf(const RunOptions& options) noexcept {
    if (options.PaidStatusFilter == "PAID") return quadrel::qbPaidStatusPaidOnly;
    if (options.PaidStatusFilter == "UNPAID") return quadrel::qbPaidStatusNotPaidOnly;
    return quadrel::qbPaidStatusAll;
}

std::int32_t QueryPaidStatus(QueryShape shape, FilterOption filter, const RunOptions& options) noexcept {
    const bool takes =
        shape.paidStatus || (shape.paidStatusSinceLastExportOnly && filter == FilterOption::SinceLastExport);
    return takes ? PaidStatusOf(options) : quadrel::qbPaidStatusAll;
}

quadrel::OleDate LastExportTime(const ExportChoices& choices) {
    const auto since = ParseDateTime(choices.lastExportText);
    if (!since) {
        throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, "Tessaly",
                             "Type mismatch: the time of the last export \"" + choices.lastExportText +
                                 "\" is no date");
    }
    return OleDateOf(*since);
}

quadrel::OleDate PickerDate(const CalendarDate& date) { return OleDateOf(date); }
quadrel::OleDate PresentTime() { return OleDateOf(LocalNow()); }

FilterRun FilterRunOf(const ReaderContext& context, QueryShape shape) {
    const ExportChoices& choices = context.choices;
    const FilterOption filter =
        shape.datesOnly && choices.Filter() == FilterOption::RefNo ? FilterOption::Date : choices.Filter();
    FilterRun run;
    run.lines = shape.linesAlways || (!choices.Suppress() && !shape.datesOnly && !shape.withoutLines);
    run.paidStatus = QueryPaidStatus(shape, filter, context.options);
    if (shape.pickersByModifiedDate && filter != FilterOption::RefNo) {
        const CalendarDate& to = choices.dateTo;
        run.fromDate = OleDateOf(choices.dateFrom);
        run.toDate = quadrel::OleDate::FromParts(to.year, to.month, to.day, 23, 59, 59);
        run.byModifiedDate = true;
        return run;
    }
    switch (filter) {
        case FilterOption::RefNo:
            run.byRefNumber = true;
            run.refFrom = choices.refFrom;
            run.refTo = choices.refTo;
            break;
        case FilterOption::Date:
            run.fromDate = OleDateOf(choices.dateFrom);
            run.toDate = OleDateOf(choices.dateTo);
            run.byModifiedDate = choices.useDateModified;
            break;
        case FilterOption::SinceLastExport:
            run.fromDate = LastExportTime(choices);
            run.toDate = PresentTime();
            run.byModifiedDate = true;
            break;
    }
    return run;
}

}  // namespace tessaly::readers
