// The rounding rules: every tie each rule meets, both signs, exact halves
// that binary fractions would miss, and quotients of 64-bit products.
#include "platform/numbers/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

TEST(platform_Rounding, QuotientsRoundToTheNearestWholeAndTiesByTheirRule) {
    constexpr __int128 kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        __int128 numerator, denominator;
        __int128 away, even;  // the quotient a tie away from zero gives, and a tie to even
    } cases[] = {
        {0, 7, 0, 0},
        {14, 10, 1, 1},    {16, 10, 2, 2},    {-14, 10, -1, -1}, {-16, 10, -2, -2},
        // Halves: away from zero, or to the even whole.
        {5, 10, 1, 0},     {15, 10, 2, 2},    {25, 10, 3, 2},
        {-5, 10, -1, 0},   {-15, 10, -2, -2}, {-25, 10, -3, -2},
        // A cent of 1.005 at a quantity of one (ten-thousandths of a cent over
        // the host's scale), and of -1.005.
        {1'005'000'000, 10'000'000, 101, 100}, {-1'005'000'000, 10'000'000, -101, -100},
        // The library's hundredth of 0.0050 and of 0.0150 (ten-thousandths).
        {50, 100, 1, 0},   {150, 100, 2, 2},
        // An odd denominator has no ties.
        {7, 3, 2, 2},      {-7, 3, -2, -2},   {8, 3, 3, 3},
        // The product of two of the largest amounts over their scale.
        {kMax * kMax, kMax, kMax, kMax},
        {kMax * 10'000 + 5'000, 10'000, kMax + 1, kMax + 1},
        {-(kMax * 10'000 + 5'000), 10'000, -kMax - 1, -kMax - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long double>(c.numerator) / static_cast<long double>(c.denominator));
        EXPECT_TRUE(DivideRounded(c.numerator, c.denominator, Tie::kAwayFromZero) == c.away);
        EXPECT_TRUE(DivideRounded(c.numerator, c.denominator, Tie::kToEven) == c.even);
    }
    static_assert(DivideRounded(25, 10, Tie::kToEven) == 2);
}

TEST(platform_Rounding, NumbersRoundOnTheDigitsTheyWereWrittenWith) {
    const struct {
        double value;
        int places;
        const char* whole;
        const char* fraction;
        double rounded;
    } cases[] = {
        {12.34567, 5, "12", "34567", 12.34567},       // no more decimals: as it was
        {1.234565, 5, "1", "23457", 1.23457},         // a decimal tie goes away from zero
        {-1.234565, 5, "1", "23457", -1.23457},
        {0.000015, 5, "0", "00002", 0.00002},         // its binary value lies below the tie
        {0.0000025, 5, "0", "00000", 0.0},
        {0.999995, 5, "1", "00000", 1.0},             // the carry reaches the whole part
        {-9.999995, 5, "10", "00000", -10.0},
        {1234.56, 0, "1235", "", 1235.0},
        {0.5, 0, "1", "", 1.0},
        {123456789.123456, 5, "123456789", "12346", 123456789.12346},
        {2.5, 6, "2", "500000", 2.5},
        {1e20, 5, "100000000000000000000", "00000", 1e20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const RoundedDigits digits = RoundDigits(c.value, c.places);
        EXPECT_EQ(digits.negative, c.value < 0);
        EXPECT_EQ(digits.whole, c.whole);
        EXPECT_EQ(digits.fraction, c.fraction);
        EXPECT_EQ(RoundToPlaces(c.value, c.places), c.rounded);
    }
    // A negative number whose digits all round away keeps its sign.
    EXPECT_TRUE(RoundDigits(-0.000001, 5).negative);
    EXPECT_TRUE(std::signbit(RoundToPlaces(-0.000001, 5)));
    EXPECT_TRUE(std::isnan(RoundToPlaces(std::nan(""), 5)));
    EXPECT_EQ(RoundToPlaces(-std::numeric_limits<double>::infinity(), 5), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace platform
