// The report frame's algorithm and its finishing operations.
#include "exporter/readers/ReportFrame.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "exporter/filters/FilterLists.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/LibraryQuery.h"
#include "exporter/text/DateText.h"
#include "exporter/text/NumericText.h"
#include "exporter/userinterface/ErrorBox.h"
#include "library/names/Employees.h"
#include "library/reports/Report.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/error/Error.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly::readers {
namespace {

// The suffix of a names-list entry: " [C]", " [V]", " [E]" or " [O]".
constexpr std::size_t kNameKindSuffix = 4;

quadrel::OleDate OleDateOf(const CalendarDate& date) {
    return quadrel::OleDate::FromParts(date.year, date.month, date.day);
}

// Gives the report the two chosen dates as its period. An employee report gets them only when its
// filter is not RefNo; otherwise its range boxes hold names and no period is set.
void SetPeriod(quadrel::Report& report, const ExportChoices& choices) {
    report.SetDateMacro(quadrel::qbRptDateCustom);
    report.SetStartDate(OleDateOf(choices.dateFrom));
    report.SetEndDate(OleDateOf(choices.dateTo));
}

// Adds `name` to `names` unless a name equal but for case is there: the
// list keys its entries without regard to case ("Émile" and "émile" are
// one key), and the same name checked as a customer and as a vendor is one
// entity to QuickBooks.
void AddOnce(quadrel::yxIdList& names, std::unordered_set<std::string>& seen, std::string name) {
    // The spelling that comes first is the one the filter gets: "Émile" followed by "émile" leaves
    // "Émile". `insert` reports whether the folded key was new, and the key is made before `name`
    // is moved from.
    if (seen.insert(platform::FoldCase(name)).second) names.Add(std::move(name));
}

// Narrows the report to the entries checked in the three lists. A list with nothing checked adds
// no name to its filter, which `Run` has cleared beforehand.
void SetListFilters(quadrel::Report& report, const ReaderContext& context) {
    const auto filters = report.Filters();
    // Stands before the early return, so it holds for a report without lists too.
    filters->AccountFilter()->SetWithChildren(false);
    if (context.lists == nullptr) return;
    for (const std::string& account : context.lists->accounts.CheckedEntries()) {
        filters->AccountFilter()->FullNames()->Add(account);
    }
    // Only the names need this: once the suffix is cut, "Smith [C]" and "Smith [V]" are both
    // "Smith". Accounts and classes go in as they are checked.
    std::unordered_set<std::string> seen;
    for (const std::string& entry : context.lists->names.CheckedEntries()) {
        // "Smith [C]" has 9 characters, so the first 5 are kept. The test keeps the unsigned
        // subtraction from wrapping on an entry of 4 characters or fewer, which gives an empty
        // name.
        const std::size_t length = entry.size() > kNameKindSuffix ? entry.size() - kNameKindSuffix : 0;
        AddOnce(*filters->EntityFilter()->FullNames(), seen, entry.substr(0, length));
    }
    for (const std::string& name : context.lists->classes.CheckedEntries()) {
        filters->ClassFilter()->FullNames()->Add(name);
    }
}

// The employees whose names fall in the range boxes, upper-cased as the
// lists take them (both bounds included; "get all" takes every employee),
// into the entity filter; false when none does. A refused employee query
// fails the reader: it is no employee in the range.
bool SetEmployeeFilter(quadrel::Report& report, const ReaderContext& context) {
    context.ui.SetStatus("Getting employees for filter...");
    const auto employees = quadrel::QuadrelGlobals::Employees();
    employees->Clear();
    employees->GetAll(0, {});
    // Must come before the names are counted: a refusal that passed here would look like a range
    // without employees, and `Run` would end quietly with no error shown.
    RaiseIfRefused(*employees->Errors(), employees->Descriptor().class_name);
    const ExportChoices& choices = context.choices;
    const NameRange range(choices.refFrom, choices.refTo, choices.allRecords);
    const auto names = report.Filters()->EntityFilter()->FullNames();
    std::unordered_set<std::string> seen;
    for (long i = 1; i <= employees->Count(); ++i) {
        const std::string name = employees->Item(i)->FullName();
        if (range.Holds(name)) AddOnce(*names, seen, name);
    }
    // The count speaks for the range alone because `Run` clears the filters first and nothing else
    // fills this one on the employee path.
    return names->Count() > 0;
}

// Only a cell with no text at all counts as empty; one holding blanks keeps its row, and so does a
// row too short to reach the key column.
void RemoveEmptyKeyRows(ExportGrid& grid, std::size_t key) {
    grid.RemoveDataRowsIf([key](const ExportRow& row) { return key < row.size() && row[key].empty(); });
}

// Copies the cells `first` to `last` of a row with a key into the keyless rows below it, until the
// next key. With keys "A", "", "B", the second row takes the first row's cells. Keyless rows above
// the first key get empty cells, whatever they held.
void FillDown(ExportGrid& grid, const FinishStep& step) {
    // Both ends are included, so columns 2 to 4 need 3 slots; `last` must not be below `first`.
    std::vector<std::string> remembered(step.last - step.first + 1);
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        // Read once before the cells are written, since the key column may itself lie in the
        // filled range.
        const bool keyed = !grid.Cell(row, step.column).empty();
        for (std::size_t c = step.first; c <= step.last; ++c) {
            if (keyed) {
                remembered[c - step.first] = grid.Cell(row, c);
            } else {
                grid.SetCell(row, c, remembered[c - step.first]);
            }
        }
    }
}

