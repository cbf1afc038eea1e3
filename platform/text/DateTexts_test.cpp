// The reader of date texts against the shared cases, form by form, and the
// calendar's months.
#include "platform/text/DateTexts.h"

#include <gtest/gtest.h>

#include "platform/text/testing/DateTextCases.h"

namespace platform {
namespace {

// Runs each form over one shared list of texts, then checks the pieces that ReadDateTime is built
// from: reading at an index, and the calendar. The shared cases hold one expected result per form,
// and a pointer to member picks the right one for the form being run.
TEST(platform_DateTexts, EachFormReadsTheSharedCasesAsItsReaderDid) {
    const struct {
        const char* name;
        const DateTextForm& form;
        const char* testing::DateTextCase::*expected;
    } forms[] = {
        {"qbXML", kQbxmlDateForm, &testing::DateTextCase::qbxml},
        {"general", kGeneralDateForm, &testing::DateTextCase::general},
        {"settings", kSettingsDateForm, &testing::DateTextCase::settings},
        {"US", kUsDateForm, &testing::DateTextCase::us},
    };
    for (const testing::DateTextCase& c : testing::kDateTextCases) {
        for (const auto& f : forms) {
            EXPECT_EQ(testing::Shown(ReadDateTime(c.text, f.form)), testing::Expected(c.*f.expected))
                << "\"" << c.text << "\" in the " << f.name << " form";
        }
    }
}

TEST(platform_DateTexts, ADateReadsWhereItStandsAndLeavesTheRest) {
    // The date starts after "on " and takes ten characters, so the index ends at 13, on the "T".
    std::size_t at = 3;
    EXPECT_EQ(ReadDate("on 2012-01-31T10:00", at, kQbxmlDateForm), (DateFields{2012, 1, 31}));
    EXPECT_EQ(at, 13u);
    at = 0;
    EXPECT_EQ(ReadDate("2012-02-31", at, kQbxmlDateForm), (DateFields{2012, 2, 31}));  // not checked
    // "1/31" matches as month and day, but the year is missing; the index must return to 1, not
    // stay at the point of failure.
    at = 1;
    EXPECT_FALSE(ReadDate("x1/31", at, kUsDateForm));
    EXPECT_EQ(at, 1u);
    std::size_t digits = 0;
    // Three digits at most: "012" reads as 12, and the "3" is left.
    EXPECT_EQ(ReadDigits("0123x", digits, 1, 3), 12);
    EXPECT_EQ(digits, 3u);
    EXPECT_FALSE(ReadDigits("1x", digits = 0, 2, 2));
    EXPECT_EQ(digits, 0u);
}

TEST(platform_DateTexts, MonthsHaveTheirDaysInLeapYearsAndOthers) {
    // 1900 and 2000 separate the century rule from its exception every 400 years; year 0 counts as
    // a leap year, and months 0 and 13 have no days.
    const struct {
        long long year;
        int month, days;
    } cases[] = {{2011, 1, 31}, {2011, 2, 28}, {2012, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {0, 2, 29},
                 {2011, 4, 30}, {2011, 12, 31}, {2011, 0, 0},  {2011, 13, 0}};
    for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_TRUE(IsCalendarDay(2012, 2, 29));
    EXPECT_FALSE(IsCalendarDay(2011, 2, 29));
    EXPECT_FALSE(IsCalendarDay(2011, 1, 0));
}

}  // namespace
}  // namespace platform
