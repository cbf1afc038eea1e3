// The report: its request text by family, the period macros, the retry and
// the refusals, reading the answer with its indentation, the filters, and a
// saved request read back.
#include "library/reports/Report.h"

#include <gtest/gtest.h>

#include "library/framework/Catalogue.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/Convert.h"
#include "library/reports/ReportFilterAccess.h"
#include "library/reports/testing/ReportsTestSupport.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;
using testing::FixedClock;
using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

// The exporter's journal report: January 2024, its ten columns, accrual.
void SetUpJournal(Report& report, std::string_view account) {
    report.SetBaseReport(qbRptJournal);
    // Clear also takes UserSet back to false; the first Add below sets it again, and that is what
    // makes the request list these columns.
    report.ColumnHeaders()->Clear();
    // The order here is the order of the IncludeColumn elements in the request, so tests comparing
    // the whole text depend on it.
    for (std::int32_t field : {qbFldTxnNumber, qbFldTxnType, qbFldDate, qbFldRefNumber, qbFldName, qbFldMemo, qbFldClass,
                               qbFldAccount, qbFldDebit, qbFldCredit}) {
        report.ColumnHeaders()->Add(field);
    }
    report.Filters()->Clear();
    // An empty account leaves the filter without names, and the request then carries no account
    // filter.
    if (!account.empty()) report.Filters()->AccountFilter()->FullNames()->Add(std::string(account));
    // Custom leaves the start and end dates alone, where a macro such as ThisQuarter would replace
    // them with its own period.
    report.SetDateMacro(qbRptDateCustom);
    report.SetStartDate(OleDate::FromParts(2024, 1, 1));
    report.SetEndDate(OleDate::FromParts(2024, 1, 31));
    report.SetBasis("Accrual");
}

TEST(ReportRequest, TheJournalAsksForItsPeriodAccountColumnsAndBasis) {
    // The argument is the qbXML version the request is written for; the refusal messages quote it
    // back.
    ScriptedQuickBooks qb(5.0);
    Report report;
    SetUpJournal(report, "Sales");
    // Comparing the whole text pins the order of the elements as well as their content: period,
    // account filter, columns, basis.
    EXPECT_EQ(report.SaveToXml(),
              "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
              "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate><ToReportDate>2024-01-31</ToReportDate>"
              "</ReportPeriod><ReportAccountFilter><FullName>Sales</FullName></ReportAccountFilter>"
              "<IncludeColumn>TxnNumber</IncludeColumn><IncludeColumn>TxnType</IncludeColumn>"
              "<IncludeColumn>Date</IncludeColumn><IncludeColumn>RefNumber</IncludeColumn>"
              "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Memo</IncludeColumn>"
              "<IncludeColumn>Class</IncludeColumn><IncludeColumn>Account</IncludeColumn>"
              "<IncludeColumn>Debit</IncludeColumn><IncludeColumn>Credit</IncludeColumn>"
              "<ReportBasis>Accrual</ReportBasis></GeneralDetailReportQueryRq>");
}

TEST(ReportRequest, ACustomDetailReportWithoutColumnsAsksForTheTwelveDefaults) {
    ScriptedQuickBooks qb(5.0);
    Report report;
    report.SetBaseReport(qbRptCustomDetail);
    // Neither columns nor a row grouping were set, so the twelve IncludeColumn elements and
    // TotalOnly are supplied while the request is written.
    EXPECT_EQ(report.SaveToXml(),
              "<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
              "<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>TxnType</IncludeColumn>"
              "<IncludeColumn>Date</IncludeColumn><IncludeColumn>TxnNumber</IncludeColumn>"
              "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Memo</IncludeColumn>"
              "<IncludeColumn>Account</IncludeColumn><IncludeColumn>Class</IncludeColumn>"
              "<IncludeColumn>ClearedStatus</IncludeColumn><IncludeColumn>SplitAccount</IncludeColumn>"
              "<IncludeColumn>Debit</IncludeColumn><IncludeColumn>Credit</IncludeColumn>"
              "<IncludeColumn>OpenBalance</IncludeColumn></CustomDetailReportQueryRq>");
    // The defaults are the report's columns now; a blank column is not sent.
    EXPECT_TRUE(report.ColumnHeaders()->UserSet());
    // The grouping written as TotalOnly stays on the report too, as 23.
    EXPECT_EQ(report.SummarizeRowsBy(), 23);
    // Clearing alone would bring the defaults back at the next save; the Add calls set UserSet
    // again, so the two columns below stand on their own.
    report.ColumnHeaders()->Clear();
    report.ColumnHeaders()->Add(qbFldBlank);
    report.ColumnHeaders()->Add(qbFldDate);
    // Equal offsets mean that the first IncludeColumn in the text is the one for Date, although
    // the blank column was added before it.
    EXPECT_EQ(report.SaveToXml().find("<IncludeColumn>"), report.SaveToXml().find("<IncludeColumn>Date"));
}

// The refusal of an option the report's request has no place for.
void ExpectOptionRefused(Report& report, std::string_view option, std::string_view request) {
    // SaveToXml is where a misplaced option is noticed; the setter took it without complaint.
    const Error e = testing::RaisedBy([&] { report.SaveToXml(); });
    EXPECT_EQ(e.Number(), 0x800403EDu) << e.Description();
    EXPECT_EQ(e.Source(), "quadrel:Report");
    // Matched as a prefix, so a caller may pass the request name alone, add the report and
    // version, or pass an empty text when the family does not matter.
    EXPECT_TRUE(e.Description().starts_with(std::string(option) + " cannot be sent: QuickBooks' " + std::string(request)))
        << e.Description();
}

