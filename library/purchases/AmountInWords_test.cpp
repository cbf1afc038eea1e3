// The amount line of a printed check: the spelled-out texts, blanks and
// all, and the amounts that have no words.
#include "library/purchases/AmountInWords.h"

#include <gtest/gtest.h>

#include <string>

#include "library/framework/Errors.h"

namespace quadrel {
namespace {

struct Spelled {
    std::int64_t units;  // ten-thousandths
    const char* text;
};

constexpr std::int64_t W(std::int64_t whole) { return whole * Amount::kScale; }

TEST(AmountInWordsTest, SpellsTheAmountLineExactly) {
    const Spelled cases[] = {
        {0, "Zero and 0/100"},
        {9950, "Zero and 0/100"},
        {5000, "Zero and 50/100"},
        {W(5) + 500, "Five and 5/100"},
        {W(10) + 1250, "Ten and 12/100"},
        {W(10) + 1350, "Ten and 14/100"},
        {W(12), "Twelve and 0/100"},
        {W(20), "Twenty  and 0/100"},
        {W(21), "Twenty One and 0/100"},
        {W(100), "One Hundred  and 0/100"},
        {W(115), "One Hundred Fifteen and 0/100"},
        {W(999) + 9900, "Nine Hundred Ninety Nine and 99/100"},
        {W(1000) + 100, "One thousand and 1/100"},
        {W(1020), "One thousand Twenty  and 0/100"},
        {W(1234) + 5600, "One thousand Two Hundred Thirty Four and 56/100"},
        {W(100100), "One Hundred  thousand One Hundred  and 0/100"},
        {W(1000020), "One million Twenty  and 0/100"},
        {W(1001000), "One million One thousand and 0/100"},
        {W(1234567) + 8900,
         "One million Two Hundred Thirty Four thousand Five Hundred Sixty Seven and 89/100"},
        {W(999999999) + 9900,
         "Nine Hundred Ninety Nine million Nine Hundred Ninety Nine thousand Nine Hundred Ninety Nine and 99/100"},
    };
    for (const Spelled& c : cases) {
        EXPECT_EQ(AmountInWords(Amount::FromUnits(c.units)), c.text) << c.units;
    }
}

TEST(AmountInWordsTest, GroupsBelowAThousandKeepTheirTrailingBlank) {
    EXPECT_EQ(WordsBelowThousand(0), "");
    EXPECT_EQ(WordsBelowThousand(20), "Twenty ");
    EXPECT_EQ(WordsBelowThousand(120), "One Hundred Twenty ");
    EXPECT_EQ(WordsBelowThousand(105), "One Hundred Five");
}

TEST(AmountInWordsTest, NegativeAmountsAndBillionsRaiseErrorNine) {
    for (const std::int64_t units : {W(-5), std::int64_t{-1}, W(1000000000), W(1500000000)}) {
        try {
            AmountInWords(Amount::FromUnits(units));
            ADD_FAILURE() << units << " gave a text";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 9u) << units;
        }
    }
}

}  // namespace
}  // namespace quadrel
