// Refusals of the library's queries, and the query of the main window's filter.
#include "exporter/readers/LibraryQuery.h"

#include <string>

#include "exporter/app/DateText.h"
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

void FilterQuery(quadrel::TxnCollectionBase& collection, const ReaderContext& context, QueryShape shape) {
    const ExportChoices& choices = context.choices;
    const bool lines = !choices.Suppress() && !shape.datesOnly && !shape.withoutLines;
    const std::int32_t paid = shape.paidStatus ? PaidStatusOf(context.options) : quadrel::qbPaidStatusAll;
    const FilterOption filter =
        shape.datesOnly && choices.Filter() == FilterOption::RefNo ? FilterOption::Date : choices.Filter();
    if (shape.pickersByModifiedDate && filter != FilterOption::RefNo) {
        const CalendarDate& to = choices.dateTo;
        collection.GetByDateSpan(OleDateOf(choices.dateFrom),
                                 quadrel::OleDate::FromParts(to.year, to.month, to.day, 23, 59, 59), true, lines, 0,
                                 paid, {}, {}, false);
        RaiseIfRefused(*collection.Errors(), collection.Descriptor().class_name);
        return;
    }
    switch (filter) {
        case FilterOption::RefNo:
            collection.GetByRefNumber(choices.refFrom, choices.refTo, lines, 0, paid, {});
            break;
        case FilterOption::Date:
            collection.GetByDateSpan(OleDateOf(choices.dateFrom), OleDateOf(choices.dateTo), choices.useDateModified,
                                     lines, 0, paid, {}, {}, false);
            break;
        case FilterOption::SinceLastExport: {
            const auto since = ParseDateTime(choices.lastExportText);
            if (!since) {
                throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, "Tessaly",
                                     "Type mismatch: the time of the last export \"" + choices.lastExportText +
                                         "\" is no date");
            }
            collection.GetByDateSpan(OleDateOf(*since), OleDateOf(LocalNow()), true, lines, 0, paid, {}, {}, false);
            break;
        }
    }
    RaiseIfRefused(*collection.Errors(), collection.Descriptor().class_name);
}

}  // namespace tessaly::readers
