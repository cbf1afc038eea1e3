// Tests of stored and old date texts and of library date values.
#include "exporter/text/DateText.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/text/testing/DateTextCases.h"

namespace tessaly {
namespace {

// Checks the date readers and writers against fixed texts, a table of cases shared with the
// platform code, and OLE values. Texts go through ParseDate and ParseDateTime, and the writers'
// results are compared as text or read back. Refused input is expected to give an empty optional.
TEST(exporter_DateText, ReadsIsoAndTheOldUsForm) {
    EXPECT_EQ(ParseDate("2012-01-31"), (CalendarDate{2012, 1, 31}));
    EXPECT_EQ(ParseDate(" 1/31/2012 "), (CalendarDate{2012, 1, 31}));
    EXPECT_EQ(ParseDate("2/29/2012"), (CalendarDate{2012, 2, 29}));
    // Among these are a day missing from a common year, a day put before the month, a two-digit
    // year and a good date with a character after it.
    for (const char* bad : {"", "1", "2/29/2011", "2012-13-01", "31/1/2012", "1/31/12", "20120131",
                            "2012-01-31x"}) {
        EXPECT_FALSE(ParseDate(bad)) << bad;
    }
    EXPECT_EQ(FormatIsoDate({2012, 1, 5}), "2012-01-05");
}

TEST(exporter_DateText, DateTimesRoundTripAndOldTextReads) {
    const DateTime value{{2012, 1, 31}, 13, 5, 9};
    EXPECT_EQ(FormatIsoDateTime(value), "2012-01-31T13:05:09");
    EXPECT_EQ(ParseDateTime(FormatIsoDateTime(value)), value);
    EXPECT_EQ(ParseDateTime("1/31/2012 1:05:09 PM"), value);
    // Twelve AM is hour 0, not 12.
    EXPECT_EQ(ParseDateTime("1/31/2012 12:00:00 AM"), (DateTime{{2012, 1, 31}, 0, 0, 0}));
    EXPECT_EQ(ParseDateTime("2012-01-31 13:05"), (DateTime{{2012, 1, 31}, 13, 5, 0}));
    EXPECT_EQ(ParseDateTime("2012-01-31"), (DateTime{{2012, 1, 31}}));
    EXPECT_FALSE(ParseDateTime("2012-01-31T25:00:00"));
    // An hour of the 24-hour clock is refused when PM follows it.
    EXPECT_FALSE(ParseDateTime("1/31/2012 13:00:00 PM"));
}

// Stored texts read as the shared cases say of the settings' form: a date
// alone as a date, a date with or without its time as a date-time.
TEST(exporter_DateText, ReadsTheSharedCasesInTheSettingsForm) {
    for (const platform::testing::DateTextCase& c : platform::testing::kDateTextCases) {
        SCOPED_TRACE(c.text);
        // A null settings text marks a case that must not read. A date alone, such as
        // "2012-01-31", has 10 characters, so a longer text carries a time.
        const bool timed = c.settings != nullptr && std::string_view(c.settings).size() > 10;
        const std::optional<DateTime> value = ParseDateTime(c.text);
        // Stops here on a mismatch, because the code below uses both the value and the expected
        // text.
        ASSERT_EQ(value.has_value(), c.settings != nullptr);
        EXPECT_EQ(ParseDate(c.text).has_value(), c.settings != nullptr && !timed);
        if (!value) continue;
        EXPECT_EQ(platform::testing::Shown(
                      platform::DateTimeFields{value->date, value->hour, value->minute, value->second, timed}),
                  c.settings);
        if (!timed) {
            EXPECT_EQ(value->hour + value->minute + value->second, 0);
        }
    }
}

TEST(exporter_DateText, OleDatesAndTheGeneralForm) {
    EXPECT_FALSE(FromOleDate(0.0));
    EXPECT_EQ(FromOleDate(1.0), (DateTime{{1899, 12, 31}}));
    // 40939 less 25569 is day 15370 from 1970, and half of 86400 seconds is noon.
    EXPECT_EQ(FromOleDate(40939.5), (DateTime{{2012, 1, 31}, 12, 0, 0}));
    EXPECT_EQ(FromOleDate(-1.25), (DateTime{{1899, 12, 29}, 6, 0, 0}));
    EXPECT_EQ(FromOleDate(40939.99999999), (DateTime{{2012, 2, 1}}));  // rounds to the next day
    EXPECT_EQ(FormatGeneralDate({{2012, 1, 5}}), "1/5/2012");
    EXPECT_EQ(FormatGeneralDate({{2012, 1, 5}, 15, 4, 5}), "1/5/2012 3:04:05 PM");
    // Half past midnight shows the hour as 12 with AM.
    EXPECT_EQ(FormatGeneralDate({{2012, 1, 5}, 0, 30, 0}), "1/5/2012 12:30:00 AM");
}

}  // namespace
}  // namespace tessaly
