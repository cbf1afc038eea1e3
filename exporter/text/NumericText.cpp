// The numeric test of cell texts.
#include "exporter/text/NumericText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tessaly {
namespace {

// Decides by a scan of its own whether a text is a plain decimal number, and only then converts
// it. Mantissa is the shared gate: it checks the whole text and returns the digits and point as a
// view into it, or an empty view for other texts. ParseNumber converts what passes, while the
// tests for leading zeros and precision inspect the mantissa itself. RoundHalfToEven stands apart
// and works on a value.
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The mantissa of a numeric text (without sign and exponent); empty when the
// text is not numeric.
std::string_view Mantissa(std::string_view text) noexcept {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t start = pos;
    std::size_t digits = 0;
    bool point = false;
    // Stops at a second point or any other character. In "1.2.3" that is the second point, which
    // is no exponent mark, so the text is refused below.
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsDigit(c)) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Refuses a lone sign or point, and makes sure that an empty result can only mean a text that
    // is not numeric.
    if (digits == 0) return {};
    const std::string_view mantissa = text.substr(start, pos - start);
    if (pos == text.size()) return mantissa;
    if (text[pos] != 'e' && text[pos] != 'E') return {};
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (pos == text.size()) return {};
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos])) return {};
    }
    return mantissa;
}

}  // namespace

bool IsNumericText(std::string_view text) noexcept { return ParseNumber(text).has_value(); }

std::optional<double> ParseNumber(std::string_view text) noexcept {
    // Needed before the conversion, since from_chars would accept "inf" and "nan"; it also keeps
    // front() below from being called on an empty text.
    if (Mantissa(text).empty()) return std::nullopt;
    bool negative = false;
    // from_chars does not take a leading plus, so either sign is removed here and the minus
    // applied at the end.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Beyond the range of a double ("1e999") the text is no usable number.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

bool HasSignificantLeadingZero(std::string_view text) noexcept {
    const std::string_view mantissa = Mantissa(text);
    const std::size_t integerDigits = mantissa.find('.');
    const std::size_t length = integerDigits == std::string_view::npos ? mantissa.size() : integerDigits;
    // In "0.5" the point stands at position 1, so the length is 1 and the zero is ordinary; "00.5"
    // gives 2. A text that is not numeric has length 0 and yields false before its first character
    // is read.
    return length >= 2 && mantissa[0] == '0';
}

bool ExceedsNumberPrecision(std::string_view text) noexcept {
    std::string_view mantissa = Mantissa(text);
    // Leading zeros, and zeros closing a fraction, carry no precision.
    while (!mantissa.empty() && (mantissa.front() == '0' || mantissa.front() == '.')) {
        mantissa.remove_prefix(1);
    }
    // "12.5000000000000000" shrinks to "12.5", three digits. Zeros closing a number without a
    // point stay and are counted.
    if (mantissa.find('.') != std::string_view::npos) {
        while (!mantissa.empty() && (mantissa.back() == '0' || mantissa.back() == '.')) {
            mantissa.remove_suffix(1);
        }
    }
    std::size_t digits = 0;
    for (char c : mantissa) digits += IsDigit(c) ? 1 : 0;
    return digits > 15;
}

int RoundHalfToEven(double value) noexcept {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it; the
    // two limits keep the cast in range for the same reason.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(std::nearbyint(value));  // the default rounding is to even
}

}  // namespace tessaly
