// The value converters: the exact text forms QuickBooks receives and the
// library accepts back.
#include "library/framework/Convert.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "platform/text/testing/DateTextCases.h"
#include "platform/text/testing/DecimalCommaLocale.h"

namespace quadrel {
namespace {

// Passes through a double, so cases that hinge on an exact unit build the amount with FromUnits or
// read it from text instead.
Amount Amt(double v) { return Amount::FromDouble(v); }

// Month, day, hour, minute and second all differ, so a swapped field shows up, and the one-digit
// minute and second exercise zero padding.
OleDate Nov18() { return OleDate::FromParts(2011, 11, 18, 14, 5, 9); }

// Runs `f`, drops its result and gives the number of the Error it threw, or 0 when it returned
// normally. An exception of another type passes through and fails the test.
template <class F>
std::uint32_t FailureNumber(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

// Amounts are exact ten-thousandths: the cents are rounded from the exact
// value, half away from zero, with no allowance for binary error.
TEST(FormatQbAmount, RoundsTheExactAmountHalfAwayFromZero) {
    // WriteHundredths adds 50 to the magnitude in ten-thousandths and divides by 100: 1.0049 is
    // 10049, giving 100, while 1.005 is 10050, giving 101. The sign is put back afterwards, so
    // negatives mirror positives, and -0.004 comes to 0 and loses its minus. The last case is the
    // largest amount; adding 50 to it fits only because the sum is done in 128 bits.
    const struct {
        const char* read;
        const char* text;
    } cases[] = {
        {"1.0049", "1.00"},  {"1.005", "1.01"},   {"-1.005", "-1.01"}, {"2.675", "2.68"},
        {"10", "10.00"},     {"0", "0.00"},       {"1234567.5", "1234567.50"},
        {"2.345", "2.35"},   {"-2.345", "-2.35"}, {"2.344", "2.34"},   {"2.3441", "2.34"},
        {"2.354", "2.35"},   {"-2.3461", "-2.35"}, {"-0.004", "0.00"}, {"-0.005", "-0.01"},
        {"0.0049", "0.00"},  {"-2.3", "-2.30"},   {"123456789012.34", "123456789012.34"},
        {"922337203685477.5807", "922337203685477.58"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatQbAmount(ParseQbAmount(c.read)), c.text) << c.read;
}

// Quantities, prices and rates are written back with the digits they were
// read with; a value of more decimals than the mask carries is rounded at
// its own decimal digits, half away from zero.
TEST(FormatQbFixed5, WritesWhatWasReadDigitForDigit) {
    // The mask sets a minimum of seven integer digits, so 12345678.5 keeps its eight. Rounding
    // 9.999995 carries into the integer part before the padding is applied, and -0.0000049 rounds
    // to zero and so drops its sign.
    const struct {
        const char* read;
        const char* text;
    } cases[] = {
        {"1234.56", "0001234.56000"},    {"12345.678", "0012345.67800"}, {"0.00001", "0000000.00001"},
        {"99999.99999", "0099999.99999"}, {"19.99", "0000019.99000"},    {"-0.25", "-0000000.25000"},
        {"1234567.12345", "1234567.12345"}, {"12345678.5", "12345678.50000"}, {"", "0000000.00000"},
        {"1.234565", "0000001.23457"},   {"1.234564999", "0000001.23456"}, {"9.999995", "0000010.00000"},
        {"-0.000005", "-0000000.00001"}, {"-0.0000049", "0000000.00000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatQbFixed5(ParseQbNumber(c.read)), c.text) << c.read;
    EXPECT_EQ(FormatQbFixed5(0.1 + 0.2), "0000000.30000");  // a computed value
    // Only the leading digits are compared; they show that a huge value is written out in full,
    // without padding or exponent.
    EXPECT_EQ(FormatQbFixed5(1e300).substr(0, 4), "1000");
    EXPECT_EQ(FormatQbFixed5(4.9e-324), "0000000.00000");
}

TEST(FormatMasks, PadDigitsAndKeepTheSignInFront) {
    EXPECT_EQ(FormatQbFixed4(Amt(-1.5)), "-0000001.5000");
    EXPECT_EQ(FormatQbFixed4(Amt(1)), "0000001.0000");
    EXPECT_EQ(FormatQbFixed4(Amt(12345678.25)), "12345678.2500");  // extra integer digits kept
    EXPECT_EQ(FormatQbFixed5(3), "0000003.00000");
    EXPECT_EQ(FormatQbFixed5(12.125), "0000012.12500");
    EXPECT_EQ(FormatQbDecimal6(1.5), "1.500000");
    EXPECT_EQ(FormatQbDecimal6(0.25), "0.250000");
    EXPECT_EQ(FormatQbDecimal6(1234.567891), "1234.567891");
    // A tie at the seventh decimal moves away from zero, so the result is not zero and keeps its
    // minus.
    EXPECT_EQ(FormatQbDecimal6(-0.0000005), "-0.000001");
    EXPECT_EQ(FormatQbDisplayAmount(Amt(1234.5)), "1,234.50");
    // Commas go into the integer digits before the sign is added, so the minus never counts as a
    // digit when grouping in threes.
    EXPECT_EQ(FormatQbDisplayAmount(Amt(-1234567.005)), "-1,234,567.01");
    EXPECT_EQ(FormatQbDisplayAmount(Amt(12)), "12.00");
    // The int converts to bool, so -1 counts as true just as 1 does.
    EXPECT_EQ(FormatBoolFlag(-1), "1");
    EXPECT_EQ(FormatBoolFlag(1), "1");
    EXPECT_EQ(FormatBoolFlag(0), "0");
}

// Percentages go back in the shortest form of their value: no mask, no
// exponent, no trailing zeros.
TEST(FormatQbNumber, WritesTheShortestFixedForm) {
    // Negative zero is caught by the comparison with 0.0 before std::to_chars, which would write
    // its sign. The values 0.00001 and 1e20 check that the fixed format is used, not an exponent.
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"}, {-10, "-10"}, {0.125, "0.125"}, {-0.0, "0"}, {0.00001, "0.00001"},
                 {1e20, "100000000000000000000"}, {7.3, "7.3"}};
    for (const auto& c : cases) EXPECT_EQ(FormatQbNumber(c.value), c.text) << c.value;
}

TEST(ParseQbAmount, ReadsDecimalsAndOneTrailingPercent) {
    EXPECT_EQ(ParseQbAmount("12.5%"), Amt(12.5));
    EXPECT_EQ(ParseQbAmount(""), Amount());
    EXPECT_EQ(ParseQbAmount("-3"), Amt(-3));
    EXPECT_EQ(ParseQbAmount("0.05"), Amount::FromUnits(500));
    EXPECT_EQ(ParseQbAmount("1.23455"), Amount::FromUnits(12346));  // tie to even
    // The kept digits 12344 are already even, so the tie leaves them. In the next case the 1 after
    // the 5 makes the rest more than half, so it rounds up to 12345.
    EXPECT_EQ(ParseQbAmount("1.23445"), Amount::FromUnits(12344));
    EXPECT_EQ(ParseQbAmount("1.234451"), Amount::FromUnits(12345));
    EXPECT_EQ(ParseQbAmount("922337203685477.5807"), Amount::Max());
    // Only one percent sign at the very end is dropped, and what remains must be plain digits with
    // at least one of them, so "-" and "." fail too.
    for (const char* bad : {"12.5%%", "1%2", "abc", "-", ".", "1,234.50", "1e5"}) {
        EXPECT_EQ(FailureNumber([&] { ParseQbAmount(bad); }), platform_errors::kTypeMismatch) << bad;
    }
    // Scaled by 10000 this is 9223372036854780000, just above the 64-bit limit, and is refused
    // while the integer digits are still being read.
    EXPECT_EQ(FailureNumber([] { ParseQbAmount("922337203685478"); }), platform_errors::kOverflow);
}

TEST(ParseQbNumberAndPercent, KeepEveryDigit) {
    EXPECT_EQ(ParseQbNumber("1.234567"), 1.234567);
    EXPECT_EQ(ParseQbNumber("0.00001"), 0.00001);
    EXPECT_EQ(ParseQbNumber(" -12.5 "), -12.5);
    EXPECT_EQ(ParseQbNumber(""), 0.0);
    EXPECT_EQ(ParseQbPercent("12.5%"), 12.5);
    EXPECT_EQ(ParseQbPercent("1.234567"), 1.234567);
    EXPECT_EQ(ParseQbPercent(""), 0.0);
    // std::from_chars reports out of range for both tiny and huge values; ReadNumber tells them
    // apart by looking for a nonzero integer digit.
    EXPECT_EQ(ParseQbPercent("0." + std::string(400, '0') + "1"), 0.0);  // below a double: 0
    // SplitDecimal has to run first, since std::from_chars by itself would accept "1e5" and "inf".
    for (const char* bad : {"x", "12.5%", "1e5", "1,5", "-", "inf"}) {
        EXPECT_EQ(FailureNumber([&] { ParseQbNumber(bad); }), platform_errors::kTypeMismatch) << bad;
    }
    EXPECT_EQ(FailureNumber([] { ParseQbPercent("12.5%%"); }), platform_errors::kTypeMismatch);
    EXPECT_EQ(FailureNumber([] { ParseQbPercent("1" + std::string(400, '0')); }), platform_errors::kOverflow);
}

TEST(ParseQbDateTime, ReadsTheFixedLayoutAsWallClockTime) {
    EXPECT_EQ(ParseQbDateTime("2011-11-18T14:05:09-08:00"), Nov18());
    EXPECT_EQ(ParseQbDateTime("2011-11-18T14:05:09"), Nov18());
    EXPECT_EQ(ParseQbDateTime("2011-11-18"), OleDate::FromParts(2011, 11, 18));
    EXPECT_EQ(ParseQbDateTime("2011-02-30"), OleDate::FromParts(2011, 3, 2));
    EXPECT_EQ(ParseQbDateTime("2011-13-01"), OleDate::FromParts(2012, 1, 1));
    // Positions 6 and 7 hold "1-", which is no number, so the fixed layout gives up and
    // ParseGeneralDate reads the text.
    EXPECT_EQ(ParseQbDateTime("2011-1-5"), OleDate::FromParts(2011, 1, 5));
    EXPECT_EQ(ParseQbDateTime("2011/11/18 2:05 PM"), OleDate::FromParts(2011, 11, 18, 14, 5, 0));
    EXPECT_TRUE(ParseQbDateTime("None").IsNone());
    EXPECT_TRUE(ParseQbDateTime("").IsNone());
    // "2011-02-30" alone rolls over, but with an incomplete time the fixed layout fails and the
    // general reading refuses a day that does not exist.
    for (const char* bad : {"none", "18.11.2011", "11/18/2011", "2011-02-30T", "2011-02-30 10:00", "tomorrow"}) {
        EXPECT_EQ(FailureNumber([&] { ParseQbDateTime(bad); }), platform_errors::kTypeMismatch) << bad;
    }
}

// The general conversion reads the shared date texts in the general form:
// what that form refuses is a type mismatch.
TEST(ParseGeneralDate, ReadsTheSharedCasesInTheGeneralForm) {
    for (const platform::testing::DateTextCase& c : platform::testing::kDateTextCases) {
        SCOPED_TRACE(c.text);
        if (c.general == nullptr) {
            EXPECT_EQ(FailureNumber([&] { ParseGeneralDate(c.text); }), platform_errors::kTypeMismatch);
            continue;
        }
        const CivilDateTime d = ParseGeneralDate(c.text).ToCivil();
        // An OleDate does not tell a missing time from midnight, so the expected text decides:
        // yyyy-mm-dd is exactly 10 characters.
        const bool timed = std::string_view(c.general).size() > 10;
        EXPECT_EQ(platform::testing::Shown(platform::DateTimeFields{
                      {d.year, d.month, d.day}, d.hour, d.minute, d.second, timed}),
                  c.general);
        if (!timed) {
            EXPECT_EQ(d.hour + d.minute + d.second, 0);
        }
    }
}

TEST(OleDate, CountsDaysFromTheEpochBothWays) {
    EXPECT_EQ(OleDate::FromParts(1899, 12, 30).Days(), 0.0);
    EXPECT_EQ(OleDate::FromParts(1900, 1, 1).Days(), 2.0);
    EXPECT_EQ(OleDate::FromParts(2011, 11, 18).Days(), 40865.0);
    // The time of day extends the day number away from zero: day -1 at 6:00 is -1.25, not -0.75.
    EXPECT_EQ(OleDate::FromParts(1899, 12, 29, 6, 0, 0).Days(), -1.25);
    EXPECT_EQ(OleDate(-1.25).ToCivil(), (CivilDateTime{1899, 12, 29, 6, 0, 0}));
    EXPECT_EQ(Nov18().ToCivil(), (CivilDateTime{2011, 11, 18, 14, 5, 9}));
    // 86399/86400 of a day has no exact binary form, so this checks that the last second survives
    // the round trip.
    EXPECT_EQ(OleDate::FromParts(2012, 2, 29, 23, 59, 59).ToCivil(), (CivilDateTime{2012, 2, 29, 23, 59, 59}));
}

TEST(FormatQbDate, WritesTheDayOnlyAndNoneForNoDate) {
    EXPECT_EQ(FormatQbDate(OleDate()), "None");
    EXPECT_EQ(FormatQbDate(Nov18()), "2011-11-18");
    EXPECT_EQ(FormatQbDate(OleDate::FromParts(812, 1, 2)), "0812-01-02");
}

TEST(FormatQbDateTime, FollowsTheSessionVersion) {
    ScopedSessionForTesting session;
    EXPECT_EQ(FormatQbDateTime(Nov18()), "2011-11-18");  // no session: version 0
    session.Version(2.0);
    EXPECT_EQ(FormatQbDateTime(Nov18()), "2011-11-18T14:05:09");
    // The check for no date comes before the version is looked at.
    EXPECT_EQ(FormatQbDateTime(OleDate()), "None");
    session.Version(1.1);
    EXPECT_EQ(FormatQbDateTime(Nov18()), "2011-11-18");
}

TEST(Converters, IgnoreTheProcessLocale) {
    const platform::DecimalCommaLocale comma;
    if (!comma.Name()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FormatQbFixed5(1.5), "0000001.50000");
    EXPECT_EQ(FormatQbDecimal6(1.5), "1.500000");
    EXPECT_EQ(ParseQbPercent("1.5"), 1.5);
    // The one-digit month sends this through ParseGeneralDate, so that path is checked under the
    // locale as well.
    EXPECT_EQ(ParseQbDateTime("2011/1/5"), OleDate::FromParts(2011, 1, 5));
}

}  // namespace
}  // namespace quadrel
