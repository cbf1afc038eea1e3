// A QuickBooks report: what to run, over which period, with which columns,
// filters and options, and the table QuickBooks answers with.
//
// A caller creates a Report, sets BaseReport (one of the 89 reports of the
// report catalogue), the period (DateMacro, or macro 25 and StartDate /
// EndDate), the columns (ColumnHeaders), the filters (Filters) and the
// options, and calls Refresh: the report writes one report request (its
// family decides the element names and which options it carries), sends it
// through the session, retries once when QuickBooks refuses the basis or
// the row choice (status 3151), and reads the answer into Title, the
// counters, ColumnHeaders and ReportRows, then gives every row its
// indentation. A request can also be kept as text (SaveToXml) and read back
// (LoadFromXml). An option the report's request has no place for (a
// grouping of rows on a summary report, a basis on an aging report) is
// refused with 0x800403ED naming it and the report, before anything is
// sent. Every failure is raised; a report holds no error list and belongs
// to no company root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/OleDate.h"
#include "library/reports/ReportFilters.h"
#include "library/reports/ReportResponse.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// The period macros of a report (qbEnumReportDateMacro).
enum qbEnumReportDateMacro : std::int32_t {
    qbRptDateAll = 1,
    qbRptDateToday = 2,
    qbRptDateThisWeek = 3,
    qbRptDateThisWeekToDate = 4,
    qbRptDateThisMonth = 5,
    qbRptDateThisMonthToDate = 6,
    qbRptDateThisQuarter = 7,
    qbRptDateThisQuarterToDate = 8,
    qbRptDateThisYear = 9,
    qbRptDateThisYearToDate = 10,
    qbRptDateYesterday = 11,
    qbRptDateLastWeek = 12,
    qbRptDateLastWeekToDate = 13,
    qbRptDateLastMonth = 14,
    qbRptDateLastMonthToDate = 15,
    qbRptDateLastQuarter = 16,
    qbRptDateLastQuarterToDate = 17,
    qbRptDateLastYear = 18,
    qbRptDateLastYearToDate = 19,
    qbRptDateNextWeek = 20,
    qbRptDateNextFourWeeks = 21,
    qbRptDateNextMonth = 22,
    qbRptDateNextQuarter = 23,
    qbRptDateNextYear = 24,
    qbRptDateCustom = 25,
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // --- what the last response said ---------------------------------------------
    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Subtitle() const noexcept { return subtitle_; }
    void SetSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
    std::int32_t MaxRows() const noexcept { return max_rows_; }
    void SetMaxRows(std::int32_t rows) noexcept { max_rows_ = rows; }
    std::int32_t MaxColumns() const noexcept { return max_columns_; }
    void SetMaxColumns(std::int32_t columns) noexcept { max_columns_ = columns; }
    std::int32_t ColumnTitleRows() const noexcept { return column_title_rows_; }
    void SetColumnTitleRows(std::int32_t rows) noexcept { column_title_rows_ = rows; }

    // The columns to ask for before a refresh; those of the response after.
    std::shared_ptr<rptColumnHeaders> ColumnHeaders();
    void SetColumnHeaders(std::shared_ptr<rptColumnHeaders> headers) { column_headers_ = std::move(headers); }
    std::shared_ptr<rptRows> ReportRows();
    void SetReportRows(std::shared_ptr<rptRows> rows) { report_rows_ = std::move(rows); }
    std::shared_ptr<rptFilters> Filters();
    void SetFilters(std::shared_ptr<rptFilters> filters) { filters_ = std::move(filters); }

    // --- what to run -----------------------------------------------------------------
    // The report (qbEnumReports 1-89); 0, the initial value, is refused.
    std::int32_t BaseReport() const noexcept { return base_report_; }
    void SetBaseReport(std::int32_t report) noexcept { base_report_ = report; }
    // When set, QuickBooks shows the report itself and nothing is read back.
    bool DisplayReport() const noexcept { return display_report_; }
    void SetDisplayReport(bool display) noexcept { display_report_ = display; }

    // The period by name (1-25); 25 is the explicit StartDate/EndDate and 0
    // sends no period. Setting 2-24 computes the dates from the clock.
    std::int32_t DateMacro() const noexcept { return date_macro_; }
    void SetDateMacro(std::int32_t macro);
    OleDate StartDate() const noexcept { return start_date_; }
    void SetStartDate(OleDate date) noexcept { start_date_ = date; }
    OleDate EndDate() const noexcept { return end_date_; }
    void SetEndDate(OleDate date) noexcept { end_date_ = date; }

    // "Cash", "Accrual" or empty. Either word is taken in any case; "" and
    // "None" clear; anything else raises 0x80040A2A. A basis read from an
    // answer is asked for again only by the reports whose request takes one.
    const std::string& Basis() const noexcept { return basis_; }
    void SetBasis(std::string_view basis);

