// The report request: the period macros, the request text each report
// family takes, and reading a saved request back.
//
// A report family (the descriptor's ReportType) names the request element
// ("GeneralDetail" gives GeneralDetailReportQueryRq) and decides which of
// the report's options the request carries. The families take the options
// in one order; the table below says which of them each family takes, as
// QuickBooks defines the family's request (a custom summary report takes the
// summary options, a time report no basis), so a request never carries an
// element its family does not have.
#include <array>
#include <string>

#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/ReportDescriptor.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/Report.h"
#include "platform/clock/Clock.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

// --- period macros ---------------------------------------------------------------------

// Where a macro's first day comes from. Offsets count days (Now), weeks
// (WeekOf), months (MonthStart), quarters or years.
enum class PeriodStart {
    Now,              // now plus `offset` days, time kept
    WeekOf,           // the Sunday of the week `offset` weeks from now, time kept
    MonthStart,       // the 1st of the month `offset` months from now, midnight
    PreviousMonth,    // the 1st of the month before, time kept
    QuarterStart,     // the 1st of the calendar quarter `offset` quarters from now
    YearStart,        // 1 January of the year `offset` years from now
};

// Where its last day comes from.
enum class PeriodEnd {
    Now,                   // now
    NowPlusDays,           // now plus `amount` days
    StartPlusDays,         // the first day plus `amount` days
    StartPlusMonthsLess1,  // `amount` months after the first day, less one day
    YearEnd,               // 31 December of the year `amount` years from now
    BeforeThisMonth,       // now less its day of the month (the last day before)
};

struct PeriodRule {
    std::int32_t macro;
    PeriodStart start;
    int offset;
    PeriodEnd end;
    int amount;
};

constexpr PeriodRule kPeriodRules[] = {
    {2, PeriodStart::Now, 0, PeriodEnd::Now, 0},                             // Today
    {3, PeriodStart::WeekOf, 0, PeriodEnd::StartPlusDays, 6},                // ThisWeek
    {4, PeriodStart::WeekOf, 0, PeriodEnd::Now, 0},                          // ThisWeekToDate
    {5, PeriodStart::MonthStart, 0, PeriodEnd::StartPlusMonthsLess1, 1},     // ThisMonth
    {6, PeriodStart::MonthStart, 0, PeriodEnd::Now, 0},                      // ThisMonthToDate
    {7, PeriodStart::QuarterStart, 0, PeriodEnd::StartPlusMonthsLess1, 3},   // ThisQuarter
    {8, PeriodStart::QuarterStart, 0, PeriodEnd::Now, 0},                    // ThisQuarterToDate
    {9, PeriodStart::YearStart, 0, PeriodEnd::YearEnd, 0},                   // ThisYear
    {10, PeriodStart::YearStart, 0, PeriodEnd::Now, 0},                      // ThisYearToDate
    {11, PeriodStart::Now, -1, PeriodEnd::NowPlusDays, -1},                  // Yesterday
    {12, PeriodStart::WeekOf, -1, PeriodEnd::StartPlusDays, 6},              // LastWeek
    {13, PeriodStart::WeekOf, -1, PeriodEnd::Now, 0},                        // LastWeekToDate
    {14, PeriodStart::PreviousMonth, 0, PeriodEnd::BeforeThisMonth, 0},      // LastMonth
    {15, PeriodStart::PreviousMonth, 0, PeriodEnd::Now, 0},                  // LastMonthToDate
    {16, PeriodStart::QuarterStart, -1, PeriodEnd::StartPlusMonthsLess1, 3}, // LastQuarter
    {17, PeriodStart::QuarterStart, -1, PeriodEnd::Now, 0},                  // LastQuarterToDate
    {18, PeriodStart::YearStart, -1, PeriodEnd::YearEnd, -1},                // LastYear
    {19, PeriodStart::YearStart, -1, PeriodEnd::Now, 0},                     // LastYearToDate
    {20, PeriodStart::WeekOf, 1, PeriodEnd::StartPlusDays, 6},               // NextWeek
    {21, PeriodStart::Now, 1, PeriodEnd::StartPlusDays, 28},                 // NextFourWeeks
    {22, PeriodStart::MonthStart, 1, PeriodEnd::StartPlusMonthsLess1, 1},    // NextMonth
    {23, PeriodStart::QuarterStart, 1, PeriodEnd::StartPlusMonthsLess1, 3},  // NextQuarter
    {24, PeriodStart::YearStart, 1, PeriodEnd::YearEnd, 1},                  // NextYear
};

