// Refusals of the library's queries, and the query of the main window's filter.
#include "exporter/readers/LibraryQuery.h"

#include <string>

#include "exporter/text/DateText.h"
#include "library/framework/OleDate.h"
#include "platform/error/Error.h"
#include "platform/requestprocessor/StatusCodes.h"
#include "platform/text/CaseFold.h"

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
    // Entries count from 1, so this is the first one; any later entries are not reported. The
    // number and description pass on unchanged, which lets a caller's error box show QuickBooks'
    // own number.
    const auto& refusal = errors.Item(1);
    throw quadrel::Error(refusal->Number(), std::string(source), refusal->Description());
}

bool FoundNoRecord(const quadrel::yxErrors& errors) {
    if (errors.Count() == 0) return true;
    // Two or more entries are a refusal even when one of them is a "not found" status, because
    // only a lone "not found" proves that the record is missing.
    if (errors.Count() != 1) return false;
    const auto number = errors.Item(1)->Number();
    return number == platform::qb_status::kNotFoundInList || number == platform::qb_status::kObjectNotFound;
}

void RaiseUnlessNotFound(quadrel::yxErrors& errors, std::string_view source) {
    if (!FoundNoRecord(errors)) RaiseIfRefused(errors, source);
}

std::int32_t PaidStatusOf(const RunOptions& options) noexcept {
    if (options.PaidStatusFilter == "PAID") return quadrel::qbPaidStatusPaidOnly;
    if (options.PaidStatusFilter == "UNPAID") return quadrel::qbPaidStatusNotPaidOnly;
    return quadrel::qbPaidStatusAll;
}

std::int32_t QueryPaidStatus(QueryShape shape, FilterOption filter, const RunOptions& options) noexcept {
    // With paidStatusSinceLastExportOnly and the option "PAID", SinceLastExport yields 2, while
    // RefNo and Date yield 1.
    const bool takes =
        shape.paidStatus || (shape.paidStatusSinceLastExportOnly && filter == FilterOption::SinceLastExport);
    return takes ? PaidStatusOf(options) : quadrel::qbPaidStatusAll;
}

NameRange::NameRange(std::string_view from, std::string_view to, bool unbounded)
    : from_(platform::UpperCase(from)), to_(platform::UpperCase(to)), unbounded_(unbounded) {}

bool NameRange::Holds(std::string_view fullName) const {
    if (unbounded_) return true;
    // Byte order of UTF-8 text is the order of its character codes.
    const std::string name = platform::UpperCase(fullName);
    // Both ends are inside, but a longer name sorts after its own prefix: with To "abd", "ABD" is
    // held and "ABD Supply" is not. An empty To holds nothing but an empty name.
    return name >= from_ && name <= to_;
}

quadrel::OleDate LastExportTime(const ExportChoices& choices) {
    const auto since = ParseDateTime(choices.lastExportText);
    // An empty text means that nothing has been exported yet, a non-empty one that does not parse
    // is a bad stored time. Both fail with the same number and differ only in the message.
    if (!since && choices.lastExportText.empty()) {
        // The option stays chosen when the export type changes to one never exported.
        throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, "Tessaly",
                             "Type mismatch: no \"" + choices.ExportType() +
                                 "\" export has been written yet, so there is no last export to start from");
    }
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
    // This is settled before the paid status is chosen and before the switch, so a dates-only
    // shape in RefNo mode never reads the reference range.
    const FilterOption filter =
        shape.datesOnly && choices.Filter() == FilterOption::RefNo ? FilterOption::Date : choices.Filter();
    FilterRun run;
    // linesAlways outweighs the suppress choice and the two other shape flags; without it any one
    // of the three turns lines off.
    run.lines = shape.linesAlways || (!choices.Suppress() && !shape.datesOnly && !shape.withoutLines);
    run.paidStatus = QueryPaidStatus(shape, filter, context.options);
    // Returning here skips the switch, so a stored last-export text is never parsed and cannot
    // raise a type mismatch for such a shape.
    if (shape.pickersByModifiedDate && filter != FilterOption::RefNo) {
        const CalendarDate& to = choices.dateTo;
        run.fromDate = OleDateOf(choices.dateFrom);
        // The last second of the day keeps records modified during the To date in range. The Date
        // case below passes the bare date instead.
        run.toDate = quadrel::OleDate::FromParts(to.year, to.month, to.day, 23, 59, 59);
        run.byModifiedDate = true;
        return run;
    }
    switch (filter) {
        case FilterOption::RefNo:
            run.byRefNumber = true;
            // byRefNumber is set as well, so FilterQuery has to test everyRecord first; the range
            // copied below is then ignored.
            run.everyRecord = choices.allRecords;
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