// A credit as the one amount of a debit/credit column: "-" before the
// credit's text, digit for digit ("25.50" gives "-25.50", "0.00" gives
// "-0.00"), and a blank credit gives "-". A credit that carries a sign has
// it turned instead ("-0.01" gives "0.01", never "--0.01"), so that the
// cell stays a number.
std::string NegatedCredit(std::string_view credit) {
    // The sign is cut off first, then "-" is put back only for a credit that was not negative:
    // "+5.00" gives "-5.00".
    if (!credit.empty() && (credit.front() == '-' || credit.front() == '+')) {
        const bool negative = credit.front() == '-';
        credit.remove_prefix(1);
        if (negative) return std::string(credit);
    }
    return "-" + std::string(credit);
}

// The merged amount lands in the credit column, and the debit column stays as it was. A debit that
// is not blank wins over any credit. The step must run once only, as a second pass would turn the
// sign of amounts whose debit is blank.
void MergeAmounts(ExportGrid& grid, std::size_t debit, std::size_t credit) {
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        const std::string_view debitText = grid.Cell(row, debit);
        if (!platform::TrimBlanks(debitText).empty()) {
            grid.SetCell(row, credit, std::string(debitText));
        } else {
            grid.SetCell(row, credit, NegatedCredit(platform::TrimBlanks(grid.Cell(row, credit))));
        }
    }
}

// A cell that does not parse as a date keeps its text.
void ShortDates(ExportGrid& grid, std::size_t column) {
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        if (const auto date = ParseDate(grid.Cell(row, column))) {
            grid.SetCell(row, column, FormatGeneralDate(DateTime{*date}));
        }
    }
}

// `frmMain.GetPayrollItemWageAccount` of every row with a payroll item.
void PayrollAccounts(ExportGrid& grid, const FinishStep& step, const ReaderContext& context) {
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        const std::string_view item = platform::TrimBlanks(grid.Cell(row, step.column));
        if (item.empty()) continue;
        const PayrollItemCache& items = context.lookups.payrollItems;
        // Here `first` and `last` are two separate columns, for the expense and the liability
        // account, not the ends of a range.
        for (const auto& [column, kind] : {std::pair{step.first, PayrollItemCache::kExpense},
                                          std::pair{step.last, PayrollItemCache::kLiability}}) {
            std::string account = items.Account(item, kind);
            if (context.options.UseAccountNumbers && !account.empty()) {
                const std::string& number = GetAccountNumber(context.lookups.accounts, account);
                // An account without a number keeps its name.
                if (!number.empty()) account = number;
            }
            grid.SetCell(row, column, std::move(account));
        }
    }
}

// Replaces account names by their numbers in place; a name for which no number is found stays.
void AccountNumbers(ExportGrid& grid, std::size_t column, const ReaderContext& context) {
    if (!context.options.UseAccountNumbers) return;
    for (std::size_t row = 1; row < grid.RowCount(); ++row) {
        const std::string& number = GetAccountNumber(context.lookups.accounts, grid.Cell(row, column));
        if (!number.empty()) grid.SetCell(row, column, number);
    }
}