OleDate Now() {
    const platform::CivilTime t = platform::LocalNow();
    return OleDate::FromParts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// 1 for Sunday ... 7 for Saturday.
int Weekday(const CivilDateTime& c) {
    const std::int64_t days = DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    // 30 December 1899, day 0, was a Saturday.
    return static_cast<int>(((days % 7) + 13) % 7) + 1;
}

OleDate FirstDay(const PeriodRule& rule, OleDate now) {
    const CivilDateTime c = now.ToCivil();
    switch (rule.start) {
        case PeriodStart::Now:
            return now.PlusDays(rule.offset);
        case PeriodStart::WeekOf: {
            const OleDate day = now.PlusDays(7 * rule.offset);
            return day.PlusDays(1 - Weekday(day.ToCivil()));
        }
        case PeriodStart::MonthStart:
            return OleDate::FromParts(c.year, c.month + rule.offset, 1);
        case PeriodStart::PreviousMonth:
            return now.PlusDays(1 - c.day).PlusMonths(-1);
        case PeriodStart::QuarterStart:
            return OleDate::FromParts(c.year, (c.month - 1) / 3 * 3 + 3 * rule.offset + 1, 1);
        case PeriodStart::YearStart:
            return OleDate::FromParts(c.year + rule.offset, 1, 1);
    }
    return now;
}

OleDate LastDay(const PeriodRule& rule, OleDate now, OleDate first) {
    const CivilDateTime c = now.ToCivil();
    switch (rule.end) {
        case PeriodEnd::Now:
            return now;
        case PeriodEnd::NowPlusDays:
            return now.PlusDays(rule.amount);
        case PeriodEnd::StartPlusDays:
            return first.PlusDays(rule.amount);
        case PeriodEnd::StartPlusMonthsLess1:
            return first.PlusMonths(rule.amount).PlusDays(-1);
        case PeriodEnd::YearEnd:
            return OleDate::FromParts(c.year + rule.amount, 12, 31);
        case PeriodEnd::BeforeThisMonth:
            return now.PlusDays(-c.day);
    }
    return now;
}

// --- report families -------------------------------------------------------------------

// The parts of a report request after its period, in the order they are
// written.
enum RequestPart : std::uint32_t {
    kAccountFilter = 1u << 0,
    kEntityFilter = 1u << 1,
    kItemFilter = 1u << 2,
    kClassFilter = 1u << 3,
    kTxnTypeFilter = 1u << 4,
    kDetailLevel = 1u << 5,
    kPostingStatus = 1u << 6,
    kSummarizeColumns = 1u << 7,
    kSummarizeRows = 1u << 8,
    kColumns = 1u << 9,
    kIncludeAccounts = 1u << 10,
    kOpenBalanceAsOf = 1u << 11,
    kSubcolumns = 1u << 12,
    kCalendar = 1u << 13,
    kReturnRows = 1u << 14,
    kReturnColumns = 1u << 15,
    kBasis = 1u << 16,
};

constexpr std::uint32_t kListFilters = kAccountFilter | kEntityFilter | kItemFilter | kClassFilter;
constexpr std::uint32_t kAllFilters = kListFilters | kTxnTypeFilter;
constexpr std::uint32_t kDetailOptions = kPostingStatus | kSummarizeRows | kColumns | kIncludeAccounts | kOpenBalanceAsOf;
constexpr std::uint32_t kSummaryTail = kSubcolumns | kCalendar | kReturnRows | kReturnColumns;

struct ReportFamily {
    std::int32_t report_type;
    std::uint32_t parts;
    std::int32_t default_summarize_columns;  // stored when the property is 0
    std::int32_t default_summarize_rows;
    bool default_columns;                    // the twelve transaction columns when none were chosen
};

constexpr std::int32_t kTotalOnly = 23;
constexpr std::int32_t kIncomeStatement = 10;

constexpr ReportFamily kReportFamilies[] = {
    {ReportTypeAging, kAllFilters | kDetailLevel | kPostingStatus | kColumns | kIncludeAccounts, 0, 0, false},
    {ReportTypeBudget, 0, 0, 0, false},  // FiscalYear and the budget options only
    {ReportTypeCustomSummary,
     kAllFilters | kDetailLevel | kPostingStatus | kSummarizeColumns | kSummarizeRows | kSummaryTail | kBasis,
     kTotalOnly, kIncomeStatement, false},
    {ReportTypeCustomDetail, kAllFilters | kDetailLevel | kDetailOptions | kBasis, 0, kTotalOnly, true},
    {ReportTypeGeneralSummary, kAllFilters | kDetailLevel | kSummarizeColumns | kSummaryTail | kBasis, 0, 0, false},
    {ReportTypeGeneralDetail, kAllFilters | kDetailLevel | kDetailOptions | kBasis, 0, 0, false},
    {ReportTypeJob, kAllFilters | kDetailLevel | kSummarizeColumns | kSubcolumns, 0, 0, false},
    {ReportTypeTime, kEntityFilter | kItemFilter | kClassFilter | kSummarizeColumns | kSummaryTail, 0, 0, false},
    {ReportTypePayrollDetail, kListFilters | kDetailLevel | kDetailOptions, 0, 0, false},
    {ReportTypePayrollSummary, kListFilters | kDetailLevel | kSummarizeColumns | kSummaryTail, 0, 0, false},
};

// The columns of a custom detail report that names none: type, date,
// number, name, memo, account, class, cleared status, split account, debit,
// credit, open balance.
constexpr std::array<std::int32_t, 12> kDefaultDetailColumns = {58, 16, 57, 27, 24, 1, 12, 62, 51, 17, 14, 28};

constexpr std::int32_t kBlankColumn = 11;
constexpr std::int16_t kDefaultFiscalYear = 2003;

const ReportFamily& FamilyOf(std::int32_t report_type) {
    for (const ReportFamily& family : kReportFamilies) {
        if (family.report_type == report_type) return family;
    }
    RaiseLibraryError("Report", "Unknown report type " + std::to_string(report_type));
}

// The session's qbXML version reaches `tenths` tenths (21 is 2.1).
bool SessionAtLeast(int tenths) {
    return Session().SessionVersion >= Amount::FromUnits(std::int64_t{tenths} * (Amount::kScale / 10));
}

// ReturnRows and ReturnColumns: 1 active only, 2 non-zero, 3 all; other
// values are not sent.
void WriteRowColReturn(xmlBldr& builder, std::string_view tag, std::int32_t value) {
    if (value >= 1 && value <= 3) builder.CreateElement(tag, EnumCodeToXmlTag(value, yweReportRowColReturn));
}

}  // namespace

