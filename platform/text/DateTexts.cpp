// The reader of date and time texts.
#include "platform/text/DateTexts.h"

namespace platform {
namespace {

// Reads date and time texts by moving an index along the text, with the form's settings deciding
// which branches are open. The small helpers and ReadDigits move the index only on a match, so a
// failed attempt can be followed by another at the same place. ReadDateTime takes the date through
// ReadDate, checks it against the calendar, then reads the time and whatever may follow it, and
// accepts the text only when nothing is left over.
bool Expect(std::string_view text, std::size_t& at, char c) noexcept {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

bool ExpectOneOf(std::string_view text, std::size_t& at, std::string_view choices) noexcept {
    if (at >= text.size() || choices.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
}

void SkipBlanks(std::string_view text, std::size_t& at) noexcept {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// `upper` must already be in upper case, since only the letters of `text` are raised.
bool EqualsIgnoringCase(std::string_view text, std::string_view upper) noexcept {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// "Z", or "+hh:mm" / "-hh:mm", as the whole of `zone`.
bool IsZone(std::string_view zone) noexcept {
    if (zone == "Z") return true;
    std::size_t at = 1;
    // With six characters required and two digits read on each side of the colon, the minutes are
    // sure to end the text.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-')) return false;
    const auto hours = ReadDigits(zone, at, 2, 2);
    if (!hours || !Expect(zone, at, ':')) return false;
    const auto minutes = ReadDigits(zone, at, 2, 2);
    return minutes && *hours <= 14 && *minutes <= 59;
}

}  // namespace

std::optional<int> ReadDigits(std::string_view text, std::size_t& at, std::size_t least, std::size_t most) noexcept {
    std::size_t end = at;
    int value = 0;
    // Digits past `most` stay unread for the caller to refuse: in "2012-01-311" the day is 31, and
    // the "1" left over is neither a "T" nor a blank.
    while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9') {
        value = value * 10 + (text[end] - '0');
        ++end;
    }
    if (end - at < least) return std::nullopt;
    at = end;
    return value;
}

std::optional<DateFields> ReadDate(std::string_view text, std::size_t& at, const DateTextForm& form) noexcept {
    const std::size_t least = form.least_digits;
    if (!form.separators.empty()) {
        // Works on a copy, so `at` stays put on failure and the US order below can start from the
        // same place.
        std::size_t i = at;
        const auto year = ReadDigits(text, i, 4, 4);
        // Four digits and a separator settle the order: a fault after them refuses the text
        // without trying the US order. "1/31/2012" fails here at the year and goes on below.
        if (year && ExpectOneOf(text, i, form.separators)) {
            const auto month = ReadDigits(text, i, least, 2);
            if (!month || !ExpectOneOf(text, i, form.separators)) return std::nullopt;
            const auto day = ReadDigits(text, i, least, 2);
            if (!day) return std::nullopt;
            at = i;
            return DateFields{*year, *month, *day};
        }
    }
    if (form.us_order) {
        std::size_t i = at;
        const auto month = ReadDigits(text, i, least, 2);
        if (!month || !Expect(text, i, '/')) return std::nullopt;
        const auto day = ReadDigits(text, i, least, 2);
        if (!day || !Expect(text, i, '/')) return std::nullopt;
        const auto year = ReadDigits(text, i, 4, 4);
        if (!year) return std::nullopt;
        at = i;
        return DateFields{*year, *month, *day};
    }
    return std::nullopt;
}

std::optional<DateTimeFields> ReadDateTime(std::string_view text, const DateTextForm& form) noexcept {
    std::size_t at = 0;
    const std::optional<DateFields> date = ReadDate(text, at, form);
    // ReadDate does not check the calendar, so a text such as "2012-02-31" is refused here.
    if (!date || date->year < form.least_year || !IsCalendarDay(date->year, date->month, date->day)) {
        return std::nullopt;
    }
    DateTimeFields out{*date};
    // A date alone is complete in any form, even one that requires seconds, and leaves `timed`
    // false.
    if (at == text.size()) return out;

    if (Expect(text, at, 'T') || (form.blank_before_time && ExpectOneOf(text, at, " \t"))) {
        if (form.blank_before_time) SkipBlanks(text, at);
    } else {
        return std::nullopt;
    }
    const auto hour = ReadDigits(text, at, form.least_digits, 2);
    if (!hour || !Expect(text, at, ':')) return std::nullopt;
    const auto minute = ReadDigits(text, at, form.least_minute_digits, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    if (Expect(text, at, ':')) {
        const auto seconds = ReadDigits(text, at, form.least_minute_digits, 2);
        if (!seconds) return std::nullopt;
        second = *seconds;
    } else if (form.seconds_required) {
        return std::nullopt;
    }
    int h = *hour;
    std::string_view rest = text.substr(at);
    if (form.meridiem) {
        SkipBlanks(text, at);
        // Taken again because the blanks before "PM" have just been skipped.
        rest = text.substr(at);
        const bool pm = EqualsIgnoringCase(rest, "PM");
        if (pm || EqualsIgnoringCase(rest, "AM")) {
            if (h < 1 || h > 12) return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
            h = h % 12 + (pm ? 12 : 0);
            // Emptied to mark the meridiem as consumed; the next test refuses any remainder but a
            // zone.
            rest = {};
        }
    }
    // The zone is only checked for its form: the fields keep the time as written, with no shift
    // applied.
    if (!rest.empty() && !(form.zone && IsZone(rest))) return std::nullopt;
    if (h > 23 || *minute > 59 || second > 59) return std::nullopt;
    out.hour = h;
    out.minute = *minute;
    out.second = second;
    out.timed = true;
    return out;
}

}  // namespace platform