// Applies one step to the grid as the earlier steps left it, so column indexes count from that
// state: after DropFirstColumn, what was column 3 is column 2. The meaning of `first` and `last`
// depends on the operation.
void Finish(const FinishStep& step, ReaderContext& context) {
    ExportGrid& grid = context.grid;
    switch (step.op) {
        case FinishOp::RemoveEmptyKeyRows: RemoveEmptyKeyRows(grid, step.column); break;
        case FinishOp::FillDown: FillDown(grid, step); break;
        case FinishOp::DropFirstColumn: grid.RemoveColumn(0); break;
        case FinishOp::MergeAmounts: MergeAmounts(grid, step.first, step.last); break;
        case FinishOp::DropColumn: grid.RemoveColumn(step.column); break;
        case FinishOp::RetitleLast:
            grid.SetTitle(grid.ColumnCount() - 1, std::string(step.title));
            grid.SetDataType(grid.ColumnCount() - 1, step.dataType);
            break;
        case FinishOp::ShortDates: ShortDates(grid, step.column); break;
        case FinishOp::PayrollAccounts: PayrollAccounts(grid, step, context); break;
        case FinishOp::AccountNumbers: AccountNumbers(grid, step.column, context); break;
    }
}

// The report counts rows from 1 and the grid keeps its titles in row 0, so report row i fills grid
// row i.
void CopyRows(quadrel::Report& report, ExportGrid& grid) {
    const auto rows = report.ReportRows();
    const long count = rows->Count();
    for (long i = 1; i <= count; ++i) {
        const auto& row = rows->Item(i);
        const auto r = static_cast<std::size_t>(i);
        if (row->RowType() == quadrel::qbRowTypeText) {
            grid.SetCell(r, 0, row->Text());
            continue;
        }
        const auto cells = row->Columns();
        for (long k = 1; k <= cells->Count(); ++k) {
            const auto& cell = cells->Item(k);
            // A cell's ID, not its place in the row, picks the column: ID 3 goes to column 2. An
            // ID below 1 has no column, and subtracting 1 from 0 would wrap to a huge index.
            if (cell->ID() < 1) continue;
            grid.SetCell(r, static_cast<std::size_t>(cell->ID() - 1), cell->Text());
        }
    }
}

// Sets up the report, runs it, copies its rows and finishes them. Columns and filters have to be
// complete before `Refresh`, and the rows are read only after it.
void Run(const ReportSettings& settings, ReaderContext& context) {
    if (context.layout.exportType != settings.exportType) {
        throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "Tessaly",
                             "The grid is not laid out for \"" + std::string(settings.exportType) + "\" records");
    }
    context.ui.SetStatusPanel(settings.status);
    quadrel::Report report;
    report.SetBaseReport(settings.baseReport);
    const auto headers = report.ColumnHeaders();
    headers->Clear();
    for (const std::int32_t field : settings.columns) headers->Add(field);
    report.Filters()->Clear();
    switch (settings.inputs) {
        case ReportInputs::PeriodListsAndBasis:
            SetPeriod(report, context.choices);
            SetListFilters(report, context);
            report.SetBasis(context.choices.reportBasis == ReportBasis::Accrual ? "Accrual" : "Cash");
            break;
        case ReportInputs::EmployeeRangeOrPeriod:
            // With this filter the range boxes hold employee names, and the return below leaves
            // before the grid is touched.
            if (context.choices.Filter() == FilterOption::RefNo) {
                // No employee in the range: nothing to report, not every payee.
                if (!SetEmployeeFilter(report, context)) return;
            } else {
                SetPeriod(report, context.choices);
            }
            break;
    }
    report.Refresh();

    ExportGrid& grid = context.grid;
    // Shrinking to the title row first drops the old data rows, so cells that `CopyRows` does not
    // write cannot show text from an earlier run.
    grid.SetRowCount(1);
    grid.SetRowCount(static_cast<std::size_t>(report.ReportRows()->Count()) + 1);
    if (settings.cutsToAnswer) grid.SetColumnCount(static_cast<std::size_t>(report.ColumnHeaders()->Count()));
    CopyRows(report, grid);
    for (const FinishStep& step : settings.finish) Finish(step, context);
}

}  // namespace

// Errors end here in a message box and do not reach the caller. A failure during the finishing
// steps leaves the grid as far as they got.
void ReadReport(const ReportSettings& settings, ReaderContext& context) {
    try {
        Run(settings, context);
    } catch (...) {
        ShowErrorBox(context.ui, "frmMain: Function " + std::string(settings.reader));
    }
}

}  // namespace tessaly::readers
