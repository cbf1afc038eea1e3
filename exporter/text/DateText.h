// Dates and times as the program stores, reads and exports them.
//
// Stored dates ("DateFrom", "Dateto", "FilterLastDate" in the settings
// store) are ISO 8601: "2012-01-31" and "2012-01-31T13:05:09". Text kept by
// the Windows program is still read: the US short date "1/31/2012" and the
// general date "1/31/2012 1:05:09 PM". Dates from the object library are
// OLE date values (days since 30 December 1899, the fraction the time of
// day, 0 no date); exported, they read as the program has always written
// them, in the US general form, and the missing date as empty text.
//
// exporter/text/: dates (this file) and numbers (NumericText) as text. It
// uses platform/ only: no Qt, and not the object library.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/text/DateTexts.h"

namespace tessaly {

using CalendarDate = platform::DateFields;

struct DateTime {
    CalendarDate date;
    int hour = 0, minute = 0, second = 0;
    auto operator<=>(const DateTime&) const = default;
};

bool IsValidDate(const CalendarDate& date) noexcept;

// "2012-01-31", or the old "1/31/2012"; blanks around are ignored.
std::optional<CalendarDate> ParseDate(std::string_view text);
std::string FormatIsoDate(const CalendarDate& date);

// "2012-01-31T13:05:09" (or a blank for the "T", seconds optional), a date
// alone (midnight), or the old "1/31/2012 1:05:09 PM" / "1/31/2012 13:05".
std::optional<DateTime> ParseDateTime(std::string_view text);
std::string FormatIsoDateTime(const DateTime& value);

DateTime FromCivilTime(const platform::CivilTime& time) noexcept;
// Today's date and the time now, local.
DateTime LocalNow();

// The date and time of an OLE date value, the time rounded to the second;
// nullopt for 0, the missing date.
std::optional<DateTime> FromOleDate(double days) noexcept;

// The US general form: "1/31/2012" for a date at midnight, else
// "1/31/2012 1:05:09 PM".
std::string FormatGeneralDate(const DateTime& value);

}  // namespace tessaly
