// The report request: the period macros, the request text each report
// family takes, and reading a saved request back.
//
// A report family (the descriptor's ReportType) names the request element
// ("GeneralDetail" gives GeneralDetailReportQueryRq) and decides which of
// the report's options the request carries. The families take the options
// in one order; the table below says which of them each family takes, as
// QuickBooks defines the family's request (a custom summary report takes the
// summary options, a time report no basis, a budget report its period only
// from qbXML 10.0), so a request never carries an element its family does
// not have. An option a caller set that the request has no place for is
// refused before anything is sent, never left out.
#include <array>
#include <string>

#include "library/framework/Catalogue.h"
#include "library/framework/CatalogueCodes.h"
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

// The parts of a report request a caller can set, in the order they are
// written (the budget's own parts stand where its request has them).
enum RequestPart : std::uint32_t {
    kDisplay = 1u << 0,
    kFiscalYear = 1u << 1,
    kBudgetCriterion = 1u << 2,
    kPeriod = 1u << 3,
    kAccountFilter = 1u << 4,
    kEntityFilter = 1u << 5,
    kItemFilter = 1u << 6,
    kClassFilter = 1u << 7,
    kTxnTypeFilter = 1u << 8,
    kDetailLevel = 1u << 9,
    kPostingStatus = 1u << 10,
    kSummarizeColumns = 1u << 11,
    kSummarizeRows = 1u << 12,
    kColumns = 1u << 13,
    kIncludeAccounts = 1u << 14,
    kOpenBalanceAsOf = 1u << 15,
    kSubcolumns = 1u << 16,
    kCalendar = 1u << 17,
    kReturnRows = 1u << 18,
    kReturnColumns = 1u << 19,
    kBasis = 1u << 20,
    kBudgetColumns = 1u << 21,
    kBudgetRows = 1u << 22,
};

// The property that sets each part, and the qbXML version (in tenths) from
// which QuickBooks takes it in every family that has it.
struct ReportOption {
    RequestPart part;
    std::string_view property;
    int from_tenths;
};
constexpr ReportOption kReportOptions[] = {
    {kDisplay, "DisplayReport", 30},
    {kFiscalYear, "BudgetFiscalYear", 0},
    {kBudgetCriterion, "BudgetCriterion", 0},
    {kPeriod, "DateMacro", 0},
    {kAccountFilter, "Filters.AccountFilter", 0},
    {kEntityFilter, "Filters.EntityFilter", 0},
    {kItemFilter, "Filters.ItemFilter", 0},
    {kClassFilter, "Filters.ClassFilter", 30},
    {kTxnTypeFilter, "Filters.TxnTypes", 0},
    {kDetailLevel, "DetailLevelFilter", 30},
    {kPostingStatus, "PostingStatusFilter", 30},
    {kSummarizeColumns, "SummarizeColumnsBy", 0},
    {kSummarizeRows, "SummarizeRowsBy", 0},
    {kColumns, "ColumnHeaders", 0},
    {kIncludeAccounts, "InUseAccountsOnly", 0},
    {kOpenBalanceAsOf, "BalanceAsOfReportEndDate", 0},
    {kSubcolumns, "IncludeSubColumns", 0},
    {kCalendar, "ReportCalendar", 0},
    {kReturnRows, "ReturnRows", 0},
    {kReturnColumns, "ReturnColumns", 0},
    {kBasis, "Basis", 21},
    {kBudgetColumns, "BudgetSummarizeColumnsBy", 0},
    {kBudgetRows, "BudgetSummarizeRowsBy", 0},
};

constexpr std::uint32_t kListFilters = kAccountFilter | kEntityFilter | kItemFilter | kClassFilter;
constexpr std::uint32_t kAllFilters = kListFilters | kTxnTypeFilter;
constexpr std::uint32_t kCommon = kDisplay | kPeriod;
constexpr std::uint32_t kFilterLevels = kDetailLevel | kPostingStatus;
constexpr std::uint32_t kDetailOptions = kSummarizeRows | kColumns | kIncludeAccounts | kOpenBalanceAsOf;
constexpr std::uint32_t kSummaryTail = kSubcolumns | kCalendar | kReturnRows | kReturnColumns;
constexpr std::uint32_t kBudgetOptions = kFiscalYear | kBudgetCriterion | kBudgetColumns | kBudgetRows;

struct ReportFamily {
    std::int32_t report_type;
    std::uint32_t parts;       // what the family's request takes
    std::uint32_t later_parts;  // what it takes only from `later_from` on
    int later_from;             // tenths
    std::int32_t default_summarize_columns;  // stored when the property is 0
    std::int32_t default_summarize_rows;
    bool default_columns;                    // the twelve transaction columns when none were chosen
};

constexpr std::int32_t kTotalOnly = 23;
constexpr std::int32_t kIncomeStatement = 10;