    // --- options (0 / false: not sent; a set one the report's request does
    // not take is refused by SaveToXml and Refresh) -----------------------------------
    std::int16_t BudgetFiscalYear() const noexcept { return budget_fiscal_year_; }
    void SetBudgetFiscalYear(std::int16_t year) noexcept { budget_fiscal_year_ = year; }
    std::int32_t BudgetCriterion() const noexcept { return budget_criterion_; }
    void SetBudgetCriterion(std::int32_t value) noexcept { budget_criterion_ = value; }
    std::int32_t BudgetSummarizeColumnsBy() const noexcept { return budget_columns_by_; }
    void SetBudgetSummarizeColumnsBy(std::int32_t value) noexcept { budget_columns_by_ = value; }
    std::int32_t BudgetSummarizeRowsBy() const noexcept { return budget_rows_by_; }
    void SetBudgetSummarizeRowsBy(std::int32_t value) noexcept { budget_rows_by_ = value; }
    std::int32_t SummarizeRowsBy() const noexcept { return summarize_rows_by_; }
    void SetSummarizeRowsBy(std::int32_t value) noexcept { summarize_rows_by_ = value; }
    std::int32_t SummarizeColumnsBy() const noexcept { return summarize_columns_by_; }
    void SetSummarizeColumnsBy(std::int32_t value) noexcept { summarize_columns_by_ = value; }
    bool InUseAccountsOnly() const noexcept { return in_use_accounts_only_; }
    void SetInUseAccountsOnly(bool value) noexcept { in_use_accounts_only_ = value; }
    bool BalanceAsOfReportEndDate() const noexcept { return balance_as_of_end_date_; }
    void SetBalanceAsOfReportEndDate(bool value) noexcept { balance_as_of_end_date_ = value; }
    bool IncludeSubColumns() const noexcept { return include_sub_columns_; }
    void SetIncludeSubColumns(bool value) noexcept { include_sub_columns_ = value; }
    std::int32_t ReportCalendar() const noexcept { return report_calendar_; }
    void SetReportCalendar(std::int32_t value) noexcept { report_calendar_ = value; }
    // 1 active only, 2 non-zero, 3 all.
    std::int32_t ReturnRows() const noexcept { return return_rows_; }
    void SetReturnRows(std::int32_t value) noexcept { return_rows_ = value; }
    std::int32_t ReturnColumns() const noexcept { return return_columns_; }
    void SetReturnColumns(std::int32_t value) noexcept { return_columns_ = value; }
    // Both need qbXML 3.0 (0x800403ED below it).
    std::int32_t DetailLevelFilter() const noexcept { return detail_level_filter_; }
    void SetDetailLevelFilter(std::int32_t value);
    std::int32_t PostingStatusFilter() const noexcept { return posting_status_filter_; }
    void SetPostingStatusFilter(std::int32_t value);

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

    // --- requests and responses -------------------------------------------------------
    // The report request element built from the properties (no envelope).
    // Resets the counters and empties ReportRows first, and stores the
    // defaults it applies.
    std::string SaveToXml();
    // Builds, sends, checks, retries once on 3151, parses; returns 0.
    std::int32_t Refresh();
    // Refresh, and the whole response document's markup in `xml_ret`.
    std::int32_t Refresh2(std::string& xml_ret);
    // Reads a report response element (the one whose first child holds the
    // report) into the headers and rows; rows are appended.
    void FromDom(platform::XmlNode response);
    // Reads a saved report request element back into the properties.
    void FromDomString(platform::XmlNode request);
    // Reads the text SaveToXml gave back (the filters are cleared first).
    void LoadFromXml(std::string_view xml);

private:
    // The request parts (ReportRequest.cpp) whose options the caller set.
    std::uint32_t PartsSet();
    std::shared_ptr<platform::XmlDocument> RunReportQuery();
    void PostProcessReportRows();
    void IndentByRowData();
    void IndentByTitles();
    xmlBldr& Builder();

    std::string title_;
    std::string subtitle_;
    std::int32_t max_rows_ = 0;
    std::int32_t max_columns_ = 0;
    std::int32_t column_title_rows_ = 0;
    std::shared_ptr<rptColumnHeaders> column_headers_;
    std::shared_ptr<rptRows> report_rows_;
    std::shared_ptr<rptFilters> filters_;
    std::int32_t base_report_ = 0;
    bool display_report_ = false;
    std::int32_t date_macro_ = 0;
    OleDate start_date_;
    OleDate end_date_;
    std::string basis_;
    bool basis_answered_ = false;  // basis_ is the last answer's, not the caller's
    std::int16_t budget_fiscal_year_ = 0;
    std::int32_t budget_criterion_ = 0;
    std::int32_t budget_columns_by_ = 0;
    std::int32_t budget_rows_by_ = 0;
    std::int32_t summarize_rows_by_ = 0;
    std::int32_t summarize_columns_by_ = 0;
    bool in_use_accounts_only_ = false;
    bool balance_as_of_end_date_ = false;
    bool include_sub_columns_ = false;
    std::int32_t report_calendar_ = 0;
    std::int32_t return_rows_ = 0;
    std::int32_t return_columns_ = 0;
    std::int32_t detail_level_filter_ = 0;
    std::int32_t posting_status_filter_ = 0;
    UserDataValue user_data_;
    std::unique_ptr<xmlBldr> builder_;
};

}  // namespace quadrel
