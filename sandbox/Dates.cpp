// Date parsing, formatting, macros and the clock.
#include "sandbox/Dates.h"

#include <algorithm>

#include <time.h>

#include <cstdio>

#include "platform/clock/Clock.h"
#include "platform/text/DateTexts.h"

namespace qbsandbox {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

CivilDate AddDays(CivilDate date, long long days) {
    return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
}

CivilDate FirstOfMonth(int year, int month) {
    while (month < 1) { month += 12; --year; }
    while (month > 12) { month -= 12; ++year; }
    return {year, month, 1};
}

CivilDate LastOfMonth(int year, int month) {
    const CivilDate next = FirstOfMonth(year, month + 1);
    return AddDays(next, -1);
}

// Weekday with Sunday 0.
int Weekday(CivilDate date) {
    const long long days = DaysFromCivil(date.year, date.month, date.day);
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
}

// Two digits at `at`.
bool TwoDigits(std::string_view text, std::size_t at) {
    return platform::ReadDigits(text, at, 2, 2).has_value();
}

CivilDate TodayCivil() {
    const platform::CivilTime now = platform::LocalNow();
    return {now.year, now.month, now.day};
}

}  // namespace

std::optional<CivilDate> ParseDate(std::string_view text) {
    std::size_t at = 0;
    const std::optional<CivilDate> date = platform::ReadDate(text, at, platform::kQbxmlDateForm);
    if (!date || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) return std::nullopt;
    return date;
}

bool IsDateText(std::string_view text) {
    const auto date = platform::ReadDateTime(text, platform::kQbxmlDateForm);
    return date && !date->timed;
}

bool IsDateTimeText(std::string_view text) { return platform::ReadDateTime(text, platform::kQbxmlDateForm).has_value(); }

std::string FormatDate(CivilDate date) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string NowDateTime() {
    const platform::CivilTime now = platform::LocalNow();
    const time_t raw = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&raw, &local);
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", now.year,
                  now.month, now.day, now.hour, now.minute, now.second, offset < 0 ? '-' : '+',
                  magnitude / 3600, (magnitude % 3600) / 60);
    return buffer;
}

std::string Today() { return FormatDate(TodayCivil()); }

std::string DaysAfter(std::string_view date, long long days) {
    const std::optional<CivilDate> from = ParseDate(date);
    return from ? FormatDate(AddDays(*from, days)) : std::string();
}

std::string DayOfMonthDue(std::string_view date, int dayOfMonth, int withinDays) {
    const std::optional<CivilDate> from = ParseDate(date);
    if (!from) return {};
    const auto dueIn = [&](int year, int month) {
        const CivilDate last = LastOfMonth(year, month);
        return CivilDate{last.year, last.month, std::clamp(dayOfMonth, 1, last.day)};
    };
    const auto days = [](CivilDate d) { return DaysFromCivil(d.year, d.month, d.day); };
    CivilDate due = dueIn(from->year, from->month);
    if (days(due) - days(*from) < std::max(withinDays, 0) || days(due) < days(*from)) {
        const CivilDate next = FirstOfMonth(from->year, from->month + 1);
        due = dueIn(next.year, next.month);
    }
    return FormatDate(due);
}

long long NowEpochSeconds() {
    const platform::CivilTime now = platform::LocalNow();
    return DaysFromCivil(now.year, now.month, now.day) * 86400 + now.hour * 3600 +
           now.minute * 60 + now.second;
}

std::string DateTimeKey(std::string_view text, bool endOfDay) {
    if (!ParseDate(text)) return {};
    std::string key(text.substr(0, 10));
    if (text.size() >= 19 && TwoDigits(text, 11) && TwoDigits(text, 14) && TwoDigits(text, 17)) {
        key += 'T';
        key.append(text.substr(11, 8));
    } else {
        key += endOfDay ? "T23:59:59" : "T00:00:00";
    }
    return key;
}

