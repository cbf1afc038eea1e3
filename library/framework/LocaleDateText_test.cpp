// Date-time texts in a locale: the date, the time unless it is midnight,
// the time alone for a value without a date.
#include "library/framework/LocaleDateText.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(LocaleDateTimeText, ShowsTheTimeOnlyWhereThereIsOne) {
    const struct {
        OleDate value;
        const char* text;
    } cases[] = {
        {OleDate::FromParts(2024, 3, 1, 10, 15, 0), "03/01/24 10:15:00"},
        {OleDate::FromParts(2024, 3, 1), "03/01/24"},
        {OleDate(), "00:00:00"},
        {OleDate(0.75), "18:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleDateTimeText(c.value, "C"), c.text) << c.value.Days();
}

TEST(LocaleDateTimeText, ALocaleThatIsNotInstalledWritesAsTheCLocale) {
    const OleDate value = OleDate::FromParts(2023, 11, 2, 9, 5, 7);
    EXPECT_EQ(LocaleDateTimeText(value, "xx_NOWHERE.UTF-8"), LocaleDateTimeText(value, "C"));
    EXPECT_FALSE(LocaleDateTimeText(value).empty());
}

}  // namespace
}  // namespace quadrel