// As QuickBooks defines each family's request.
constexpr ReportFamily kReportFamilies[] = {
    {ReportTypeAging, kCommon | kAllFilters | kFilterLevels | kColumns | kIncludeAccounts, 0, 0, 0, 0, false},
    {ReportTypeBudget, kDisplay | kBudgetOptions, kPeriod | kClassFilter, 100, 0, 0, false},
    {ReportTypeCustomSummary,
     kCommon | kAllFilters | kFilterLevels | kSummarizeColumns | kSummarizeRows | kSummaryTail | kBasis, 0, 0,
     kTotalOnly, kIncomeStatement, false},
    {ReportTypeCustomDetail, kCommon | kAllFilters | kFilterLevels | kDetailOptions | kBasis, 0, 0, 0, kTotalOnly,
     true},
    {ReportTypeGeneralSummary, kCommon | kAllFilters | kFilterLevels | kSummarizeColumns | kSummaryTail | kBasis, 0,
     0, 0, 0, false},
    {ReportTypeGeneralDetail, kCommon | kAllFilters | kFilterLevels | kDetailOptions | kBasis, 0, 0, 0, 0, false},
    {ReportTypeJob, kCommon | kAllFilters | kFilterLevels | kSummarizeColumns | kSubcolumns, 0, 0, 0, 0, false},
    {ReportTypeTime, kCommon | kEntityFilter | kItemFilter | kClassFilter | kSummarizeColumns | kSummaryTail, kColumns,
     120, 0, 0, false},
    {ReportTypePayrollDetail, kCommon | kListFilters | kFilterLevels | kDetailOptions, 0, 0, 0, 0, false},
    {ReportTypePayrollSummary, kCommon | kListFilters | kFilterLevels | kSummarizeColumns | kSummaryTail, 0, 0, 0, 0,
     false},
};

// The columns of a custom detail report that names none.
constexpr std::array<std::int32_t, 12> kDefaultDetailColumns = {
    qbFldTxnType, qbFldDate,          qbFldTxnNumber,    qbFldName,  qbFldMemo,   qbFldAccount,
    qbFldClass,   qbFldClearedStatus, qbFldSplitAccount, qbFldDebit, qbFldCredit, qbFldOpenBalance,
};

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

// The parts the request of `family` takes at the session's version; a
// report that allows no dates takes no period.
std::uint32_t PartsTaken(const ReportFamily& family, const rptDescriptor& descriptor) {
    std::uint32_t parts = family.parts;
    if (family.later_parts != 0 && SessionAtLeast(family.later_from)) parts |= family.later_parts;
    if (descriptor.NoDateAllowed()) parts &= ~std::uint32_t{kPeriod};
    return parts;
}