TEST(ReportRequest, ABudgetReportCarriesItsYearAndFromVersion10ItsPeriodAndClasses) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptProfitAndLossBudgetOverview);
    // 2 is written as AccountsAndClasses.
    report.SetBudgetCriterion(2);
    // No year has been set yet, so 2003 is the report's own default.
    EXPECT_EQ(report.SaveToXml(),
              "<BudgetSummaryReportQueryRq><BudgetSummaryReportType>ProfitAndLossBudgetOverview"
              "</BudgetSummaryReportType><FiscalYear>2003</FiscalYear>"
              "<BudgetCriterion>AccountsAndClasses</BudgetCriterion></BudgetSummaryReportQueryRq>");
    report.SetBudgetFiscalYear(2024);
    // Sent by its macro name, without the dates it stands for.
    report.SetDateMacro(qbRptDateThisQuarter);
    report.Filters()->ClassFilter()->FullNames()->Add("Region");
    // 2 is Class in the budget's own column grouping, which is a separate property from
    // SummarizeColumnsBy.
    report.SetBudgetSummarizeColumnsBy(2);
    EXPECT_EQ(report.SaveToXml(),
              "<BudgetSummaryReportQueryRq><BudgetSummaryReportType>ProfitAndLossBudgetOverview"
              "</BudgetSummaryReportType><FiscalYear>2024</FiscalYear>"
              "<BudgetCriterion>AccountsAndClasses</BudgetCriterion><ReportDateMacro>ThisQuarter</ReportDateMacro>"
              "<ReportClassFilter><FullName>Region</FullName></ReportClassFilter>"
              "<SummarizeBudgetColumnsBy>Class</SummarizeBudgetColumnsBy></BudgetSummaryReportQueryRq>");
    // No basis and no account filter in a budget report; no period before 10.0.
    report.SetBasis("Cash");
    ExpectOptionRefused(report, "Basis", "BudgetSummaryReportQueryRq for \"Profit And Loss Budget Overview\" of qbXML 13.0");
    // Each refused option stays on the report, so it is taken back before the next one is tried;
    // otherwise the refusal could name the wrong option.
    report.SetBasis("");
    report.Filters()->AccountFilter()->FullNames()->Add("Sales");
    ExpectOptionRefused(report, "Filters.AccountFilter", "BudgetSummaryReportQueryRq");
    // Clears this one filter. The class filter keeps "Region", which the last refusal of this test
    // needs.
    ReportFilterAccess::Clear(*report.Filters()->AccountFilter());
    EXPECT_TRUE(qb.Requests().empty());

    // From here the same report, with its settings unchanged, is written for version 8.0, as the
    // quoted version in the message shows.
    ScriptedQuickBooks older(8.0);
    ExpectOptionRefused(report, "DateMacro", "BudgetSummaryReportQueryRq for \"Profit And Loss Budget Overview\" of qbXML 8.0");
    // With the macro gone the next obstacle shows: the class filter that version 13.0 accepted
    // above.
    report.SetDateMacro(0);
    ExpectOptionRefused(report, "Filters.ClassFilter", "BudgetSummaryReportQueryRq");
}

TEST(ReportRequest, ThePeriodFollowsTheMacroUnlessTheReportTakesNone) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptPhysicalInventoryWorksheet);  // no dates at all
    EXPECT_EQ(report.SaveToXml().find("ReportPeriod"), std::string::npos);
    // Custom is refused like any other macro here, even with no dates set.
    report.SetDateMacro(qbRptDateCustom);
    ExpectOptionRefused(report, "DateMacro", "GeneralSummaryReportQueryRq for \"Physical Inventory Worksheet\"");

    // The macro is still Custom from the step above, and no start date was given, so the period is
    // written with None.
    report.SetBaseReport(qbRptJournal);
    EXPECT_NE(report.SaveToXml().find("<FromReportDate>None</FromReportDate>"), std::string::npos);
    report.SetDateMacro(qbRptDateThisQuarter);
    EXPECT_NE(report.SaveToXml().find("<ReportDateMacro>ThisQuarter</ReportDateMacro>"), std::string::npos);
    // 0 means no macro, and the request then has neither a macro nor a period element.
    report.SetDateMacro(0);
    EXPECT_EQ(report.SaveToXml().find("ReportDateMacro"), std::string::npos);
    EXPECT_EQ(report.SaveToXml().find("ReportPeriod"), std::string::npos);
}

TEST(ReportRequest, TheBasisGoesOnlyToFamiliesThatTakeItFromVersion21) {
    // One report per family, with the journal repeated at 2.1 and 2.0 to fix the version at which
    // the basis starts to be taken.
    const struct {
        std::int32_t report;
        double version;
        bool basis;
    } cases[] = {
        {qbRptAPAgingDetail, 13.0, false},                // aging
        {qbRptCustomSummary, 13.0, true},                 // custom summary
        {qbRptCustomDetail, 13.0, true},                  // custom detail
        {qbRptBalanceSheetStandard, 13.0, true},          // general summary
        {qbRptJournal, 13.0, true},                       // general detail
        {qbRptJournal, 2.1, true},
        {qbRptJournal, 2.0, false},
        {qbRptJobEstimatesVsActualsDetail, 13.0, false},  // job
        {qbRptTimeByItem, 13.0, false},                   // time: QuickBooks' time reports take no basis
        {qbRptPayrollTransactionDetail, 13.0, false},     // payroll detail
        {qbRptEmployeeEarningsSummary, 13.0, false},      // payroll summary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "report " << c.report << " at " << c.version);
        // Made anew for each case because the version differs between them.
        ScriptedQuickBooks qb(c.version);
        Report report;
        report.SetBaseReport(c.report);
        // Given in lower case; the report stores and sends it as "Accrual".
        report.SetBasis("accrual");
        if (c.basis) {
            EXPECT_NE(report.SaveToXml().find("<ReportBasis>Accrual</ReportBasis>"), std::string::npos);
        } else {
            // The request name differs from family to family, so just the option and the fixed
            // part of the message are matched.
            ExpectOptionRefused(report, "Basis", "");
        }
        // With the basis taken back, a report that refused it saves normally.
        report.SetBasis("");
        EXPECT_EQ(report.SaveToXml().find("ReportBasis"), std::string::npos);
    }
}

