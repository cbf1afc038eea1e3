// Reading and writing date texts, and OLE date values.
#include "exporter/text/DateText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/text/DateTexts.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
CalendarDate CivilFromDays(std::int64_t z) noexcept {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. For
    // example, 15370 becomes 734838: era 5, day 4353 of the era, year 11 in it, day 336 from
    // March, month index 10, which gives 31 January 2012.
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down. Day -1
    // gives era -1 and day 146096 of it; without the shift the unsigned value below would wrap.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; five of them in a row, from March, take 153 days.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the counted year that began the March before, so they need
    // one more.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 30 December 1899, day 0 of OLE dates, counted from 1970-01-01.
constexpr std::int64_t kOleEpochFromUnix = -25569;

}  // namespace

bool IsValidDate(const CalendarDate& date) noexcept {
    return date.year >= 1 && date.year <= 9999 && platform::IsCalendarDay(date.year, date.month, date.day);
}

std::optional<CalendarDate> ParseDate(std::string_view text) {
    const auto read = platform::ReadDateTime(platform::TrimBlanks(text), platform::kSettingsDateForm);
    // A text with a time is refused, not cut down to its date.
    if (!read || read->timed) return std::nullopt;
    return read->date;
}

std::string FormatIsoDate(const CalendarDate& date) {
    // The padding gives years 1 to 9999 a fixed width of ten characters, so such texts sort in
    // date order.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    const auto read = platform::ReadDateTime(platform::TrimBlanks(text), platform::kSettingsDateForm);
    if (!read) return std::nullopt;
    return DateTime{read->date, read->hour, read->minute, read->second};
}

std::string FormatIsoDateTime(const DateTime& value) {
    char buffer[48];
    // The time is written at midnight too, as "T00:00:00".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.date.year,
                  value.date.month, value.date.day, value.hour, value.minute, value.second);
    return buffer;
}

DateTime FromCivilTime(const platform::CivilTime& time) noexcept {
    return DateTime{{time.year, time.month, time.day}, time.hour, time.minute, time.second};
}

DateTime LocalNow() { return FromCivilTime(platform::LocalNow()); }

std::optional<DateTime> FromOleDate(double days) noexcept {
    // The limit also keeps the conversion to an integer below within range; NaN and infinities
    // have no whole part to convert.
    if (days == 0.0 || !std::isfinite(days) || std::fabs(days) > 3.0e6) return std::nullopt;
    // The whole part counts days; the fraction is the time of day, forward
    // from midnight also before the epoch.
    std::int64_t whole = static_cast<std::int64_t>(std::trunc(days));
    // For -1.25 the whole part is -1 and the distance 0.25, so 21600 seconds: 06:00 on 29 December
    // 1899.
    std::int64_t seconds = std::llround(std::fabs(days - static_cast<double>(whole)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;  // rounded up to the next midnight
    }
    DateTime value{CivilFromDays(whole + kOleEpochFromUnix)};
    value.hour = static_cast<int>(seconds / 3600);
    value.minute = static_cast<int>(seconds / 60 % 60);
    value.second = static_cast<int>(seconds % 60);
    return value;
}

std::string FormatGeneralDate(const DateTime& value) {
    // Written straight into a buffer: a grid may hold a date per line.
    char buffer[64];
    // The separators and the AM or PM are stored without a check against this end, so the buffer
    // must outsize the text. Valid fields need at most 22 characters, as in "12/31/9999 12:59:59
    // PM".
    char* const end = buffer + sizeof buffer;
    char* at = std::to_chars(buffer, end, value.date.month).ptr;
    *at++ = '/';
    at = std::to_chars(at, end, value.date.day).ptr;
    *at++ = '/';
    at = std::to_chars(at, end, value.date.year).ptr;
    if (value.hour != 0 || value.minute != 0 || value.second != 0) {
        // Hours 0 and 12 both show as 12, and 15 as 3; AM or PM tells the halves of the day apart.
        const int hour12 = value.hour % 12 == 0 ? 12 : value.hour % 12;
        // Two digits at the least, as "%02d" writes them.
        const auto twoDigits = [end](char* to, int number) {
            if (number >= 0 && number < 10) *to++ = '0';
            return std::to_chars(to, end, number).ptr;
        };
        *at++ = ' ';
        at = std::to_chars(at, end, hour12).ptr;
        *at++ = ':';
        at = twoDigits(at, value.minute);
        *at++ = ':';
        at = twoDigits(at, value.second);
        *at++ = ' ';
        *at++ = value.hour < 12 ? 'A' : 'P';
        *at++ = 'M';
    }
    return std::string(buffer, at);
}

}  // namespace tessaly
