// The host's check of qbXML dates and date-times against the shared date
// texts, and the date a date-time's key and the days after a date are read
// from.
#include "sandbox/Dates.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/text/testing/DateTextCases.h"

namespace qbsandbox {
namespace {

TEST(sandbox_Dates, TakesTheSharedCasesQbxmlTakes) {
    for (const platform::testing::DateTextCase& c : platform::testing::kDateTextCases) {
        const bool taken = c.qbxml != nullptr;
        EXPECT_EQ(IsDateTimeText(c.text), taken) << c.text;
        EXPECT_EQ(IsDateText(c.text), taken && std::string_view(c.qbxml).size() == 10) << c.text;
    }
}

TEST(sandbox_Dates, ADateTextIsReadFromItsFirstTenCharacters) {
    // The date of a date-time, and a day past the month's end that the
    // arithmetic carries into the next month.
    EXPECT_EQ(DaysAfter("2012-01-31T13:05:09-08:00", 1), "2012-02-01");
    EXPECT_EQ(DaysAfter("2011-02-30", 0), "2011-03-02");
    EXPECT_EQ(DaysAfter("2011-02-32", 0), "");
    EXPECT_EQ(DaysAfter("2011-2-3", 0), "");
    EXPECT_EQ(DateTimeKey("2012-01-31T13:05:09Z", false), "2012-01-31T13:05:09");
    EXPECT_EQ(DateTimeKey("2012-01-31", true), "2012-01-31T23:59:59");
    EXPECT_EQ(DateTimeKey("2012-01-31T1:05", false), "2012-01-31T00:00:00");
    EXPECT_EQ(DateTimeKey("none", false), "");
}

}  // namespace
}  // namespace qbsandbox
