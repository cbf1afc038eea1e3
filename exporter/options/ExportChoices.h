// The choices the main window holds: export type, filter, dates and
// reference range, paid status, lines, export format and file opening.
//
// This is the state behind the window's controls, kept here so that the
// saved settings, the command line, the layouts, the retrieval driver and
// the export writer work on it without a display; the window shows it and
// writes the user's changes back. As with the controls, setting a value
// from code runs the same reaction as the user's change: selecting an
// export type or changing "Suppress Transaction Lines" lays out the grid
// (through `onLayout`), choosing a filter option enables the inputs of
// that filter.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/options/ExportType.h"
#include "exporter/text/DateText.h"

namespace tessaly {

// What "get all" puts into the To box; with a blank From box it bounds
// nothing (names and numbers that sort after it are retrieved too).
inline constexpr std::string_view kEveryRecordTo = "ZZZZ";

// The options of `optFilter`, by their index.
enum class FilterOption { RefNo = 0, Date = 1, SinceLastExport = 2 };
// The options of `optExport`, by their index.
enum class ExportFormat { Csv = 0, Tab = 1, Excel = 2 };
// The options of `optBasis`.
enum class ReportBasis { Accrual = 0, Cash = 1 };

// The entries of the paid-status box, in order.
inline constexpr std::array<std::string_view, 3> kPaidStatusEntries = {"All", "Paid", "Unpaid"};

class ExportChoices {
public:
    ExportChoices();

    // Runs when the grid must be laid out again (the layout of the selected
    // export type); set by whoever owns the grid.
    std::function<void()> onLayout;

    // --- The list of export types (`lstTxn`).
    void SetExportTypes(std::vector<std::string> names);
    const std::vector<std::string>& ExportTypes() const noexcept { return exportTypes_; }
    // The selected entry's text; empty when none is selected.
    const std::string& ExportType() const noexcept;
    std::optional<std::size_t> ExportTypeIndex() const noexcept { return exportTypeIndex_; }
    // Selects the entry and lays out the grid.
    void SelectExportType(std::size_t index);
    // Selects the first entry equal to `name` (exactly, or without regard to
    // case); false, and nothing changes, when none is.
    bool SelectExportTypeNamed(std::string_view name, bool ignoreCase = false);

    // --- The filter (`optFilter` and its inputs).
    FilterOption Filter() const noexcept { return filter_; }
    // Chooses the option and enables the inputs that belong to it: the
    // reference range for "Ref No", the dates and "Use Date Modified" for
    // "Date", none for "Since Last Export". The option's own enabled state
    // does not change.
    void ChooseFilter(FilterOption option);
    bool FilterEnabled(FilterOption option) const noexcept;
    void SetFilterEnabled(FilterOption option, bool enabled) noexcept;
    bool RangeBoxesEnabled() const noexcept { return rangeBoxesEnabled_; }
    bool DatePickersEnabled() const noexcept { return datePickersEnabled_; }
    bool UseDateModifiedEnabled() const noexcept { return useDateModifiedEnabled_; }

    std::string refFrom;  // `txtRefNoFrom`
    std::string refTo;    // `txtRefNoTo`
    // The user asked for every record (both boxes blank, answered Yes): the
    // "ZZZZ" then in the To box bounds nothing, and the range that "get all"
    // leaves in the boxes (From blank, To kEveryRecordTo) asks for every
    // record again at the next retrieval, also after a restart.
    bool allRecords = false;
    CalendarDate dateFrom;  // `dtpFrom`
    CalendarDate dateTo;    // `dtpTo`
    bool useDateModified = false;  // "Use Date Modified"
    // The caption of `lblLastDate`: the stored time of the last export of
    // the selected export type, the start of its "Since Last Export".
    std::string lastExportText;
    // The stored times of the last export, one per export type, and the one
    // time that settings kept for every type before (a type without a time
    // of its own takes it). From then on, selecting an export type shows
    // its time and enables "Since Last Export" exactly when it has one, so
    // exporting one type never moves the window of another.
    void SetLastExportTimes(std::map<std::string, std::string, std::less<>> byType, std::string everyType);
    // The selected export type was exported: `text` is its time from now on.
    void RecordLastExport(std::string text);

    // --- "Suppress Transaction Lines".
    bool Suppress() const noexcept { return suppress_; }
    // Changes the box; a change lays out the grid again.
    void SetSuppress(bool suppress);
    bool suppressEnabled = true;

    // --- Paid status (`cboPaidStatus`). The box is enabled only while the
    // selected type's query takes a paid status (TakesPaidStatus); for the
    // other types the retrieval asks for every record, whatever it reads.
    bool PaidStatusApplies() const noexcept { return TakesPaidStatus(ExportType()); }
    std::string_view PaidStatus() const noexcept { return kPaidStatusEntries[paidStatusIndex_]; }
    std::size_t PaidStatusIndex() const noexcept { return paidStatusIndex_; }
    void SelectPaidStatus(std::size_t index);
    // Selects the first entry equal to `text` exactly; false when none is.
    bool SelectPaidStatusNamed(std::string_view text);

    // --- Export format and opening the written file.
    ExportFormat format = ExportFormat::Tab;
    bool openExcel = true;  // "Open Excel after creating file"

    // --- Controls the layouts set.
    std::string filterOptionZeroCaption = "Ref No";  // "Ref No" or "Name"
    bool includeAccountNumberVisible = false;  // "Include Customer Acct No" and its note
    bool includeAccountNumber = false;         // its check mark
    ReportBasis reportBasis = ReportBasis::Accrual;
    int filterTab = 0;  // the tab shown by `tabFilter`

private:
    void Layout() const;

    std::vector<std::string> exportTypes_;
    std::optional<std::size_t> exportTypeIndex_;
    FilterOption filter_ = FilterOption::RefNo;
    std::array<bool, 3> filterEnabled_ = {true, true, true};
    bool rangeBoxesEnabled_ = true;
    bool datePickersEnabled_ = false;
    bool useDateModifiedEnabled_ = false;
    bool suppress_ = false;
    std::size_t paidStatusIndex_ = 0;
    bool lastExportsKnown_ = false;
    std::map<std::string, std::string, std::less<>> lastExports_;
    std::string everyTypeLastExport_;

    void ShowLastExport();
};

}  // namespace tessaly
