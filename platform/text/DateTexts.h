// Date and time texts: the one reader of the forms the tree takes them in,
// and the calendar's days of a month.
//
// A date is read year, month and day in that order ("2012-01-31"), or,
// where the form takes the US order, month, day and year ("1/31/2012"),
// optionally followed by a time of day ("13:05:09", "1:05 PM"). Each reader
// of dates names its form below; they differ in the separators, in whether a
// field may have one digit, and in what may follow the time. Each form reads
// the same as the reader it stands for always did, and the shared cases
// (testing/DateTextCases.h) run against every one of them.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct DateFields {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const DateFields&) const = default;
};

struct DateTimeFields {
    DateFields date;
    int hour = 0, minute = 0, second = 0;
    bool timed = false;  // the text had a time of day
    auto operator<=>(const DateTimeFields&) const = default;
};

// The days of `month` (1 to 12) of `year` in the proleptic Gregorian
// calendar; 0 for any other month.
constexpr int DaysInMonth(long long year, int month) noexcept {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Whether year, month and day name a day of the calendar (any year).
constexpr bool IsCalendarDay(long long year, int month, int day) noexcept {
    return day >= 1 && day <= DaysInMonth(year, month);
}

// `least` to `most` digits at `at` read as a whole number, `at` moved past
// them; nothing, and `at` as it was, where fewer than `least` stand there.
std::optional<int> ReadDigits(std::string_view text, std::size_t& at, std::size_t least, std::size_t most) noexcept;

// How a reader takes a date text.
struct DateTextForm {
    // What may stand between year, month and day in the year-first order;
    // empty: that order is not taken.
    std::string_view separators = "-";
    // The least digits of the month, the day and the hour (at most two);
    // the year always has four.
    std::size_t least_digits = 2;
    // The least digits of the minute and the second.
    std::size_t least_minute_digits = 2;
    // Month/day/year with "/" between ("1/31/2012", four digits of year).
    bool us_order = false;
    // The time may follow a blank as well as a "T", and blanks may follow
    // either; else a "T" right before it.
    bool blank_before_time = false;
    bool seconds_required = false;
    // "AM" or "PM" in any case after the time (and blanks), its hour 1 to 12.
    bool meridiem = false;
    // "Z", or "+hh:mm" / "-hh:mm" (hours to 14), right after the time.
    bool zone = false;
    // The earliest year taken; the latest is 9999.
    int least_year = 0;
};

// qbXML's date and date-time: "2012-01-31", "2012-01-31T13:05:09", with
// "Z" or "-08:00" after it (the sandbox host's check of a request).
inline constexpr DateTextForm kQbxmlDateForm{.seconds_required = true, .zone = true};
// The library's general date conversion: "2012-1-31", "2012/01/31 1:05 PM",
// "2012-01-31T13:05:09"; years from 100, as OLE dates hold them.
inline constexpr DateTextForm kGeneralDateForm{
    .separators = "-/", .least_digits = 1, .blank_before_time = true, .meridiem = true, .least_year = 100};
// The exporter's stored dates and the old program's texts: "2012-01-31",
// "2012-01-31T13:05:09", "1/31/2012", "1/31/2012 1:05:09 PM".
inline constexpr DateTextForm kSettingsDateForm{.least_digits = 1,
                                                .least_minute_digits = 1,
                                                .us_order = true,
                                                .blank_before_time = true,
                                                .meridiem = true,
                                                .least_year = 1};
// A date as a line grid shows it: "01/31/2012" or "1/31/2012", no time.
inline constexpr DateTextForm kUsDateForm{.separators = "", .least_digits = 1, .us_order = true, .least_year = 100};

// The date at `at` in `form`, `at` moved past it; its fields as written,
// not yet checked against the calendar. Nothing, and `at` as it was, where
// no date of the form stands there.
std::optional<DateFields> ReadDate(std::string_view text, std::size_t& at, const DateTextForm& form) noexcept;

// The whole text as a date, or a date and a time of day, in `form`: a day
// of the calendar in the form's years and a time within the day, the hour
// from 0 to 23 (a meridiem's read so). Nothing for any other text.
std::optional<DateTimeFields> ReadDateTime(std::string_view text, const DateTextForm& form) noexcept;

}  // namespace platform
