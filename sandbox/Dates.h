// Dates and times as the sandbox reads and writes them.
//
// qbXML dates are "yyyy-mm-dd"; date-times "yyyy-mm-ddThh:mm:ss" with an
// optional zone offset that the sandbox keeps when it writes and ignores
// when it compares (wall-clock time, as QuickBooks' clients read it). Date
// macros ("ThisMonthToDate", "LastFiscalYear" ...) become a range of dates
// from today, with the fiscal year starting in the company's first month.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/DateTexts.h"

namespace qbsandbox {

using CivilDate = platform::DateFields;

// "yyyy-mm-dd" (or the date part of a date-time); nullopt when malformed.
std::optional<CivilDate> ParseDate(std::string_view text);
std::string FormatDate(CivilDate date);

// Whether a text is exactly a qbXML date ("yyyy-mm-dd", a day the month
// has), or a date-time ("yyyy-mm-ddThh:mm:ss" with an optional "Z" or
// "+hh:mm" / "-hh:mm"; a date alone is taken too).
bool IsDateText(std::string_view text);
bool IsDateTimeText(std::string_view text);

// The date `days` days after a date ("yyyy-mm-dd"); empty when it is no date.
std::string DaysAfter(std::string_view date, long long days);
// The due date of date-driven terms for a transaction of `date`: day
// `dayOfMonth` of its month (the month's last day when it has fewer), or
// of the next month when the date falls after that day or within
// `withinDays` days before it; empty when it is no date.
std::string DayOfMonthDue(std::string_view date, int dayOfMonth, int withinDays);

// Now as a qbXML date-time with the local zone offset, and today's date.
std::string NowDateTime();
std::string Today();
// Seconds since the epoch now (test clock honoured), for edit sequences.
long long NowEpochSeconds();

// A comparable key "yyyy-mm-ddThh:mm:ss" of a date or date-time text. A
// date alone stands for the start of its day, or its end when `endOfDay`.
// Empty when the text is not a date.
std::string DateTimeKey(std::string_view text, bool endOfDay);

// An inclusive range of "yyyy-mm-dd" dates; an empty bound is open.
struct DateRange {
    std::string from, to;
};
// The range a date macro names, or nullopt for an unknown macro.
std::optional<DateRange> DateMacroRange(std::string_view macro, int firstFiscalMonth = 1);

}  // namespace qbsandbox
