// Which cell texts are numbers, and their values.
//
// The grid holds every value as text. A text is numeric when it is a plain
// decimal number: an optional sign, digits with at most one decimal point
// (at least one digit in all) and an optional exponent, nothing around it.
// No thousands separators, currency signs or blanks: those stay text, so a
// number is never misread; nor a value beyond the range of a double. The
// reading does not depend on the locale.
#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

bool IsNumericText(std::string_view text) noexcept;

// The value of a numeric text; nullopt for any other text.
std::optional<double> ParseNumber(std::string_view text) noexcept;

// True when the integer part has more than one digit and begins with "0"
// ("0123", "-007"): a code whose zeros a number would lose. "0" and "0.5"
// have none.
bool HasSignificantLeadingZero(std::string_view text) noexcept;

// True when a numeric text has more significant digits than a double keeps
// (15), so that a number cell would change it (long account or card numbers).
bool ExceedsNumberPrecision(std::string_view text) noexcept;

// Rounds half to even ("2.5" to 2, "3.5" to 4), clamped to the int range.
int RoundHalfToEven(double value) noexcept;

}  // namespace tessaly