TEST(ReportRequest, EachFamilyWritesTheOptionsItTakesAndRefusesTheOthers) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    // These are set before a base report is chosen and survive each change of base below, so one
    // set of options can be tried against several families.
    report.SetReturnRows(2);
    report.SetReturnColumns(3);
    report.SetIncludeSubColumns(true);
    report.SetReportCalendar(2);
    report.SetSummarizeColumnsBy(13);
    report.SetPostingStatusFilter(3);

    report.SetBaseReport(qbRptProfitAndLossStandard);  // general summary
    // The codes set above appear by name: posting status 3 as Posting, columns by 13 as Month,
    // calendar 2 as CalendarYear, rows 2 as NonZero and columns 3 as All.
    EXPECT_EQ(report.SaveToXml(),
              "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard"
              "</GeneralSummaryReportType><ReportPostingStatusFilter>Posting</ReportPostingStatusFilter>"
              "<SummarizeColumnsBy>Month</SummarizeColumnsBy>"
              "<IncludeSubcolumns>true</IncludeSubcolumns><ReportCalendar>CalendarYear</ReportCalendar>"
              "<ReturnRows>NonZero</ReturnRows><ReturnColumns>All</ReturnColumns></GeneralSummaryReportQueryRq>");
    report.SetInUseAccountsOnly(true);  // a summary report has no accounts in use
    ExpectOptionRefused(report, "InUseAccountsOnly", "GeneralSummaryReportQueryRq for \"Profit And Loss Standard\"");
    // The journal takes the accounts in use, so that option stays set and appears in the text
    // further down; the grouping left over from the summary report is what gets refused.
    report.SetBaseReport(qbRptJournal);  // general detail: no column grouping, no row or column choice
    ExpectOptionRefused(report, "SummarizeColumnsBy", "GeneralDetailReportQueryRq for \"Journal\"");
    // 0 and false count as not set. The three grouping options go together so that the next
    // refusal is about the row choice.
    report.SetSummarizeColumnsBy(0);
    report.SetIncludeSubColumns(false);
    report.SetReportCalendar(0);
    ExpectOptionRefused(report, "ReturnRows", "GeneralDetailReportQueryRq");
    report.SetReturnRows(0);
    report.SetReturnColumns(0);
    // What remains is what a general detail report accepts: the posting status and the accounts in
    // use.
    EXPECT_EQ(report.SaveToXml(),
              "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
              "<ReportPostingStatusFilter>Posting</ReportPostingStatusFilter>"
              "<IncludeAccounts>InUse</IncludeAccounts></GeneralDetailReportQueryRq>");
    report.SetInUseAccountsOnly(false);
    report.SetBaseReport(qbRptCustomSummary);  // custom summary: its own groupings by default
    // Both groupings are unset at this point, yet both are written, and the columns come before
    // the rows.
    EXPECT_NE(report.SaveToXml().find("<SummarizeColumnsBy>TotalOnly</SummarizeColumnsBy>"
                                      "<SummarizeRowsBy>IncomeStatement</SummarizeRowsBy>"),
              std::string::npos);
    // Job and payroll summary reports take the posting status too.
    for (std::int32_t base : {qbRptJobEstimatesVsActualsSummary, qbRptPayrollSummary}) {
        // A fresh report, so that options left on the first one cannot cause a refusal here.
        Report other;
        other.SetBaseReport(base);
        // 2 is NonPosting, where 3 above was Posting.
        other.SetPostingStatusFilter(2);
        EXPECT_NE(other.SaveToXml().find("<ReportPostingStatusFilter>NonPosting</ReportPostingStatusFilter>"),
                  std::string::npos)
            << base;
    }
    // Writing the request text sends nothing.
    EXPECT_TRUE(qb.Requests().empty());
}

TEST(ReportRequest, BaseReportZeroAndBadBasesAreRefused) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    // A row and a row limit are planted so that the checks after the refusal can show that the
    // failed save cleared them.
    report.ReportRows()->Add();
    report.SetMaxRows(7);
    ExpectRaises([&] { report.SaveToXml(); }, 0x80040A29, "quadrel:Report", "Invalid BaseReport property.");
    EXPECT_EQ(report.ReportRows()->Count(), 0);
    EXPECT_EQ(report.MaxRows(), 0);
    EXPECT_TRUE(qb.Requests().empty());

    report.SetBasis("accrual");
    EXPECT_EQ(report.Basis(), "Accrual");
    report.SetBasis("CaSh");
    EXPECT_EQ(report.Basis(), "Cash");
    // The lower-case "none" is refused although "None" below is accepted, whereas Cash and Accrual
    // are taken in any case. The refused call leaves the earlier basis in place.
    ExpectRaises([&] { report.SetBasis("none"); }, 0x80040A2A, "quadrel", "Basis must be Cash or Accural");
    EXPECT_EQ(report.Basis(), "Cash");
    // "None" clears the basis, which then reads as an empty text.
    report.SetBasis("None");
    EXPECT_EQ(report.Basis(), "");
}

