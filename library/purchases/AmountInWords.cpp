// The amount line of a printed check: the word table and the spelling.
#include "library/purchases/AmountInWords.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "library/framework/Errors.h"

namespace quadrel {
namespace {

// The number words: 0 to 19, then the tens words 20 to 90 at 18 + the tens
// digit, then an empty entry.
constexpr std::array<std::string_view, 29> kWords = {
    "Zero",     "One",     "Two",       "Three",    "Four",     "Five",    "Six",     "Seven",
    "Eight",    "Nine",    "Ten",       "Eleven",   "Twelve",   "Thirteen", "Fourteen", "Fifteen",
    "Sixteen",  "Seventeen", "Eighteen", "Nineteen", "Twenty",  "Thirty",  "Forty",   "Fifty",
    "Sixty",    "Seventy", "Eighty",    "Ninety",   "",
};

constexpr std::uint32_t kSubscriptOutOfRange = 9;
constexpr std::int64_t kMillion = 1'000'000;

[[noreturn]] void RefuseAmount() { throw Error(kSubscriptOutOfRange, "Quadrel", "Subscript out of range"); }

}  // namespace

std::string WordsBelowThousand(int n) {
    std::string text;
    const int hundreds = n / 100;
    if (hundreds != 0) {
        text.append(kWords[static_cast<std::size_t>(hundreds)]).append(" Hundred ");
        n -= 100 * hundreds;
    }
    const int tens = n / 10;
    if (tens >= 2) {
        text.append(kWords[static_cast<std::size_t>(tens + 18)]).append(" ");
        n -= 10 * tens;
    } else if (tens == 1) {
        text.append(kWords[static_cast<std::size_t>(n)]);
        n = 0;
    }
    if (n % 10 != 0) text.append(kWords[static_cast<std::size_t>(n % 10)]);
    return text;
}

std::string AmountInWords(Amount amount) {
    const std::int64_t units = amount.Units();
    if (units < 0 || units >= 1000 * kMillion * Amount::kScale) RefuseAmount();

    // The cents of the amount below a million, rounded half to even, never
    // carried into the whole part (.995 gives 0).
    const std::int64_t below_million = units % (kMillion * Amount::kScale);
    const std::int64_t hundredths = below_million / 100;
    const std::int64_t rest = below_million % 100;
    std::int64_t cents = hundredths;
    if (rest > 50 || (rest == 50 && hundredths % 2 != 0)) ++cents;
    cents %= 100;

    const std::int64_t whole = units / Amount::kScale;
    const int millions = static_cast<int>(whole / kMillion);
    const int thousands = static_cast<int>((whole / 1000) % 1000);
    const int ones = static_cast<int>(whole % 1000);

    std::string text;
    if (millions != 0) text.append(WordsBelowThousand(millions)).append(" million ");
    if (thousands != 0) text.append(WordsBelowThousand(thousands)).append(" thousand ");
    if (ones != 0) text.append(WordsBelowThousand(ones)).append(" ");
    if (text.empty()) text = "Zero ";
    text.append("and ").append(std::to_string(cents)).append("/100");
    return text;
}

}  // namespace quadrel