std::optional<DateRange> DateMacroRange(std::string_view macro, int firstFiscalMonth) {
    if (firstFiscalMonth < 1 || firstFiscalMonth > 12) firstFiscalMonth = 1;
    const CivilDate today = TodayCivil();
    const auto range = [](CivilDate from, CivilDate to) {
        return DateRange{FormatDate(from), FormatDate(to)};
    };
    const CivilDate weekStart = AddDays(today, -Weekday(today));
    // Fiscal year and quarter containing today.
    int fiscalYearStartYear = today.month >= firstFiscalMonth ? today.year : today.year - 1;
    const CivilDate fiscalYearStart = FirstOfMonth(fiscalYearStartYear, firstFiscalMonth);
    const int monthsIntoYear = (today.year - fiscalYearStart.year) * 12 + today.month - fiscalYearStart.month;
    const CivilDate fiscalQuarterStart =
        FirstOfMonth(fiscalYearStart.year, fiscalYearStart.month + (monthsIntoYear / 3) * 3);
    const CivilDate calendarQuarterStart = FirstOfMonth(today.year, ((today.month - 1) / 3) * 3 + 1);
    const auto quarterEnd = [](CivilDate start) { return LastOfMonth(start.year, start.month + 2); };
    const auto yearEnd = [](CivilDate start) { return LastOfMonth(start.year, start.month + 11); };

    if (macro == "All") return DateRange{};
    if (macro == "Today") return range(today, today);
    if (macro == "Yesterday") return range(AddDays(today, -1), AddDays(today, -1));
    if (macro == "ThisWeek") return range(weekStart, AddDays(weekStart, 6));
    if (macro == "ThisWeekToDate") return range(weekStart, today);
    if (macro == "LastWeek") return range(AddDays(weekStart, -7), AddDays(weekStart, -1));
    if (macro == "LastWeekToDate") return range(AddDays(weekStart, -7), AddDays(today, -7));
    if (macro == "NextWeek") return range(AddDays(weekStart, 7), AddDays(weekStart, 13));
    if (macro == "NextFourWeeks") return range(AddDays(weekStart, 7), AddDays(weekStart, 34));
    if (macro == "ThisMonth") return range(FirstOfMonth(today.year, today.month), LastOfMonth(today.year, today.month));
    if (macro == "ThisMonthToDate") return range(FirstOfMonth(today.year, today.month), today);
    if (macro == "LastMonth") return range(FirstOfMonth(today.year, today.month - 1), LastOfMonth(today.year, today.month - 1));
    if (macro == "LastMonthToDate") {
        const CivilDate start = FirstOfMonth(today.year, today.month - 1);
        const CivilDate end = LastOfMonth(start.year, start.month);
        return range(start, today.day < end.day ? CivilDate{start.year, start.month, today.day} : end);
    }
    if (macro == "NextMonth") return range(FirstOfMonth(today.year, today.month + 1), LastOfMonth(today.year, today.month + 1));
    if (macro == "ThisQuarter") return range(calendarQuarterStart, quarterEnd(calendarQuarterStart));
    if (macro == "ThisQuarterToDate") return range(calendarQuarterStart, today);
    if (macro == "LastQuarter") {
        const CivilDate start = FirstOfMonth(calendarQuarterStart.year, calendarQuarterStart.month - 3);
        return range(start, quarterEnd(start));
    }
    if (macro == "LastQuarterToDate") {
        const CivilDate start = FirstOfMonth(calendarQuarterStart.year, calendarQuarterStart.month - 3);
        return range(start, AddDays(today, -91));
    }
    if (macro == "NextQuarter") {
        const CivilDate start = FirstOfMonth(calendarQuarterStart.year, calendarQuarterStart.month + 3);
        return range(start, quarterEnd(start));
    }
    if (macro == "ThisFiscalQuarter") return range(fiscalQuarterStart, quarterEnd(fiscalQuarterStart));
    if (macro == "ThisFiscalQuarterToDate") return range(fiscalQuarterStart, today);
    if (macro == "LastFiscalQuarter") {
        const CivilDate start = FirstOfMonth(fiscalQuarterStart.year, fiscalQuarterStart.month - 3);
        return range(start, quarterEnd(start));
    }
    if (macro == "LastFiscalQuarterToDate") {
        const CivilDate start = FirstOfMonth(fiscalQuarterStart.year, fiscalQuarterStart.month - 3);
        return range(start, AddDays(today, -91));
    }
    if (macro == "NextFiscalQuarter") {
        const CivilDate start = FirstOfMonth(fiscalQuarterStart.year, fiscalQuarterStart.month + 3);
        return range(start, quarterEnd(start));
    }
    if (macro == "ThisFiscalYear" || macro == "ThisYear") {
        const CivilDate start = macro == "ThisYear" ? CivilDate{today.year, 1, 1} : fiscalYearStart;
        return range(start, yearEnd(start));
    }
    if (macro == "ThisFiscalYearToDate" || macro == "ThisYearToDate") {
        return range(macro == "ThisYearToDate" ? CivilDate{today.year, 1, 1} : fiscalYearStart, today);
    }
    if (macro == "LastFiscalYear" || macro == "LastYear") {
        const CivilDate start = macro == "LastYear" ? CivilDate{today.year - 1, 1, 1}
                                                    : FirstOfMonth(fiscalYearStart.year - 1, fiscalYearStart.month);
        return range(start, yearEnd(start));
    }
    if (macro == "LastFiscalYearToDate" || macro == "LastYearToDate") {
        const CivilDate start = macro == "LastYearToDate" ? CivilDate{today.year - 1, 1, 1}
                                                          : FirstOfMonth(fiscalYearStart.year - 1, fiscalYearStart.month);
        return range(start, FormatDate(today).substr(5) == "02-29" ? CivilDate{today.year - 1, 2, 28}
                                                                  : CivilDate{today.year - 1, today.month, today.day});
    }
    if (macro == "NextFiscalYear" || macro == "NextYear") {
        const CivilDate start = macro == "NextYear" ? CivilDate{today.year + 1, 1, 1}
                                                    : FirstOfMonth(fiscalYearStart.year + 1, fiscalYearStart.month);
        return range(start, yearEnd(start));
    }
    return std::nullopt;
}

}  // namespace qbsandbox