TEST(ReportRequest, TheDetailAndPostingFiltersNeedVersion3) {
    ScriptedQuickBooks qb(2.1);
    Report report;
    // These two are refused by the setter itself, at once and without a base report, unlike the
    // options that wait for SaveToXml.
    ExpectRaises([&] { report.SetDetailLevelFilter(2); }, 0x800403ED, "Quadrel");
    ExpectRaises([&] { report.SetPostingStatusFilter(3); }, 0x800403ED, "Quadrel");
}

TEST(ReportRequest, AnOptionOutsideItsCatalogueIsRefused) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    // The setter accepts any number; the catalogue is consulted when the text is written.
    report.SetSummarizeRowsBy(99);
    ExpectRaises([&] { report.SaveToXml(); }, 0x800403EF, "Quadrel", "An invalid enumeration value was supplied.");
    // Nor is a row choice outside its three left out.
    Report summary;
    summary.SetBaseReport(qbRptProfitAndLossStandard);
    summary.SetReturnRows(4);
    ExpectRaises([&] { summary.SaveToXml(); }, 0x800403EF, "Quadrel", "An invalid enumeration value was supplied.");
}

// --- period macros ---------------------------------------------------------------------

struct Period {
    std::int32_t macro;
    // Dates as yyyy-mm-dd, both ends included.
    std::string_view from, to;
};

void ExpectPeriods(std::initializer_list<Period> periods) {
    for (const Period& p : periods) {
        // A new report for each entry, because a macro that sets no dates keeps the old ones and
        // would pass on the previous entry's period.
        Report report;
        report.SetDateMacro(p.macro);
        // Compared as formatted dates, which leave out the time of day; that is checked separately
        // where it matters.
        EXPECT_EQ(FormatQbDate(report.StartDate()), p.from) << "macro " << p.macro;
        EXPECT_EQ(FormatQbDate(report.EndDate()), p.to) << "macro " << p.macro;
    }
}

TEST(ReportPeriod, MacrosOnWednesday14February2024) {
    // Must stay alive for the whole test, since the periods are worked out from the current time
    // when the macro is set.
    FixedClock clock(2024, 2, 14);
    // Weeks run from Sunday to Saturday: the 14th is a Wednesday, so this week is the 11th to the
    // 17th. NextFourWeeks starts tomorrow, the 15th, and ends 28 days later on 14 March, counting
    // the leap day. LastQuarter falls back into 2023.
    ExpectPeriods({
        {3, "2024-02-11", "2024-02-17"},   // ThisWeek
        {7, "2024-01-01", "2024-03-31"},   // ThisQuarter
        {16, "2023-10-01", "2023-12-31"},  // LastQuarter
        {22, "2024-03-01", "2024-03-31"},  // NextMonth
        {21, "2024-02-15", "2024-03-14"},  // NextFourWeeks
        {23, "2024-04-01", "2024-06-30"},  // NextQuarter
        {14, "2024-01-01", "2024-01-31"},  // LastMonth
        {12, "2024-02-04", "2024-02-10"},  // LastWeek
        {20, "2024-02-18", "2024-02-24"},  // NextWeek
        {5, "2024-02-01", "2024-02-29"},   // ThisMonth
        {18, "2023-01-01", "2023-12-31"},  // LastYear
        {11, "2024-02-13", "2024-02-13"},  // Yesterday
    });
    // Derived from now, the time of day stays; built from a day, midnight.
    Report report;
    report.SetDateMacro(qbRptDateToday);
    // The fixed clock stands at 9:30, and Today keeps that time.
    EXPECT_EQ(report.StartDate(), OleDate::FromParts(2024, 2, 14, 9, 30));
    report.SetDateMacro(qbRptDateThisQuarter);
    EXPECT_EQ(report.StartDate(), OleDate::FromParts(2024, 1, 1));
}

TEST(ReportPeriod, NextQuarterInNovemberIsInTheNextYear) {
    FixedClock clock(2024, 11, 20);
    // November lies in the fourth quarter, so the next one starts in January 2025 and the year
    // must move on with it; the last quarter, July to September, stays in 2024.
    ExpectPeriods({{23, "2025-01-01", "2025-03-31"}, {16, "2024-07-01", "2024-09-30"}});
}

TEST(ReportPeriod, AllAndCustomKeepTheDates) {
    FixedClock clock(2024, 2, 14);
    Report report;
    // A date that no macro on this day would produce, so any recalculation would show.
    report.SetStartDate(OleDate::FromParts(2020, 5, 5));
    // 40 is no known period, yet it is stored as given and leaves the dates alone. The casts give
    // the list a single element type, which the loop over a braced list needs.
    for (std::int32_t macro : {std::int32_t{qbRptDateAll}, std::int32_t{qbRptDateCustom}, 0, 40}) {
        report.SetDateMacro(macro);
        EXPECT_EQ(report.StartDate(), OleDate::FromParts(2020, 5, 5));
        EXPECT_EQ(report.DateMacro(), macro);
    }
}

// --- refresh ---------------------------------------------------------------------------

std::string ReportAnswer(std::string_view element, std::string_view report_ret, int status = 0,
                         std::string_view message = "Status OK") {
    // The defaults make a successful answer; tests of a refusal pass their own status and message
    // with an empty report.
    return Response(Rs(element, report_ret, status, message, ""));
}