// --- the period ------------------------------------------------------------------------

void Report::SetDateMacro(std::int32_t macro) {
    date_macro_ = macro;
    for (const PeriodRule& rule : kPeriodRules) {
        if (rule.macro != macro) continue;
        const OleDate now = Now();
        start_date_ = FirstDay(rule, now);
        end_date_ = LastDay(rule, now, start_date_);
        return;
    }
}

void Report::SetBasis(std::string_view basis) {
    if (basis.empty() || basis == "None") {
        basis_.clear();
    } else if (platform::EqualsNoCase(basis, "CASH")) {
        basis_ = "Cash";
    } else if (platform::EqualsNoCase(basis, "ACCRUAL")) {
        basis_ = "Accrual";
    } else {
        Raise(ErrorId::InvalidReportBasis);
    }
}

void Report::SetDetailLevelFilter(std::int32_t value) {
    RequireQbxmlVersion(3);
    detail_level_filter_ = value;
}

void Report::SetPostingStatusFilter(std::int32_t value) {
    RequireQbxmlVersion(3);
    posting_status_filter_ = value;
}

// --- the request text --------------------------------------------------------------------

std::string Report::SaveToXml() {
    max_rows_ = 0;
    max_columns_ = 0;
    column_title_rows_ = 0;
    ReportRows()->Clear();
    if (base_report_ == 0) Raise(ErrorId::InvalidBaseReport);

    const EnumValuePtr& value = CatalogueEnum(yweReport).Item(static_cast<long>(base_report_));
    const auto& descriptor = static_cast<const rptDescriptor&>(*value);
    const ReportFamily& family = FamilyOf(descriptor.ReportType());
    const std::string word(ReportRequestFamily(family.report_type));
    const std::string request = word + "ReportQueryRq";

    xmlBldr builder;
    builder.OpenAggregateOnly(request);
    builder.CreateElement(word + "ReportType", descriptor.ReportTypeXml());
    if (display_report_) builder.CreateElement("DisplayReport", "1");

    if (family.report_type == ReportTypeBudget) {
        builder.CreateElement("FiscalYear",
                              std::to_string(budget_fiscal_year_ == 0 ? kDefaultFiscalYear : budget_fiscal_year_));
        if (budget_criterion_ != 0) {
            builder.CreateElement("BudgetCriterion", EnumCodeToXmlTag(budget_criterion_, yweReportBudgetCriterion));
        }
        if (budget_columns_by_ != 0) {
            builder.CreateElement("SummarizeBudgetColumnsBy",
                                  EnumCodeToXmlTag(budget_columns_by_, yweReportBudgetSumColsByEnum));
        }
        if (budget_rows_by_ != 0) {
            builder.CreateElement("SummarizeBudgetRowsBy",
                                  EnumCodeToXmlTag(budget_rows_by_, yweReportBudgetSumRowsByEnum));
        }
        builder.EndAggregate(request);
        return builder.GetXML();
    }

    const auto takes = [&family](RequestPart part) { return (family.parts & part) != 0; };

    if (!descriptor.NoDateAllowed()) {
        if (date_macro_ == qbRptDateCustom) {
            builder.OpenAggregateOnly("ReportPeriod");
            builder.CreateElement("FromReportDate", FormatQbDate(start_date_));
            builder.CreateElement("ToReportDate", FormatQbDate(end_date_));
            builder.EndAggregate("ReportPeriod");
        } else if (date_macro_ > 0) {
            builder.CreateElement("ReportDateMacro", EnumCodeToXmlTag(date_macro_, yweReportDateMacro));
        }
    }

    const std::shared_ptr<rptFilters> filters = Filters();
    if (takes(kAccountFilter)) filters->AccountFilter()->Write(builder);
    if (takes(kEntityFilter)) filters->EntityFilter()->Write(builder);
    if (takes(kItemFilter)) filters->ItemFilter()->Write(builder);
    if (takes(kClassFilter)) filters->ClassFilter()->Write(builder);
    if (takes(kTxnTypeFilter)) filters->TxnTypes()->Write(builder);

    const bool version3 = SessionAtLeast(30);
    if (takes(kDetailLevel) && version3 && detail_level_filter_ != 0) {
        builder.CreateElement("ReportDetailLevelFilter",
                              EnumCodeToXmlTag(detail_level_filter_, yweReportDetailLevelFilterEnum));
    }
    if (takes(kPostingStatus) && version3 && posting_status_filter_ != 0) {
        builder.CreateElement("ReportPostingStatusFilter",
                              EnumCodeToXmlTag(posting_status_filter_, yweReportPostingStatusFilter));
    }

    if (summarize_columns_by_ == 0) summarize_columns_by_ = family.default_summarize_columns;
    if (takes(kSummarizeColumns) && summarize_columns_by_ != 0) {
        builder.CreateElement("SummarizeColumnsBy", EnumCodeToXmlTag(summarize_columns_by_, yweReportColSortFields));
    }
    if (summarize_rows_by_ == 0) summarize_rows_by_ = family.default_summarize_rows;
    if (takes(kSummarizeRows) && summarize_rows_by_ != 0) {
        builder.CreateElement("SummarizeRowsBy", EnumCodeToXmlTag(summarize_rows_by_, yweReportColSortFields));
    }

    if (takes(kColumns)) {
        const std::shared_ptr<rptColumnHeaders> headers = ColumnHeaders();
        if (!headers->UserSet() && family.default_columns) {
            for (std::int32_t field : kDefaultDetailColumns) headers->Add(field);
        }
        if (headers->UserSet()) {
            for (const auto& header : *headers) {
                if (header->Field() == kBlankColumn) continue;
                builder.CreateElement("IncludeColumn", EnumCodeToXmlTag(header->Field(), yweReportField));
            }
        }
    }
    if (takes(kIncludeAccounts) && in_use_accounts_only_) builder.CreateElement("IncludeAccounts", "InUse");
    if (takes(kOpenBalanceAsOf) && balance_as_of_end_date_) {
        builder.CreateElement("ReportOpenBalanceAsOf", "ReportEndDate");
    }

    if (takes(kSubcolumns) && include_sub_columns_) builder.CreateElement("IncludeSubcolumns", "true");
    if (takes(kCalendar) && report_calendar_ != 0) {
        builder.CreateElement("ReportCalendar", EnumCodeToXmlTag(report_calendar_, yweReportCalendar));
    }
    if (takes(kReturnRows)) WriteRowColReturn(builder, "ReturnRows", return_rows_);
    if (takes(kReturnColumns)) WriteRowColReturn(builder, "ReturnColumns", return_columns_);

    if (takes(kBasis) && SessionAtLeast(21) && !basis_.empty()) builder.CreateElement("ReportBasis", basis_);

    builder.EndAggregate(request);
    return builder.GetXML();
}