// An enumerated option as its catalogue text; 0 is not sent, and a code
// outside the catalogue enumeration is refused (0x800403EF).
void WriteCoded(xmlBldr& builder, std::string_view tag, std::int32_t code, ywEnumerationType enumeration) {
    if (code != 0) builder.CreateElement(tag, EnumCodeToXmlTag(code, enumeration));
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
    basis_answered_ = false;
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

std::uint32_t Report::PartsSet() {
    const auto part = [](bool set, RequestPart p) { return set ? std::uint32_t{p} : 0u; };
    const std::shared_ptr<rptFilters> filters = Filters();
    return part(display_report_, kDisplay) | part(budget_fiscal_year_ != 0, kFiscalYear) |
           part(budget_criterion_ != 0, kBudgetCriterion) | part(date_macro_ > 0, kPeriod) |
           part(filters->AccountFilter()->Selects(), kAccountFilter) |
           part(filters->EntityFilter()->Selects(), kEntityFilter) |
           part(filters->ItemFilter()->Selects(), kItemFilter) | part(filters->ClassFilter()->Selects(), kClassFilter) |
           part(filters->TxnTypes()->Count() > 0, kTxnTypeFilter) | part(detail_level_filter_ != 0, kDetailLevel) |
           part(posting_status_filter_ != 0, kPostingStatus) | part(summarize_columns_by_ != 0, kSummarizeColumns) |
           part(summarize_rows_by_ != 0, kSummarizeRows) | part(ColumnHeaders()->UserSet(), kColumns) |
           part(in_use_accounts_only_, kIncludeAccounts) | part(balance_as_of_end_date_, kOpenBalanceAsOf) |
           part(include_sub_columns_, kSubcolumns) | part(report_calendar_ != 0, kCalendar) |
           part(return_rows_ != 0, kReturnRows) | part(return_columns_ != 0, kReturnColumns) |
           part(!basis_.empty() && !basis_answered_, kBasis) | part(budget_columns_by_ != 0, kBudgetColumns) |
           part(budget_rows_by_ != 0, kBudgetRows);
}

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

    // Every option the caller set goes into the request, or nothing is
    // sent: an option the family's request has no place for, or not at
    // this version, is refused, naming it and the report.
    const std::uint32_t taken = PartsTaken(family, descriptor);
    const std::uint32_t set = PartsSet();
    for (const ReportOption& option : kReportOptions) {
        if ((set & option.part) == 0) continue;
        if ((taken & option.part) == 0 || !SessionAtLeast(option.from_tenths)) {
            RaiseOptionNotTaken("quadrel:Report", option.property,
                                request + " for \"" + descriptor.Description() + "\"");
        }
    }
    const auto takes = [taken](RequestPart part) { return (taken & part) != 0; };

    xmlBldr builder;
    builder.OpenAggregateOnly(request);
    builder.CreateElement(word + "ReportType", descriptor.ReportTypeXml());
    if (display_report_) builder.CreateElement("DisplayReport", "1");

    const bool budget = family.report_type == ReportTypeBudget;
    if (budget) {
        builder.CreateElement("FiscalYear",
                              std::to_string(budget_fiscal_year_ == 0 ? kDefaultFiscalYear : budget_fiscal_year_));
        WriteCoded(builder, "BudgetCriterion", budget_criterion_, yweReportBudgetCriterion);
    }

    if (takes(kPeriod)) {
        if (date_macro_ == qbRptDateCustom) {
            builder.OpenAggregateOnly("ReportPeriod");
            builder.CreateElement("FromReportDate", FormatQbDate(start_date_));
            builder.CreateElement("ToReportDate", FormatQbDate(end_date_));
            builder.EndAggregate("ReportPeriod");
        } else if (date_macro_ > 0) {
            WriteCoded(builder, "ReportDateMacro", date_macro_, yweReportDateMacro);
        }
    }

    const std::shared_ptr<rptFilters> filters = Filters();
    if (takes(kAccountFilter)) filters->AccountFilter()->Write(builder);
    if (takes(kEntityFilter)) filters->EntityFilter()->Write(builder);
    if (takes(kItemFilter)) filters->ItemFilter()->Write(builder);
    if (takes(kClassFilter)) filters->ClassFilter()->Write(builder);
    if (takes(kTxnTypeFilter)) filters->TxnTypes()->Write(builder);

    if (budget) {
        WriteCoded(builder, "SummarizeBudgetColumnsBy", budget_columns_by_, yweReportBudgetSumColsByEnum);
        WriteCoded(builder, "SummarizeBudgetRowsBy", budget_rows_by_, yweReportBudgetSumRowsByEnum);
        builder.EndAggregate(request);
        return builder.GetXML();
    }

    WriteCoded(builder, "ReportDetailLevelFilter", detail_level_filter_, yweReportDetailLevelFilterEnum);
    WriteCoded(builder, "ReportPostingStatusFilter", posting_status_filter_, yweReportPostingStatusFilter);

    // The family's own groupings, where it has them, stand in for none.
    if (summarize_columns_by_ == 0) summarize_columns_by_ = family.default_summarize_columns;
    if (takes(kSummarizeColumns)) {
        WriteCoded(builder, "SummarizeColumnsBy", summarize_columns_by_, yweReportColSortFields);
    }
    if (summarize_rows_by_ == 0) summarize_rows_by_ = family.default_summarize_rows;
    if (takes(kSummarizeRows)) WriteCoded(builder, "SummarizeRowsBy", summarize_rows_by_, yweReportColSortFields);

    if (takes(kColumns)) {
        const std::shared_ptr<rptColumnHeaders> headers = ColumnHeaders();
        if (!headers->UserSet() && family.default_columns) {
            for (std::int32_t field : kDefaultDetailColumns) headers->Add(field);
        }
        if (headers->UserSet()) {
            for (const auto& header : *headers) {
                if (header->Field() == qbFldBlank) continue;  // never asked for
                builder.CreateElement("IncludeColumn", EnumCodeToXmlTag(header->Field(), yweReportField));
            }
        }
    }
    if (in_use_accounts_only_) builder.CreateElement("IncludeAccounts", "InUse");
    if (balance_as_of_end_date_) builder.CreateElement("ReportOpenBalanceAsOf", "ReportEndDate");

    if (include_sub_columns_) builder.CreateElement("IncludeSubcolumns", "true");
    WriteCoded(builder, "ReportCalendar", report_calendar_, yweReportCalendar);
    WriteCoded(builder, "ReturnRows", return_rows_, yweReportRowColReturn);
    // QuickBooks' element is ReturnColumns; a request naming it ReturnCols
    // would be refused whole.
    WriteCoded(builder, "ReturnColumns", return_columns_, yweReportRowColReturn);

    if (takes(kBasis) && !basis_.empty()) builder.CreateElement("ReportBasis", basis_);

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
            basis_answered_ = false;
        } else if (name == "ReportPostingStatusFilter") {
            posting_status_filter_ = EnumStringToCode(text, yweReportPostingStatusFilter);
        }
    }
}

}  // namespace quadrel
