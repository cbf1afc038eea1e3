// The value converters: qbXML text to numbers, amounts and dates and back.
//
// Numbers are read and written with our own digit handling and
// std::from_chars / std::to_chars, never through the C locale, so a program
// that switches the process locale (as a desktop toolkit does) still writes
// "1.50" and not "1,50".
#include "library/framework/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

#include "library/framework/ErrorTable.h"
#include "library/framework/SessionState.h"
#include "platform/numbers/Rounding.h"
#include "platform/text/DateTexts.h"
#include "platform/text/TextLines.h"

namespace quadrel {
namespace {

using Wide = __int128;

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view DropOnePercent(std::string_view s) {
    if (!s.empty() && s.back() == '%') s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal number: optional "-", digits, optional "." and
// decimals, at least one digit in all. Nothing else.
struct DecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

std::optional<DecimalText> SplitDecimal(std::string_view s) {
    DecimalText out;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        out.negative = true;
        ++i;
    }
    const std::size_t whole_start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    out.whole = s.substr(whole_start, i - whole_start);
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t frac_start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        out.fraction = s.substr(frac_start, i - frac_start);
    }
    if (i != s.size() || (out.whole.empty() && out.fraction.empty())) return std::nullopt;
    return out;
}

// Reads `number` (already stripped of "%") as an amount; `original` names
// the text in the error.
Amount ReadAmount(std::string_view number, std::string_view original) {
    const auto parts = SplitDecimal(TrimBlanks(number));
    if (!parts) throw TypeMismatch(original);

    constexpr Wide kLimit = static_cast<Wide>(INT64_MAX) + 1;  // magnitude of INT64_MIN
    Wide units = 0;
    for (char c : parts->whole) {
        units = units * 10 + (c - '0');
        if (units * Amount::kScale > kLimit) throw Overflow(original);
    }
    units *= Amount::kScale;

    // Four decimals kept; the rest rounds, a tie to the even unit.
    Wide kept = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        kept = kept * 10 + (k < parts->fraction.size() ? parts->fraction[k] - '0' : 0);
    }
    units += kept;
    if (parts->fraction.size() > 4) {
        const int next = parts->fraction[4] - '0';
        bool beyond = false;
        for (std::size_t k = 5; k < parts->fraction.size(); ++k) beyond |= parts->fraction[k] != '0';
        if (next > 5 || (next == 5 && (beyond || units % 2 == 1))) ++units;
    }
    if (parts->negative) units = -units;
    if (units > INT64_MAX || units < INT64_MIN) throw Overflow(original);
    return Amount::FromUnits(static_cast<std::int64_t>(units));
}

// Reads `number` as a decimal number to the nearest double; `original`
// names the text in the error. Too small for a double reads as zero; too
// large is an overflow.
double ReadNumber(std::string_view number, std::string_view original) {
    number = TrimBlanks(number);
    const auto parts = SplitDecimal(number);
    if (!parts) throw TypeMismatch(original);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        bool big = false;
        for (char c : parts->whole) big |= c != '0';
        if (big) throw Overflow(original);
        return 0.0;
    }
    if (ec != std::errc() || ptr != number.data() + number.size()) throw TypeMismatch(original);
    return value;
}