// --- reading a saved request back --------------------------------------------------------

void Report::LoadFromXml(std::string_view xml) {
    platform::XmlDocument document;
    if (!document.LoadXml(xml)) {
        RaiseLibraryError("Report", "The report request could not be read. " + document.LoadFailure().Describe());
    }
    Filters()->Clear();
    const platform::XmlNode first = document.Child(0);
    if (first.HasChildren()) FromDomString(first);
}

void Report::FromDomString(platform::XmlNode request) {
    if (!request.HasChildren()) return;
    ColumnHeaders()->Clear();
    const std::shared_ptr<rptFilters> filters = Filters();
    for (platform::XmlNode child : request.ChildNodes()) {
        const std::string_view name = child.BaseName();
        const std::string text = child.Text();
        bool report_type = false;
        for (std::int32_t type = ReportTypeAging; type <= ReportTypePayrollSummary; ++type) {
            const std::string_view word = ReportRequestFamily(type);
            report_type = report_type || (name.size() == word.size() + 10 && name.starts_with(word) &&
                                          name.ends_with("ReportType"));
        }
        if (report_type) {
            base_report_ = EnumXmlTagToCode(text, yweReport);
        } else if (name == "ReportDateMacro") {
            SetDateMacro(EnumStringToCode(text, yweReportDateMacro));
        } else if (name == "ReportPeriod") {
            start_date_ = ParseQbDateTime(child.Child(0).Text());
            end_date_ = ParseQbDateTime(child.Child(1).Text());
            SetDateMacro(qbRptDateCustom);
        } else if (name == "ReportAccountFilter") {
            filters->AccountFilter()->FromDom(child);
        } else if (name == "ReportEntityFilter") {
            filters->EntityFilter()->FromDom(child);
        } else if (name == "ReportItemFilter") {
            filters->ItemFilter()->FromDom(child);
        } else if (name == "ReportClassFilter") {
            filters->ClassFilter()->FromDom(child);
        } else if (name == "ReportTxnTypeFilter") {
            filters->TxnTypes()->FromDom(child);
        } else if (name == "SummarizeRowsBy") {
            summarize_rows_by_ = EnumStringToCode(text, yweReportColSortFields);
        } else if (name == "SummarizeColumnsBy") {
            summarize_columns_by_ = EnumStringToCode(text, yweReportColSortFields);
        } else if (name == "IncludeColumn") {
            ColumnHeaders()->Add(EnumStringToCode(text, yweReportField));
        } else if (name == "IncludeAccounts") {
            in_use_accounts_only_ = text != "All";
        } else if (name == "ReportOpenBalanceAsOf") {
            balance_as_of_end_date_ = text == "ReportEndDate";
        } else if (name == "ReturnRows") {
            return_rows_ = EnumStringToCode(text, yweReportRowColReturn);
        } else if (name == "ReportBasis") {
            basis_ = text;
        } else if (name == "ReportPostingStatusFilter") {
            posting_status_filter_ = EnumStringToCode(text, yweReportPostingStatusFilter);
        }
    }
}

}  // namespace quadrel
