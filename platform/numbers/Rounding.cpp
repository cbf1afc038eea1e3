// Rounding a number's shortest decimal form.
#include "platform/numbers/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace platform {

RoundedDigits RoundDigits(double value, int places) {
    RoundedDigits out;
    // The shortest fixed form of any double: at most 309 integer digits, or
    // "0." and up to 327 decimals.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    out.negative = text.starts_with('-');
    if (out.negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto kept = static_cast<std::size_t>(places < 0 ? 0 : places);

    // The kept digits, whole and fraction together, then the rounding carry.
    std::string digits(whole);
    digits.append(fraction.substr(0, kept));
    digits.append(kept - std::min(kept, fraction.size()), '0');
    if (fraction.size() > kept && fraction[kept] >= '5') {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
        if (at == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[at - 1];
        }
    }
    // The whole part without its leading zeros, "0" when nothing is left.
    const std::string_view whole_digits = std::string_view(digits).substr(0, digits.size() - kept);
    const std::size_t first = whole_digits.find_first_not_of('0');
    out.whole = first == std::string_view::npos ? std::string(1, '0') : std::string(whole_digits.substr(first));
    out.fraction = digits.substr(digits.size() - kept);
    return out;
}

double RoundToPlaces(double value, int places) {
    if (!std::isfinite(value)) return value;
    const RoundedDigits digits = RoundDigits(value, places);
    std::string text = digits.negative ? "-" : "";
    text.append(digits.whole).append(".").append(digits.fraction).append("0");
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

}  // namespace platform
