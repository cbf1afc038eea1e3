// The time interval: its guard, its text form and the plain number reader
// behind FromString.
#include "library/framework/TimeInterval.h"

#include <cmath>
#include <charconv>
#include <system_error>
#include <limits>

#include "library/framework/ErrorTable.h"

namespace quadrel {
namespace {

// The number at the start of `text`, read as a plain number reader does:
// blanks, tabs and line feeds skipped, reading stops at the first character
// that cannot continue a decimal number, no number gives 0. Rounded to the
// nearest whole number, a half to the even one.
std::int32_t LeadingNumber(std::string_view text) {
    std::string number;
    bool digits = false, point = false;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    skip();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // An exponent ("E" or "D", optional sign, digits) only when digits follow.
    if (digits && i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
        bool exp_digits = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            exponent += text[j++];
            exp_digits = true;
        }
        if (exp_digits) number += exponent;
    }
    if (!digits) return 0;
    std::string_view digits_text = number;
    if (!digits_text.empty() && digits_text.front() == '+') digits_text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits_text.data(), digits_text.data() + digits_text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) throw Overflow(text);
    value = std::nearbyint(value);
    if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())) {
        throw Overflow(text);
    }
    return static_cast<std::int32_t>(value);
}

// Takes the number before the first `marker` off the front of `rest`.
std::int32_t TakePart(std::string& rest, char marker) {
    const auto at = rest.find(marker);
    if (at == std::string::npos) return 0;
    const std::int32_t value = LeadingNumber(std::string_view(rest).substr(0, at));
    rest.erase(0, at + 1);
    return value;
}

}  // namespace

namespace detail {
void SetObjectState(yxTimeInterval& interval, ywEnumObjectState state) noexcept { interval.state_ = state; }
}  // namespace detail

void yxTimeInterval::Guard() const {
    // The parts are changeable only while the interval is New.
    if (state_ != ywObjectStateNew) {
        Raise(ErrorId::FieldNotModifiable, "yxTimeInterval");
    }
}

void yxTimeInterval::SetHours(std::int32_t hours) {
    Guard();
    hours_ = hours;
}

void yxTimeInterval::SetMinutes(std::int32_t minutes) {
    Guard();
    minutes_ = minutes;
}

void yxTimeInterval::SetSeconds(std::int32_t seconds) {
    Guard();
    seconds_ = seconds;
}

bool yxTimeInterval::IsZero() const {
    const std::int64_t sum = std::int64_t{hours_} + minutes_ + seconds_;
    if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min()) {
        throw Overflow(ToQBString());
    }
    return sum == 0;
}

void yxTimeInterval::FromString(std::string_view text) {
    std::string rest;
    rest.reserve(text.size());
    for (char c : text) rest += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    rest.erase(0, 2);  // "PT"
    const std::int32_t hours = TakePart(rest, 'H');
    const std::int32_t minutes = TakePart(rest, 'M');
    const std::int32_t seconds = TakePart(rest, 'S');
    hours_ = hours;
    minutes_ = minutes;
    seconds_ = seconds;
}

std::string yxTimeInterval::ToQBString() const {
    return "PT" + std::to_string(hours_) + "H" + std::to_string(minutes_) + "M" + std::to_string(seconds_) + "S";
}

}  // namespace quadrel