TEST(ReportRefresh, A3151AboutReturnRowsIsSentAgainWithoutThem) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptProfitAndLossStandard);
    // 1 is written as ActiveOnly.
    report.SetReturnRows(1);
    report.SetBasis("Cash");
    // Answers are used in the order they are queued, one for each request. The message names
    // ReturnRows, and that is what makes the retry drop the row choice instead of the basis.
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs", "", 3151, "The ReturnRows value is not allowed"));
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs", "<ReportRet><ReportTitle>P&amp;L</ReportTitle></ReportRet>"));
    EXPECT_EQ(report.Refresh(), 0);
    ASSERT_EQ(qb.Requests().size(), 2u);
    EXPECT_NE(qb.Requests()[0].find("<ReturnRows>ActiveOnly</ReturnRows>"), std::string::npos);
    EXPECT_EQ(qb.Requests()[1].find("ReturnRows"), std::string::npos);
    // The retry leaves out the row choice alone; the basis goes again unchanged.
    EXPECT_NE(qb.Requests()[1].find("<ReportBasis>Cash</ReportBasis>"), std::string::npos);
    // The option is removed from the report itself, not just from the second request, so a later
    // refresh will not send it either.
    EXPECT_EQ(report.ReturnRows(), 0);
    EXPECT_EQ(report.Title(), "P&L");
}

TEST(ReportRefresh, AnyOther3151DropsTheBasisAndASecondOneIsRaised) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    // No account is given, and the basis is Accrual, so there is a basis for the retry to drop.
    SetUpJournal(report, "");
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs", "", 3151, "The basis is not allowed"));
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs", "", 3151, "Still not allowed"));
    // The error carries the message of the second answer. There is one retry, so a second 3151
    // ends the refresh.
    ExpectRaises([&] { report.Refresh(); }, 3151, "Quadrel:Reports", "Still not allowed");
    ASSERT_EQ(qb.Requests().size(), 2u);
    EXPECT_NE(qb.Requests()[0].find("ReportBasis"), std::string::npos);
    EXPECT_EQ(qb.Requests()[1].find("ReportBasis"), std::string::npos);
    // The basis stays dropped although the refresh failed.
    EXPECT_EQ(report.Basis(), "");

    // Another status is raised from its first answer; no second one is queued for a retry.
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs", "", 3200, "Refused"));
    ExpectRaises([&] { report.Refresh(); }, 3200, "Quadrel:Reports", "Refused");
}

TEST(ReportRefresh, TheBasisOfAnAnswerIsAskedForAgainOnlyWhereTheRequestTakesOne) {
    ScriptedQuickBooks qb(13.0);
    const std::string answered = "<ReportRet><ReportBasis>Cash</ReportBasis></ReportRet>";
    Report aging;
    aging.SetBaseReport(qbRptARAgingSummary);  // an aging report takes no basis
    // One answer for each of the two refreshes; both report a basis.
    qb.Answer(ReportAnswer("AgingReportQueryRs", answered));
    qb.Answer(ReportAnswer("AgingReportQueryRs", answered));
    ASSERT_EQ(aging.Refresh(), 0);
    // The basis read from the answer shows on the report even though this family cannot be asked
    // for one.
    EXPECT_EQ(aging.Basis(), "Cash");
    ASSERT_EQ(aging.Refresh(), 0);
    // The second refresh goes through and sends no basis, so one that came from an answer is
    // passed over silently.
    EXPECT_EQ(qb.Requests().back().find("ReportBasis"), std::string::npos);
    // The value is the same as the one read back, so the report must remember where its basis came
    // from to refuse this one.
    aging.SetBasis("Cash");  // the caller's own is refused
    ExpectOptionRefused(aging, "Basis", "AgingReportQueryRq");

    // The counterpart: a general summary takes a basis, so the one from the first answer goes out
    // with the second request.
    Report summary;
    summary.SetBaseReport(qbRptProfitAndLossStandard);
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs", answered));
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs", answered));
    ASSERT_EQ(summary.Refresh(), 0);
    ASSERT_EQ(summary.Refresh(), 0);
    EXPECT_NE(qb.Requests().back().find("<ReportBasis>Cash</ReportBasis>"), std::string::npos);
}

TEST(ReportRefresh, DisplayReportReadsNothingBack) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    report.SetDisplayReport(true);
    // A status that would normally cause a retry or an error, to show that not even the status is
    // looked at.
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs", "", 3151, "ignored"));
    EXPECT_EQ(report.Refresh(), 0);
    EXPECT_EQ(qb.Requests().size(), 1u);
    // Written as 1, unlike IncludeSubcolumns, which is written as true.
    EXPECT_NE(qb.Requests()[0].find("<DisplayReport>1</DisplayReport>"), std::string::npos);
    EXPECT_EQ(report.ReportRows()->Count(), 0);
}

// A title-pass report: its column, then the rows given.
std::string TitleReport(std::string_view rows) {
    // NumRows says 4 and NumColumns 2, while the test sends five rows and three ColDesc elements,
    // so MaxRows and MaxColumns can be seen to come from these elements and not from counting.
    return "<ReportRet><ReportTitle>Profit &amp; Loss</ReportTitle><ReportSubtitle>2024</ReportSubtitle>"
           "<ReportBasis>Accrual</ReportBasis><NumRows>4</NumRows><NumColumns>2</NumColumns>"
           "<NumColTitleRows>2</NumColTitleRows>"
           "<ColDesc colID=\"1\" dataType=\"STRTYPE\"><ColTitle titleRow=\"1\" value=\"\"/><ColType>Label</ColType>"
           "</ColDesc>"
           "<ColDesc colID=\"2\" dataType=\"QUANTYPE\"><ColTitle titleRow=\"1\" value=\"Jan - Dec\"/>"
           "<ColTitle titleRow=\"2\" value=\"TOTAL\"/><ColType>Amount</ColType></ColDesc>"
           "<ColDesc colID=\"3\" dataType=\"DATETYPE\"><ColType>Unsupported Column</ColType></ColDesc>"
           "<ReportData>" +
           std::string(rows) + "</ReportData></ReportRet>";
}

