// Tests of the cell text of dates, amounts, numbers and custom fields.
#include "exporter/readers/CellText.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::readers {
namespace {

using quadrel::Amount;
using quadrel::OleDate;

TEST(exporter_CellText, DatesInTheGeneralFormAndTheZeroDateEmpty) {
    EXPECT_EQ(DateCell(OleDate::FromParts(2024, 1, 15)), "1/15/2024");
    EXPECT_EQ(DateCell(OleDate::FromParts(2024, 1, 15, 15, 4, 5)), "1/15/2024 3:04:05 PM");
    EXPECT_EQ(DateCell(OleDate::FromParts(2024, 12, 5, 0, 0, 1)), "12/5/2024 12:00:01 AM");
    EXPECT_EQ(DateCell(OleDate::FromParts(2024, 2, 29)), "2/29/2024");
    EXPECT_EQ(DateCell(OleDate::FromParts(2024, 7, 4, 12, 30, 59)), "7/4/2024 12:30:59 PM");
    EXPECT_EQ(DateCell(OleDate::FromParts(1999, 10, 31, 23, 10, 0)), "10/31/1999 11:10:00 PM");
    // A date the record does not hold.
    EXPECT_EQ(DateCell(OleDate{}), "");
}

TEST(exporter_CellText, NumbersWithoutTrailingZerosOrLocale) {
    const struct {
        std::int64_t units;
        const char* text;
    } amounts[] = {
        {9500000, "950"}, {25000, "2.5"}, {-125, "-0.0125"}, {1, "0.0001"}, {0, "0"}, {-10000, "-1"},
        {8925000, "892.5"}, {123456789, "12345.6789"},
    };
    for (const auto& a : amounts) EXPECT_EQ(CurrencyCell(Amount::FromUnits(a.units)), a.text) << a.units;
    EXPECT_EQ(CurrencyCell(Amount::Min()), "-922337203685477.5808");

    EXPECT_EQ(FlagCell(true), "True");
    EXPECT_EQ(FlagCell(false), "False");
}

// Quantities, rates and prices as the company holds them: the shortest text
// that reads back as the same value, every digit and no single-precision
// rounding, and never an exponent, however small or large the value.
TEST(exporter_CellText, NumbersAsHeldInTheirShortestText) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {10, "10"},
        {0.1, "0.1"},
        {19.99, "19.99"},
        {12345.678, "12345.678"},
        {0.12345678901234567, "0.12345678901234566"},  // the text of the double nearest
        {1.0 / 3, "0.3333333333333333"},
        {12345678, "12345678"},
        {1.0823, "1.0823"},
        {-2.5, "-2.5"},
        {-0.0, "0"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {-0.00001, "-0.00001"},
        {-0.000015, "-0.000015"},
        {1234567.12345, "1234567.12345"},
        {1e-10, "0.0000000001"},
        {999999999999999, "999999999999999"},
        {1.5e15, "1500000000000000"},
        {1e21, "1000000000000000000000"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(NumberCell(n.value), n.text) << n.text;
        EXPECT_EQ(std::stod(NumberCell(n.value)), n.value) << n.text;
    }
}

TEST(exporter_CellText, CustomFieldValuesInTheirOwnForm) {
    EXPECT_EQ(CustomFieldCell(quadrel::DataExtVariant{}), "");
    EXPECT_EQ(CustomFieldCell(std::string("NW-1, \"x\"")), "NW-1, \"x\"");
    EXPECT_EQ(CustomFieldCell(std::int32_t{42}), "42");
    EXPECT_EQ(CustomFieldCell(Amount::FromUnits(12500)), "1.25");
    EXPECT_EQ(CustomFieldCell(12345.678), "12345.678");
    EXPECT_EQ(CustomFieldCell(OleDate::FromParts(2024, 3, 1)), "3/1/2024");
    EXPECT_EQ(CustomFieldCell(OleDate{}), "");
}

}  // namespace
}  // namespace tessaly::readers
