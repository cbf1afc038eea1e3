// Exact money and decimals: reading and writing them, and products, shares
// and percentages rounded once, half away from zero, where binary doubles
// round the other way.
#include "sandbox/Money.h"

#include <gtest/gtest.h>

namespace qbsandbox {
namespace {

TEST(sandbox_Money, TextsReadToTheCentHalfAwayFromZeroAndWriteWithTwoDecimals) {
    const std::pair<const char*, const char*> cases[] = {
        {"750", "750.00"},    {"1.005", "1.01"},       {"-1.005", "-1.01"},  {"2.675", "2.68"},
        {"1.0049999", "1.00"}, {"9.995", "10.00"},     {"-0.004", "0.00"},   {".5", "0.50"},
        {"+3.1", "3.10"},     {"0012.30", "12.30"},    {"12.5%", "12.50"},   {"", "0.00"},
        {"abc", "0.00"},      {" 7.25", "7.25"},       {"999999999.995", "1000000000.00"},
        {"-999999999.995", "-1000000000.00"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Money::Parse(text).Text(), expected) << text;
}

TEST(sandbox_Money, DecimalsKeepFivePlacesAndWriteAsQuickBooksWritesQuantitiesAndPercentages) {
    struct Case {
        const char* text;
        const char* quantity;
        const char* percent;
    };
    const Case cases[] = {
        {"2", "2", "2.00"},          {"0.50", "0.5", "0.50"},      {"7.375", "7.375", "7.375"},
        {"-1.125", "-1.125", "-1.125"}, {"0.123456", "0.12346", "0.12346"}, {"-0.000004", "0", "0.00"},
        {"1000000000.00001", "1000000000.00001", "1000000000.00001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal::Parse(c.text).Text(), c.quantity) << c.text;
        EXPECT_EQ(Decimal::Parse(c.text).PercentText(), c.percent) << c.text;
    }
}

// The cases a double gets wrong: 1.005, 1.015 and 0.145 lie a hair below
// their half cent as binary fractions; near 10^9 a double keeps no
// thousandths at all.
TEST(sandbox_Money, ProductsSharesAndPercentagesRoundOnceHalfAwayFromZero) {
    struct Case {
        const char *quantity, *rate, *amount;
    };
    const Case products[] = {
        {"1", "1.005", "1.01"},   {"3", "0.335", "1.01"},   {"1", "2.675", "2.68"},
        {"0.285", "10", "2.85"},  {"10", "0.285", "2.85"},  {"1", "1.015", "1.02"},
        {"7", "0.145", "1.02"},   {"-1", "1.005", "-1.01"}, {"1", "999999999.995", "1000000000.00"},
        {"3", "333333333.335", "1000000000.01"}, {"0.00001", "0.00001", "0.00"}, {"2.5", "0.002", "0.01"},
    };
    for (const Case& c : products) {
        EXPECT_EQ(AmountAt(Decimal::Parse(c.quantity), Decimal::Parse(c.rate)).Text(), c.amount)
            << c.quantity << " at " << c.rate;
    }
    const Case percentages[] = {
        {"10", "10.05", "1.01"},   {"8.25", "35.50", "2.93"},  {"1", "35.50", "0.36"},
        {"0.5", "35.50", "0.18"},  {"10", "-10.05", "-1.01"},  {"8", "1000000000.05", "80000000.00"},
        {"7.375", "999999999.99", "73750000.00"},
    };
    for (const Case& c : percentages) {
        EXPECT_EQ(PercentOf(Decimal::Parse(c.quantity), Money::Parse(c.rate)).Text(), c.amount)
            << c.quantity << " % of " << c.rate;
    }
    // 20.00 off 200.00 of which 100.00 is taxable, 33.33 of 100.00 of
    // which a third is, nothing of nothing.
    EXPECT_EQ(ShareOf(Money::Parse("-20"), Money::Parse("100"), Money::Parse("200")).Text(), "-10.00");
    EXPECT_EQ(ShareOf(Money::Parse("-10.05"), Money::Parse("50"), Money::Parse("100")).Text(), "-5.03");
    EXPECT_EQ(ShareOf(Money::Parse("33.33"), Money::Parse("33.33"), Money::Parse("100")).Text(), "11.11");
    EXPECT_EQ(ShareOf(Money::Parse("5"), Money::Parse("5"), Money()).Text(), "0.00");
    EXPECT_EQ(Times(Decimal::Parse("0.33333"), Decimal::Parse("3")).Text(), "0.99999");
    EXPECT_EQ(Times(Decimal::Parse("1.00001"), Decimal::Parse("0.5")).Text(), "0.50001");
    EXPECT_EQ(WholeTimes(Decimal::Parse("7.5"), Decimal::Parse("2.5")), 3);
    EXPECT_EQ(WholeTimes(Decimal::Parse("-1"), Decimal::Parse("2")), 0);
}

}  // namespace
}  // namespace qbsandbox