TEST(ReportRefresh, TheAnswerGivesHeadersRowsCellsAndTitleIndentation) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptProfitAndLossStandard);
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs",
                           TitleReport("<TextRow rowNumber=\"1\" value=\"Income\"/>"
                                       "<DataRow rowNumber=\"2\"><RowData rowType=\"account\" value=\"Sales\"/>"
                                       "<ColData colID=\"1\" value=\"Sales\"/><ColData colID=\"2\" value=\"950.00\"/></DataRow>"
                                       "<DataRow rowNumber=\"3\"><ColData colID=\"1\" value=\"Service\"/></DataRow>"
                                       "<SubtotalRow rowNumber=\"4\"><ColData colID=\"1\" value=\"Total Income\"/>"
                                       "</SubtotalRow><OddRow rowNumber=\"5\"/>")));
    ASSERT_EQ(report.Refresh(), 0);
    EXPECT_EQ(report.Title(), "Profit & Loss");
    EXPECT_EQ(report.Subtitle(), "2024");
    EXPECT_EQ(report.MaxRows(), 4);
    EXPECT_EQ(report.MaxColumns(), 2);
    EXPECT_EQ(report.ColumnTitleRows(), 2);

    const auto headers = report.ColumnHeaders();
    ASSERT_EQ(headers->Count(), 3);
    // Columns read from an answer do not count as set by the caller, so they are not listed in the
    // next request.
    EXPECT_FALSE(headers->UserSet());
    EXPECT_EQ(headers->Item(1)->DataType(), 8);
    EXPECT_EQ(headers->Item(1)->Field(), qbFldLabel);
    EXPECT_EQ(headers->Item(2)->DataType(), 6);
    // The first ColTitle sizes the lines to one and fills in "Jan - Dec"; the second grows them to
    // two and fills in "TOTAL", which is also what Title keeps.
    EXPECT_EQ(headers->Item(2)->TitleLines(), 2);
    EXPECT_EQ(headers->Item(2)->TitleText(1), "Jan - Dec");
    EXPECT_EQ(headers->Item(2)->Title(), "TOTAL");
    EXPECT_EQ(headers->Item(2)->TitleRow(), 0);
    EXPECT_EQ(headers->Item(2)->Field(), qbFldAmount);
    EXPECT_EQ(headers->Item(3)->DataType(), 7);
    // A ColType starting with "Unsupported" is not looked up and gives 0, while the data type is
    // still read from DATETYPE.
    EXPECT_EQ(headers->Item(3)->Field(), 0);

    const auto rows = report.ReportRows();
    // OddRow is kept as a row although its element name is unknown.
    ASSERT_EQ(rows->Count(), 5);
    // "Income" opens a section at level 0, the two data rows stand inside it at level 1 with their
    // own names added to the path, and "Total Income" closes it at level 0 under the section's
    // path. The unknown row gets neither level nor path.
    const struct {
        std::int32_t type;
        std::int16_t level;
        std::string_view full_name;
    } expected[] = {
        {1, 0, "INCOME"}, {2, 1, "INCOME:SALES"}, {2, 1, "INCOME:SERVICE"}, {4, 0, "INCOME"}, {0, 0, ""},
    };
    // Rows count from 1 and the expected array from 0, hence the index less one.
    for (long i = 1; i <= rows->Count(); ++i) {
        const auto& row = rows->Item(i);
        EXPECT_EQ(row->RowType(), expected[i - 1].type) << i;
        EXPECT_EQ(row->IndentLevel(), expected[i - 1].level) << i;
        EXPECT_EQ(row->FullName(), expected[i - 1].full_name) << i;
        EXPECT_EQ(row->CollectionIndex(), i);
    }
    EXPECT_EQ(rows->Item(1)->Text(), "Income");
    EXPECT_EQ(rows->Item(2)->RowDataValue(), "Sales");
    EXPECT_EQ(rows->Item(2)->Columns()->Item(2)->Text(), "950.00");
    EXPECT_EQ(rows->Item(2)->Columns()->Item(2)->ID(), 2);
}

TEST(ReportRefresh, RowDataReportsIndentByTheNamePath) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    // The data row's value "Parent:Child" names the two text rows above it, and that path is what
    // nests them.
    qb.Answer(ReportAnswer(
        "GeneralDetailReportQueryRs",
        "<ReportRet><ReportData><TextRow rowNumber=\"1\" value=\"Parent\"/><TextRow rowNumber=\"2\" value=\"Child\"/>"
        "<DataRow rowNumber=\"3\"><RowData rowType=\"name\" value=\"Parent:Child\"/></DataRow>"
        "<TotalRow rowNumber=\"4\"/><TextRow rowNumber=\"5\" value=\"Orphan\"/></ReportData></ReportRet>"));
    report.Refresh();
    const auto rows = report.ReportRows();
    ASSERT_EQ(rows->Count(), 5);
    EXPECT_EQ(rows->Item(1)->IndentLevel(), 0);
    EXPECT_EQ(rows->Item(2)->IndentLevel(), 1);
    // Two names in the path put the data row at level 2, beneath "Parent" at 0 and "Child" at 1.
    EXPECT_EQ(rows->Item(3)->IndentLevel(), 2);
    EXPECT_EQ(rows->Item(4)->IndentLevel(), 0);  // after the last data row
    // No data row follows to name "Orphan" in its path, so it starts no nesting.
    EXPECT_EQ(rows->Item(5)->IndentLevel(), 0);
}