// Writes a magnitude counted in 10^-decimals units: at least `min_whole`
// integer digits (zero-padded), the decimals, "-" in front when `negative`
// and the value is not zero, thousands grouped with "," when asked.
std::string WriteScaled(bool negative, unsigned __int128 magnitude, int decimals, int min_whole,
                        bool group = false) {
    unsigned __int128 scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    unsigned __int128 whole = magnitude / scale;
    unsigned __int128 fraction = magnitude % scale;

    std::string whole_digits;
    do {
        whole_digits.insert(whole_digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    while (static_cast<int>(whole_digits.size()) < min_whole) whole_digits.insert(whole_digits.begin(), '0');
    if (group) {
        for (int at = static_cast<int>(whole_digits.size()) - 3; at > 0; at -= 3) {
            whole_digits.insert(static_cast<std::size_t>(at), 1, ',');
        }
    }

    std::string out;
    if (negative && magnitude != 0) out += '-';
    out += whole_digits;
    if (decimals > 0) {
        std::string frac_digits(static_cast<std::size_t>(decimals), '0');
        for (int k = decimals - 1; k >= 0; --k) {
            frac_digits[static_cast<std::size_t>(k)] = static_cast<char>('0' + static_cast<int>(fraction % 10));
            fraction /= 10;
        }
        out += '.';
        out += frac_digits;
    }
    return out;
}

unsigned __int128 Magnitude(Wide v) { return static_cast<unsigned __int128>(v < 0 ? -v : v); }

// A number with `decimals` decimals and at least `min_whole` integer digits,
// rounded on its shortest decimal form half away from zero (RoundDigits); so
// a number read is written back digit for digit.
std::string WriteFloating(double value, int decimals, int min_whole) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    const platform::RoundedDigits digits = platform::RoundDigits(value, decimals);
    std::string out;
    const bool zero = digits.whole == "0" && digits.fraction.find_first_not_of('0') == std::string::npos;
    if (digits.negative && !zero) out += '-';
    if (static_cast<int>(digits.whole.size()) < min_whole) {
        out.append(static_cast<std::size_t>(min_whole) - digits.whole.size(), '0');
    }
    out += digits.whole;
    if (decimals > 0) {
        out += '.';
        out += digits.fraction;
    }
    return out;
}

// An exact amount in hundredths, half away from zero, with at least one
// integer digit (grouped in thousands when asked).
std::string WriteHundredths(Amount value, bool group) {
    const Wide units = value.Units();
    const unsigned __int128 hundredths = (Magnitude(units) + 50) / 100;
    return WriteScaled(units < 0, hundredths, 2, 1, group);
}

std::string TwoDigits(int v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + v / 10 % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}

std::string FourDigits(int v) {
    return TwoDigits(v / 100) + TwoDigits(v % 100);
}

// Characters `first` (1-based) to first+count-1 of `text` read as a whole
// number, as a fixed-layout field; nothing when they are not one. The
// qbXML date-time is read by position, its fields blanks and all, whatever
// stands between them: not a date form of platform/text/DateTexts.h, whose
// general form reads what does not fit the layout.
std::optional<int> FixedField(std::string_view text, std::size_t first, std::size_t count) {
    if (first > text.size()) return std::nullopt;
    const std::string_view field = TrimBlanks(text.substr(first - 1, count));
    if (field.empty()) return std::nullopt;
    int value = 0;
    for (char c : field) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Whether a date made from these parts lies in the years OLE dates hold,
// without working out the calendar again when the parts cannot roll over
// into another year (every date a response carries): a day up to the 28th
// of a month of a year in range, a time within the day.
bool InDateRange(OleDate d, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    if (year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 28 && hour < 24 &&
        minute < 60 && second < 60) {
        return true;
    }
    return d.InDateRange();
}

}  // namespace

// --- Reading -------------------------------------------------------------

Amount ParseQbAmount(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (text.empty()) return Amount();
    return ReadAmount(DropOnePercent(text), text);
}

double ParseQbNumber(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (text.empty()) return 0.0;
    return ReadNumber(text, text);
}

double ParseQbPercent(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (text.empty()) return 0.0;
    return ReadNumber(DropOnePercent(text), text);
}

OleDate ParseQbDateTime(std::string_view text) {
    text = platform::TrimXmlSpace(text);
    if (text == "None" || text.empty()) return OleDate();

    const auto year = FixedField(text, 1, 4);
    const auto month = FixedField(text, 6, 2);
    const auto day = FixedField(text, 9, 2);
    if (year && month && day) {
        if (text.size() <= 10) {
            const OleDate date = OleDate::FromParts(*year, *month, *day);
            if (InDateRange(date, *year, *month, *day)) return date;
        } else {
            const auto hour = FixedField(text, 12, 2);
            const auto minute = FixedField(text, 15, 2);
            const auto second = FixedField(text, 18, 2);
            if (hour && minute && second) {
                const OleDate date = OleDate::FromParts(*year, *month, *day, *hour, *minute, *second);
                if (InDateRange(date, *year, *month, *day, *hour, *minute, *second)) return date;
            }
        }
    }
    return ParseGeneralDate(text);
}

OleDate ParseGeneralDate(std::string_view text) {
    const auto read = platform::ReadDateTime(TrimBlanks(text), platform::kGeneralDateForm);
    if (!read) throw TypeMismatch(text);
    const platform::DateFields& d = read->date;
    return OleDate::FromParts(d.year, d.month, d.day, read->hour, read->minute, read->second);
}

// --- Writing -------------------------------------------------------------

std::string FormatQbDate(OleDate date) {
    if (date.IsNone()) return "None";
    const CivilDateTime c = date.ToCivil();
    return FourDigits(c.year) + "-" + TwoDigits(c.month) + "-" + TwoDigits(c.day);
}

std::string FormatQbDateTime(OleDate date) {
    if (date.IsNone()) return "None";
    if (Session().SessionVersion < Amount::FromWhole(2)) return FormatQbDate(date);
    const CivilDateTime c = date.ToCivil();
    return FourDigits(c.year) + "-" + TwoDigits(c.month) + "-" + TwoDigits(c.day) + "T" + TwoDigits(c.hour) +
           ":" + TwoDigits(c.minute) + ":" + TwoDigits(c.second);
}

std::string FormatQbFixed4(Amount value) {
    const Wide units = value.Units();
    return WriteScaled(units < 0, Magnitude(units), 4, 7);
}

std::string FormatQbFixed5(double value) { return WriteFloating(value, 5, 7); }

std::string FormatQbDecimal6(double value) { return WriteFloating(value, 6, 1); }

std::string FormatQbNumber(double value) {
    if (!std::isfinite(value)) return WriteFloating(value, 0, 1);
    if (value == 0.0) return "0";  // never "-0"
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatQbKeepingDigits(double value, std::string usual) {
    return ParseQbNumber(usual) == value ? usual : FormatQbNumber(value);
}

std::string FormatQbDisplayAmount(Amount value) { return WriteHundredths(value, /*group=*/true); }

std::string FormatQbAmount(Amount value) { return WriteHundredths(value, /*group=*/false); }

std::string FormatBoolFlag(bool flag) { return flag ? "1" : "0"; }

}  // namespace quadrel
