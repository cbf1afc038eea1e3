// The frame of the report readers: one algorithm that fills a library
// Report from a reader's row of settings, refreshes it, copies its rows
// into the grid cell by cell and reshapes the grid by the row's finishing
// steps, so that the grid ends with one row per report line under the
// layout's titles.
//
// While copying, grid row i holds report row i; a cell with column ID c
// lands in grid column c - 1, a text row's text in column 0 (the layout
// leaves column 0 untitled: it takes QuickBooks' label column, and a
// finishing step drops it). The readers that cut the grid to the answer
// give it as many columns as the answer describes, dropping the layout's
// titles beyond. A refused report shows its status code and message in
// the reader's box and leaves the grid as the layout left it; a failure
// while copying or finishing keeps what was done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

// The finishing operations, on the columns as they stand at each step.
enum class FinishOp : std::uint8_t {
    RemoveEmptyKeyRows,  // rows whose `column` is the empty text go (a blank stays)
    FillDown,            // keyed on `column`: a row without a key takes `first`..`last` of the last keyed row
    DropFirstColumn,     // column 0 goes; the others move one place left
    MergeAmounts,        // `last` becomes `first` when it trims non-empty, else `last` trimmed and negated
    DropColumn,          // `column` goes
    RetitleLast,         // the last column takes `title` and the data type `dataType`
    ShortDates,          // a `column` text that reads as a date becomes its short date text
    PayrollAccounts,     // `first`/`last` take the expense/liability account of the payroll item in `column`
    AccountNumbers,      // with account numbers in use, `column` becomes the account's number
};

struct FinishStep {
    FinishOp op;
    std::size_t column = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    std::string_view title = {};
    int dataType = 0;
};

// Where the report's period and filters come from.
enum class ReportInputs : std::uint8_t {
    // The pickers' period, the three lists' checked names, accounts and
    // classes, and the basis of the window.
    PeriodListsAndBasis,
    // "Ref No" (captioned "Name"): the employees whose names fall in the
    // range boxes and no period; otherwise the pickers' period alone.
    EmployeeRangeOrPeriod,
};

struct ReportSettings {
    std::string_view reader;      // "GetJournal": the box of its failures
    std::string_view exportType;  // the layout the grid must have
    std::string_view status;      // the first panel's text
    std::int32_t baseReport;      // qbEnumReports
    std::span<const std::int32_t> columns;  // qbEnumReportFields, in order
    ReportInputs inputs;
    bool cutsToAnswer;  // the grid takes the answer's column count
    std::span<const FinishStep> finish;
};

// The whole reader of `settings`; a failure ends in its box.
void ReadReport(const ReportSettings& settings, ReaderContext& context);

}  // namespace tessaly::readers