TEST(ReportRefresh, ThirtyTwoNestedTotalsEndThePassNotTheRefresh) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptProfitAndLossStandard);
    std::string rows;
    // Each total has a name of its own and no heading to match, so no section closes and the depth
    // grows by one with each row.
    for (int i = 1; i <= 32; ++i) {
        rows += "<TotalRow rowNumber=\"" + std::to_string(i) + "\"><ColData colID=\"1\" value=\"Total S" +
                std::to_string(i) + "\"/></TotalRow>";
    }
    qb.Answer(ReportAnswer("GeneralSummaryReportQueryRs", "<ReportRet><ReportData>" + rows + "</ReportData></ReportRet>"));
    // The pass that gives up leaves the refresh successful, and the rows remain readable.
    EXPECT_EQ(report.Refresh(), 0);
    const auto result = report.ReportRows();
    ASSERT_EQ(result->Count(), 32);
    EXPECT_EQ(result->Item(32)->IndentLevel(), 0);
    // The walk goes from the last row to the first: row 32 is at level 0, row 31 at 1, and so row
    // 2 at 32 - 2 = 30.
    EXPECT_EQ(result->Item(2)->IndentLevel(), 30);
    EXPECT_EQ(result->Item(1)->IndentLevel(), 0);  // the push that failed
    EXPECT_EQ(result->Item(2)->FullName(), "");      // the second walk never ran
}

TEST(ReportRefresh, RowsAndCellsAnswerByName) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs",
                           "<ReportRet><ReportData><TextRow rowNumber=\"1\" value=\"Heading\"/>"
                           "<DataRow rowNumber=\"2\"><ColData colID=\"3\" value=\"2024-01-15\"/></DataRow>"
                           "</ReportData></ReportRet>"));
    report.Refresh();
    // The reference is held by the report's rows, so it is good until they are cleared or
    // refreshed.
    yxDispatch& heading = *report.ReportRows()->Item(1);
    // std::get throws if the variant holds another type, so these lines also fix that whole
    // numbers come back as 64-bit integers.
    EXPECT_EQ(std::get<std::int64_t>(heading.Get("RowType")), 1);
    EXPECT_EQ(std::get<std::string>(heading.Get("Text")), "Heading");
    yxDispatch& data = *report.ReportRows()->Item(2);
    const auto cells = std::get<std::shared_ptr<yxDispatch>>(data.Get("Columns"));
    EXPECT_EQ(std::get<std::int64_t>(cells->Get("Count")), 1);
    // Item takes the position, not the column id: the row's single cell is at 1 although its colID
    // is 3.
    const auto cell = std::get<std::shared_ptr<yxDispatch>>(cells->Get("Item", 1));
    EXPECT_EQ(std::get<std::int64_t>(cell->Get("ID")), 3);
    EXPECT_EQ(std::get<std::string>(cell->Get("Text")), "2024-01-15");
    ExpectRaises([&] { cell->Get("Colour"); }, kMemberNotSupported);
}

TEST(ReportRefresh, AColumnOfATypeTheLibraryDoesNotKnowReadsAsTextAndAnUnknownBasisFails) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs",
                           "<ReportRet><ColDesc colID=\"1\" dataType=\"STRTYPE\"><ColType>Colour</ColType></ColDesc>"
                           "<ColDesc colID=\"2\" dataType=\"STRTYPE\"><ColType>NameAccountNumber</ColType></ColDesc>"
                           "<ReportData><DataRow rowNumber=\"1\"><ColData colID=\"1\" value=\"Teal\"/>"
                           "<ColData colID=\"2\" value=\"AC-7\"/></DataRow></ReportData></ReportRet>"));
    ASSERT_EQ(report.Refresh(), 0);
    ASSERT_EQ(report.ColumnHeaders()->Count(), 2);
    // "Colour" is not in the field catalogue, so the column is kept with field 0 and its cells are
    // read as usual.
    EXPECT_EQ(report.ColumnHeaders()->Item(1)->Field(), 0);
    EXPECT_EQ(report.ColumnHeaders()->Item(1)->DataType(), 8);
    // Turning the code back into its tag shows that the type was found in the catalogue, without
    // naming the code here.
    EXPECT_EQ(EnumCodeToXmlTag(report.ColumnHeaders()->Item(2)->Field(), yweReportField), "NameAccountNumber");
    EXPECT_EQ(report.ReportRows()->Item(1)->Columns()->Item(1)->Text(), "Teal");
    // The refresh fails on a basis it does not know, with the same error number as setting a wrong
    // one by hand.
    qb.Answer(ReportAnswer("GeneralDetailReportQueryRs", "<ReportRet><ReportBasis>Barter</ReportBasis></ReportRet>"));
    ExpectRaises([&] { report.Refresh(); }, 0x80040A2A);
}

// --- filters ---------------------------------------------------------------------------

TEST(ReportFilters, ATypeFilterSendsOnlyTheType) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    auto accounts = report.Filters()->AccountFilter();
    accounts->SetTypeFilter(26);
    // This name must not appear in the text: once a type is set, the filter writes the type alone.
    accounts->FullNames()->Add("Sales");
    // 11 is written as Assembly and, in the entity filter, 3 as OtherName; each filter has its own
    // catalogue.
    report.Filters()->ItemFilter()->SetTypeFilter(11);
    report.Filters()->EntityFilter()->SetTypeFilter(3);
    // The filters come out as account, entity, item, although the item filter was set before the
    // entity filter.
    EXPECT_EQ(report.SaveToXml(),
              "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
              "<ReportAccountFilter><AccountTypeFilter>NonPosting</AccountTypeFilter></ReportAccountFilter>"
              "<ReportEntityFilter><EntityTypeFilter>OtherName</EntityTypeFilter></ReportEntityFilter>"
              "<ReportItemFilter><ItemTypeFilter>Assembly</ItemTypeFilter></ReportItemFilter>"
              "</GeneralDetailReportQueryRq>");
    report.Filters()->ItemFilter()->SetTypeFilter(6);  // groups: the item filter has no name for them
    ExpectRaises([&] { report.SaveToXml(); }, 0x800403EF);
}

