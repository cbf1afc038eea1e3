// Rounding exact amounts: the one home of the rules by which the library and
// the sandbox host round a quotient of whole units (an amount times a rate
// over the units' scale, a share of a total) and a number to a few decimals.
//
// A quotient exactly halfway between two wholes goes away from zero where
// QuickBooks rounds money (the host's cents, 1.005 at one to 1.01), or to the
// even whole where the library follows the currency arithmetic of the
// interface it keeps (a tax of 0.00005 over four decimals to 0.0000).
#pragma once

#include <string>

namespace platform {

enum class Tie { kAwayFromZero, kToEven };

// `numerator` / `denominator` rounded to the nearest whole, a tie by `tie`;
// `denominator` above 0. Both are 128-bit, so the product of two 64-bit
// amounts divides without overflow.
constexpr __int128 DivideRounded(__int128 numerator, __int128 denominator, Tie tie) noexcept {
    __int128 quotient = numerator / denominator;  // toward zero
    const __int128 remainder = numerator % denominator;
    const __int128 twice = 2 * (remainder < 0 ? -remainder : remainder);
    const bool odd = quotient % 2 != 0;
    if (twice > denominator || (twice == denominator && (tie == Tie::kAwayFromZero || odd))) {
        quotient += numerator < 0 ? -1 : 1;
    }
    return quotient;
}

// The digits of a finite number rounded to a count of decimals, a tie away
// from zero. The rounding works on the number's shortest decimal form, the
// digits it was read from or set with (0.000015, not the binary
// 0.0000149999...), so a number with no more decimals than that keeps its
// digits.
struct RoundedDigits {
    bool negative = false;  // below zero, even where every digit rounds to 0
    std::string whole;      // no leading zeros; "0" for none
    std::string fraction;   // exactly the decimals asked for
};
RoundedDigits RoundDigits(double value, int places);

// A number rounded so (RoundDigits read back); NaN and the infinities as they are.
double RoundToPlaces(double value, int places);

}  // namespace platform
