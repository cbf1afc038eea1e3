// Exact money and decimals: reading and writing them, and the one rounding
// rule (half away from zero) of their products and shares.
#include "sandbox/Money.h"

#include <cstdlib>
#include <limits>

#include "platform/numbers/Rounding.h"
#include "platform/text/Blank.h"

namespace qbsandbox {
namespace {

using Wide = __int128;

constexpr Wide kLimit = std::numeric_limits<std::int64_t>::max();

using platform::IsBlank;

// The decimal a text begins with, in units of 10^-places, rounded half away
// from zero; the digits stop at the first character that is none. Beyond
// what 64 bits hold it stays at their limit.
std::int64_t ParseUnits(std::string_view text, int places) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Wide units = 0;
    int decimals = -1;  // none before the point
    bool up = false;
    for (char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (decimals >= places) {
            // The first digit dropped decides: half or more goes away from zero.
            if (decimals == places) up = c >= '5';
            ++decimals;
            continue;
        }
        if (decimals >= 0) ++decimals;
        if (units <= kLimit) units = units * 10 + (c - '0');
    }
    for (int scale = decimals < 0 ? 0 : decimals; scale < places; ++scale) {
        if (units <= kLimit) units *= 10;
    }
    if (up) ++units;
    if (units > kLimit) units = kLimit;
    return static_cast<std::int64_t>(negative ? -units : units);
}

// `numerator` / `denominator` (positive), rounded half away from zero:
// QuickBooks' rule for money.
Wide DivideRounded(Wide numerator, Wide denominator) {
    return platform::DivideRounded(numerator, denominator, platform::Tie::kAwayFromZero);
}

std::int64_t Narrow(Wide value) {
    if (value > kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return -std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

// `units` of 10^-places written out with every place.
std::string Digits(std::int64_t units, int places) {
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);  // never the lowest: Narrow keeps it out
    if (digits.size() <= static_cast<std::size_t>(places)) {
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

}  // namespace

Money Money::Parse(std::string_view text) { return Money(ParseUnits(text, 2)); }

std::string Money::Text() const { return Digits(cents_, 2); }

Decimal Decimal::Parse(std::string_view text) { return Decimal(ParseUnits(text, kPlaces)); }

std::string Decimal::Text() const {
    std::string text = Digits(units_, kPlaces);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string Decimal::PercentText() const {
    std::string text = Digits(units_, kPlaces);
    const std::size_t point = text.find('.');
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
    return text;
}

Money AmountAt(Decimal quantity, Decimal rate) {
    const Wide product = static_cast<Wide>(quantity.Units()) * rate.Units();  // 10^-10
    return Money::FromCents(Narrow(DivideRounded(product, static_cast<Wide>(Decimal::kUnit) * Decimal::kUnit / 100)));
}

Money PercentOf(Decimal percent, Money amount) {
    const Wide product = static_cast<Wide>(amount.Cents()) * percent.Units();  // cents, 10^-5, percent
    return Money::FromCents(Narrow(DivideRounded(product, static_cast<Wide>(Decimal::kUnit) * 100)));
}

Money ShareOf(Money amount, Money part, Money whole) {
    if (whole.IsZero()) return {};
    Wide numerator = static_cast<Wide>(amount.Cents()) * part.Cents();
    Wide denominator = whole.Cents();
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Money::FromCents(Narrow(DivideRounded(numerator, denominator)));
}

Decimal Times(Decimal a, Decimal b) {
    return Decimal::FromUnits(Narrow(DivideRounded(static_cast<Wide>(a.Units()) * b.Units(), Decimal::kUnit)));
}

std::int64_t WholeTimes(Decimal whole, Decimal part) {
    if (!part.IsPositive() || !whole.IsPositive()) return 0;
    return whole.Units() / part.Units();
}

}  // namespace qbsandbox
