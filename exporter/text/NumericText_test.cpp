// Tests of the numeric test of cell texts.
#include "exporter/text/NumericText.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Checks which texts count as numbers, their values, and the two tests for digits a number cell
// would lose, with rounding at the end. Each list names the failing text in its message.
TEST(exporter_NumericText, PlainDecimalNumbersOnly) {
    for (const char* yes : {"0", "123", "-10.00", "+5", "0.5", ".5", "5.", "1e3", "2.5E-3"}) {
        EXPECT_TRUE(IsNumericText(yes)) << yes;
    }
    // Blanks, separators and currency signs make a text non-numeric, as does a value too large for
    // a double.
    for (const char* no : {"", " 1", "1 ", "1,234", "$5", "1e", "e3", "--1", "1.2.3", "inf", "nan",
                           "0x10", "1e999", "12a"}) {
        EXPECT_FALSE(IsNumericText(no)) << no;
    }
    EXPECT_EQ(ParseNumber("-10.25"), -10.25);
    EXPECT_EQ(ParseNumber("+5"), 5.0);
}

TEST(exporter_NumericText, LeadingZerosAndPrecision) {
    for (const char* yes : {"0123", "-007", "00", "00.5"}) EXPECT_TRUE(HasSignificantLeadingZero(yes)) << yes;
    for (const char* no : {"0", "0.5", "10", "-0.25", "word"}) EXPECT_FALSE(HasSignificantLeadingZero(no)) << no;
    // Exactly 15 digits still fit; the card number below has 16.
    EXPECT_FALSE(ExceedsNumberPrecision("123456789012345"));
    EXPECT_FALSE(ExceedsNumberPrecision("0.000123456789012345"));
    EXPECT_FALSE(ExceedsNumberPrecision("12.5000000000000000"));
    EXPECT_TRUE(ExceedsNumberPrecision("4111111111111111"));  // a card number
    EXPECT_EQ(RoundHalfToEven(2.5), 2);
    EXPECT_EQ(RoundHalfToEven(3.5), 4);
    // The tie goes to the even neighbour, not away from zero.
    EXPECT_EQ(RoundHalfToEven(-2.5), -2);
}

}  // namespace
}  // namespace tessaly
