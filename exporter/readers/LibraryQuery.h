// What every read of the library's collections by the program shares.
//
// A collection whose query QuickBooks refuses records the status and
// message in its Errors and holds nothing; the program never takes that for
// "no records" (status 1, no match, records nothing): RaiseIfRefused turns
// the first entry into a failure with QuickBooks' number and message, which
// the reader, load or list that made the query shows in its error box.
// A lookup of one record by name or id that finds none is answered with
// "not found" (qb_status::kNotFoundInList; kObjectNotFound for a ListID):
// that alone means no such record (RaiseUnlessNotFound).
// FilterQuery is the query of the transaction readers: by reference
// numbers, by dates, or since the last export, as the main window's filter
// says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exporter/readers/ReaderContext.h"
#include "library/engine/TxnCollection.h"
#include "library/framework/Errors.h"
#include "library/framework/OleDate.h"

namespace tessaly::readers {

// Raises the first of `errors`, if any, as a quadrel::Error from `source`.
void RaiseIfRefused(quadrel::yxErrors& errors, std::string_view source);

// After a lookup by name or id that gave no record: true when QuickBooks
// said it holds none (nothing recorded, or either "not found" alone); any
// other answer is a refusal, not a missing record.
bool FoundNoRecord(const quadrel::yxErrors& errors);
// After such a lookup: returns when QuickBooks holds no such record and
// raises a refusal as RaiseIfRefused does.
void RaiseUnlessNotFound(quadrel::yxErrors& errors, std::string_view source);

// `PaidStatusFilter` as qbEnumPaidStatus: "PAID" 2, "UNPAID" 3, else 1.
std::int32_t PaidStatusOf(const RunOptions& options) noexcept;

// What a reader's query takes besides the filter.
struct QueryShape {
    bool paidStatus = false;  // the query takes the paid-status filter
    // Dates only: "Ref No" and "Date" both query the pickers' dates, with
    // "Use Date Modified"; never lines.
    bool datesOnly = false;
    bool withoutLines = false;  // the query never asks for lines
    // The paid status reaches the query in "Since Last Export" alone; "Ref
    // No" and "Date" ask for every transaction.
    bool paidStatusSinceLastExportOnly = false;
    // The query asks for lines whatever "Suppress Transaction Lines" says.
    bool linesAlways = false;
    // "Date" and "Since Last Export" alike query the pickers' range by the
    // modified date, from the From date to the end of the To date
    // (23:59:59); "Use Date Modified" and the last export are not read.
    bool pickersByModifiedDate = false;
};

// The paid status (qbEnumPaidStatus) the query of `filter` takes.
std::int32_t QueryPaidStatus(QueryShape shape, FilterOption filter, const RunOptions& options) noexcept;

// The name range of the range boxes: a full name is inside when, upper-cased,
// it orders at least the From text and at most the To text, both upper-cased,
// by character code. Without bounds (get all) every name is inside. The
// list readers and the payroll report's employees take names by it.
class NameRange {
public:
    NameRange(std::string_view from, std::string_view to, bool unbounded);
    bool Holds(std::string_view fullName) const;

private:
    std::string from_;
    std::string to_;
    bool unbounded_;
};

// The start of the "Since Last Export" range: the last export's time; a
// text that is no date is a type mismatch.
quadrel::OleDate LastExportTime(const ExportChoices& choices);
// A picker's date, and the present date and time.
quadrel::OleDate PickerDate(const CalendarDate& date);
quadrel::OleDate PresentTime();

// The query of the filter mode: by reference numbers, or by dates (on the
// modified date or the transaction date), with lines unless "Suppress
// Transaction Lines" is checked, and the paid status the shape takes.
//   "Ref No"            the range as typed; every transaction when the user
//                       asked for all of them (the "ZZZZ" then in the To
//                       box bounds nothing: "ZZZZ-1005", "ÅB-7" and
//                       lower-case numbers sort after it)
//   "Date"              From, To, "Use Date Modified"
//   "Since Last Export" the last export's time to now, by the modified date
//                       whatever "Use Date Modified" says
// A last-export text that is no date is a type mismatch.
struct FilterRun {
    bool byRefNumber = false;
    bool everyRecord = false;  // "Ref No" with "get all": no range at all
    std::string refFrom, refTo;
    quadrel::OleDate fromDate, toDate;
    bool byModifiedDate = false;
    bool lines = true;
    std::int32_t paidStatus = quadrel::qbPaidStatusAll;
};
FilterRun FilterRunOf(const ReaderContext& context, QueryShape shape);

// Runs the query of the filter mode on `collection` (no limit, the
// collection loaded) and raises a refusal. The collection's own query
// members are called, so that a collection over several kinds (bill
// payments by check and by card) runs each of them.
// A collection that only narrows the template's queries (or keeps them to
// itself) is queried through the template.
template <class Collection>
void FilterQuery(Collection& collection, const ReaderContext& context, QueryShape shape) {
    const FilterRun run = FilterRunOf(context, shape);
    quadrel::TxnCollectionBase& base = collection;
    if (run.everyRecord) {
        if constexpr (requires { collection.GetAll(run.lines, 0L, std::string_view()); }) {
            collection.GetAll(run.lines, 0, {});  // a kind without a paid status (bill payments)
        } else {
            base.GetAll(run.lines, 0, run.paidStatus, {});
        }
    } else if (run.byRefNumber) {
        if constexpr (requires { collection.GetByRefNumber(run.refFrom, run.refTo, run.lines, 0L, run.paidStatus,
                                                           std::string_view()); }) {
            collection.GetByRefNumber(run.refFrom, run.refTo, run.lines, 0, run.paidStatus, {});
        } else {
            base.GetByRefNumber(run.refFrom, run.refTo, run.lines, 0, run.paidStatus, {});
        }
    } else if constexpr (requires { collection.GetByDateSpan(run.fromDate, run.toDate, run.byModifiedDate, run.lines,
                                                              0L, run.paidStatus, std::string_view()); }) {
        collection.GetByDateSpan(run.fromDate, run.toDate, run.byModifiedDate, run.lines, 0, run.paidStatus, {});
    } else {
        base.GetByDateSpan(run.fromDate, run.toDate, run.byModifiedDate, run.lines, 0, run.paidStatus, {});
    }
    RaiseIfRefused(*base.Errors(), base.Descriptor().class_name);
}

}  // namespace tessaly::readers
