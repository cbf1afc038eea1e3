// Calendar arithmetic of dates: adding days keeps the time of day, day
// counts ignore it, on both sides of the epoch.
#include "library/framework/OleDate.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(OleDateArithmetic, AddingDaysKeepsTheTimeOfDay) {
    const struct {
        OleDate from;
        std::int64_t days;
        OleDate to;
    } cases[] = {
        {OleDate::FromParts(2024, 1, 15, 9, 30), 30, OleDate::FromParts(2024, 2, 14, 9, 30)},
        {OleDate::FromParts(2024, 3, 1), -1, OleDate::FromParts(2024, 2, 29)},
        // Across 30 December 1899, where the fraction turns to count from
        // the other side.
        {OleDate::FromParts(1900, 1, 1, 6), -5, OleDate::FromParts(1899, 12, 27, 6)},
        {OleDate::FromParts(1899, 12, 27, 18), 4, OleDate::FromParts(1899, 12, 31, 18)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.from.PlusDays(c.days), c.to) << c.from.Days() << " + " << c.days;
}

TEST(OleDateArithmetic, AddingMonthsStopsAtTheMonthsLastDay) {
    const struct {
        OleDate from;
        std::int64_t months;
        OleDate to;
    } cases[] = {
        {OleDate::FromParts(2024, 1, 31, 8, 15), 1, OleDate::FromParts(2024, 2, 29, 8, 15)},
        {OleDate::FromParts(2023, 1, 31), 1, OleDate::FromParts(2023, 2, 28)},
        {OleDate::FromParts(2024, 11, 1), 3, OleDate::FromParts(2025, 2, 1)},
        {OleDate::FromParts(2024, 3, 31), -1, OleDate::FromParts(2024, 2, 29)},
        {OleDate::FromParts(2024, 1, 15), -13, OleDate::FromParts(2022, 12, 15)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.from.PlusMonths(c.months), c.to) << c.from.Days() << " + " << c.months;
}

TEST(OleDateArithmetic, DayCountsIgnoreTheTimeOfDay) {
    const OleDate late = OleDate::FromParts(2024, 1, 6, 23, 59);
    EXPECT_EQ(late.DaysUntil(OleDate::FromParts(2024, 1, 10)), 4);
    EXPECT_EQ(OleDate::FromParts(2024, 12, 20, 8).DaysUntil(OleDate::FromParts(2024, 12, 10)), -10);
    EXPECT_EQ(OleDate::FromParts(1899, 12, 29, 12).DaysUntil(OleDate::FromParts(1900, 1, 1, 1)), 3);
}

TEST(OleDateArithmetic, TheRangeRunsFromYear100To9999) {
    EXPECT_TRUE(OleDate::FromParts(100, 1, 1).InDateRange());
    EXPECT_TRUE(OleDate::FromParts(9999, 12, 31).InDateRange());
    EXPECT_FALSE(OleDate::FromParts(10000, 1, 1).InDateRange());
    EXPECT_FALSE(OleDate::FromParts(99, 12, 31).InDateRange());
}

}  // namespace
}  // namespace quadrel
