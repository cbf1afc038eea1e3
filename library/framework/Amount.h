// The fixed-point amount of the object library.
//
// Money, rates, most percentages and the qbXML version number are held as a
// signed 64-bit count of ten-thousandths (four decimal places, about
// +/-922 337 203 685 477.5807), so that 0.1 + 0.2 is exactly 0.3 and an
// amount read from a response is written back digit for digit. The text
// forms live in the converters (Convert.h); this type only holds the value.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "platform/error/Error.h"

namespace quadrel {

class Amount {
public:
    static constexpr std::int64_t kScale = 10000;  // units per whole

    constexpr Amount() noexcept = default;

    // The amount of `units` ten-thousandths.
    static constexpr Amount FromUnits(std::int64_t units) noexcept { return Amount(units); }

    // A whole number (a qbXML version such as 2, a count).
    static constexpr Amount FromWhole(std::int64_t whole) noexcept { return Amount(whole * kScale); }

    // The nearest amount to `value`, a tie going to the even ten-thousandth.
    // Raises the platform's overflow error outside the amount's range.
    static Amount FromDouble(double value) {
        const double scaled = value * static_cast<double>(kScale);
        if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) {
            throw Error(platform_errors::kOverflow, "Quadrel", "Overflow: the value does not fit in an amount");
        }
        return Amount(static_cast<std::int64_t>(std::nearbyint(scaled)));
    }

    constexpr std::int64_t Units() const noexcept { return units_; }
    double ToDouble() const noexcept { return static_cast<double>(units_) / static_cast<double>(kScale); }
    constexpr bool IsZero() const noexcept { return units_ == 0; }

    constexpr auto operator<=>(const Amount&) const noexcept = default;

    constexpr Amount operator-() const noexcept { return Amount(-units_); }
    constexpr Amount operator+(Amount o) const noexcept { return Amount(units_ + o.units_); }
    constexpr Amount operator-(Amount o) const noexcept { return Amount(units_ - o.units_); }
    constexpr Amount& operator+=(Amount o) noexcept { units_ += o.units_; return *this; }
    constexpr Amount& operator-=(Amount o) noexcept { units_ -= o.units_; return *this; }

    static constexpr Amount Max() noexcept { return Amount(std::numeric_limits<std::int64_t>::max()); }
    static constexpr Amount Min() noexcept { return Amount(std::numeric_limits<std::int64_t>::min()); }

private:
    explicit constexpr Amount(std::int64_t units) noexcept : units_(units) {}
    std::int64_t units_ = 0;
};

}  // namespace quadrel