TEST(ReportFilters, AFilterTakesNamesOrIdsAndWithChildrenOneEntry) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    report.SetBaseReport(qbRptJournal);
    auto entities = report.Filters()->EntityFilter();
    entities->FullNames()->Add("Abercrombie & Kent");
    // Letters outside ASCII are sent as decimal character references: ø as 248, Ø as 216 and å as
    // 229.
    entities->FullNames()->Add("Bjørn Ødegård");
    EXPECT_NE(report.SaveToXml().find("<ReportEntityFilter><FullName>Abercrombie &amp; Kent</FullName>"
                                      "<FullName>Bj&#248;rn &#216;deg&#229;rd</FullName></ReportEntityFilter>"),
              std::string::npos);
    // QuickBooks refuses a filter of names and ids both: nothing is written.
    entities->ListIds()->Add("80000001-1");
    ExpectRaises([&] { report.SaveToXml(); }, 0x800403EB);

    // Two names and an id are still present, which was the previous error, but the check for a
    // single entry now answers first, with its own number.
    entities->SetWithChildren(true);
    ExpectRaises([&] { report.SaveToXml(); }, 0x80040640, "Quadrel", "If WithChildren is specified only one name is allowed");
    // This leaves one id, which satisfies the single entry rule and is written under the element
    // for ids with children.
    entities->FullNames()->Clear();
    EXPECT_NE(report.SaveToXml().find("<ReportEntityFilter><ListIDWithChildren>80000001-1</ListIDWithChildren>"
                                      "</ReportEntityFilter>"),
              std::string::npos);
    entities->ListIds()->Clear();
    entities->FullNames()->Add("Abercrombie & Kent");
    EXPECT_NE(report.SaveToXml().find("<ReportEntityFilter><FullNameWithChildren>Abercrombie &amp; Kent"
                                      "</FullNameWithChildren></ReportEntityFilter>"),
              std::string::npos);

    // The same type is added twice, and both are sent: duplicates are not merged.
    report.Filters()->TxnTypes()->Add(13);
    report.Filters()->TxnTypes()->Add(13);
    report.Filters()->ClassFilter()->SetWithChildren(true);  // no names: nothing
    EXPECT_NE(report.SaveToXml().find("<ReportTxnTypeFilter><TxnTypeFilter>Invoice</TxnTypeFilter>"
                                      "<TxnTypeFilter>Invoice</TxnTypeFilter></ReportTxnTypeFilter>"),
              std::string::npos);
    EXPECT_EQ(report.SaveToXml().find("ReportClassFilter"), std::string::npos);
    // Clears the names, the transaction types and the WithChildren flags together, after which no
    // filter element of any kind is left in the text.
    report.Filters()->Clear();
    EXPECT_EQ(report.SaveToXml().find("Filter"), std::string::npos);
}

TEST(ReportFilters, ASavedRequestReadsBackWhole) {
    ScriptedQuickBooks qb(13.0);
    Report report;
    SetUpJournal(report, "Sales:Consulting Income");
    // The columns, dates and basis of the journal stay when the base changes, and a custom detail
    // report takes them too.
    report.SetBaseReport(qbRptCustomDetail);
    // Allowed because the account filter holds exactly one name.
    report.Filters()->AccountFilter()->SetWithChildren(true);
    report.Filters()->EntityFilter()->ListIds()->Add("80000001-1");
    report.Filters()->ItemFilter()->SetTypeFilter(1);
    report.Filters()->ClassFilter()->FullNames()->Add("Region:South");
    report.Filters()->TxnTypes()->Add(6);
    report.SetSummarizeRowsBy(1);
    report.SetInUseAccountsOnly(true);
    report.SetBalanceAsOfReportEndDate(true);
    report.SetPostingStatusFilter(2);
    const std::string saved = report.SaveToXml();

    Report loaded;
    loaded.Filters()->ClassFilter()->FullNames()->Add("Stale");  // a load replaces the filters
    loaded.LoadFromXml(saved);
    EXPECT_EQ(loaded.BaseReport(), qbRptCustomDetail);
    EXPECT_EQ(loaded.DateMacro(), qbRptDateCustom);
    // The columns listed in the text count as set by the caller, so the loaded report writes them
    // again instead of the defaults.
    EXPECT_TRUE(loaded.ColumnHeaders()->UserSet());
    EXPECT_EQ(loaded.Basis(), "Accrual");
    // Equal texts cover the settings not checked one by one above, and also show that "Stale" is
    // gone, since it would have been written in the class filter.
    EXPECT_EQ(loaded.SaveToXml(), saved);

    // A custom summary with its row choice.
    Report summary;
    summary.SetBaseReport(qbRptCustomSummary);
    summary.SetReturnRows(2);
    // A macro is saved by name, so this covers reading one back, where the report above went
    // through custom dates.
    summary.SetDateMacro(qbRptDateThisQuarter);
    const std::string summary_text = summary.SaveToXml();
    Report summary_loaded;
    summary_loaded.LoadFromXml(summary_text);
    EXPECT_EQ(summary_loaded.ReturnRows(), 2);
    EXPECT_EQ(summary_loaded.SaveToXml(), summary_text);

    // Text that opens with a declaration restores nothing.
    Report declared;
    declared.LoadFromXml("<?xml version=\"1.0\"?>" + saved);
    // The load raises nothing and leaves the new report without a base report.
    EXPECT_EQ(declared.BaseReport(), 0);
    // An element that is never closed is not well-formed XML, and here the load does raise.
    ExpectRaises([&] { declared.LoadFromXml("<GeneralDetailReportQueryRq>"); }, 0x800403EB);
}

}  // namespace
}  // namespace quadrel
