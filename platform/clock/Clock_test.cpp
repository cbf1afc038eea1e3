// The local clock and its test replacement.
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace platform {
namespace {

// The system time is read before LocalNow, so the tolerance runs one way: LocalNow may show the
// same minute or the next one.
TEST(Clock, LocalNowMatchesTheSystemClock) {
    const std::time_t before = std::time(nullptr);
    const CivilTime now = LocalNow();
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.second, 59);
    // Same minute unless the call straddled a minute boundary.
    const int minutes = now.hour * 60 + now.minute;
    const int expected = local.tm_hour * 60 + local.tm_min;
    // The modulus covers midnight: a first reading at 23:59 gives 1439, and a call landing at
    // 00:00 gives 0, which is 1440 % 1440.
    EXPECT_TRUE(minutes == expected || minutes == (expected + 1) % 1440);
}

TEST(Clock, TestClockReplacesItUntilReset) {
    SetClockForTesting([] { return CivilTime{1996, 2, 29, 23, 59, 58}; });
    const CivilTime fixed = LocalNow();
    // The replacement is shared by the whole process, so it is taken out before the checks; left
    // in, it would answer LocalNow in later tests too.
    SetClockForTesting(nullptr);
    EXPECT_EQ(fixed.year, 1996);
    EXPECT_EQ(fixed.month, 2);
    EXPECT_EQ(fixed.day, 29);
    EXPECT_EQ(fixed.hour, 23);
    EXPECT_EQ(fixed.minute, 59);
    EXPECT_EQ(fixed.second, 58);
    EXPECT_NE(LocalNow().year, 1996) << "the test clock outlived its reset";
}

}  // namespace
}  // namespace platform
