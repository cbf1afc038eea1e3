// The shared cases of date texts, for every reader of dates to run against
// its own code: each text with what each form reads it as ("2012-01-31",
// "2012-01-31 13:05:09" for a time of day) or nullptr where it refuses it.
// The texts have no blanks around them: the readers that trim them say so.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/text/DateTexts.h"

namespace platform::testing {

struct DateTextCase {
    const char* text;
    const char* qbxml;     // kQbxmlDateForm
    const char* general;   // kGeneralDateForm
    const char* settings;  // kSettingsDateForm
    const char* us;        // kUsDateForm
};

inline constexpr DateTextCase kDateTextCases[] = {
    // qbXML's own forms.
    {"2012-01-31", "2012-01-31", "2012-01-31", "2012-01-31", nullptr},
    {"2012-01-31T13:05:09", "2012-01-31 13:05:09", "2012-01-31 13:05:09", "2012-01-31 13:05:09", nullptr},
    {"2012-01-31T13:05:09-08:00", "2012-01-31 13:05:09", nullptr, nullptr, nullptr},
    {"2012-01-31T13:05:09Z", "2012-01-31 13:05:09", nullptr, nullptr, nullptr},
    {"2012-01-31T13:05:09+14:59", "2012-01-31 13:05:09", nullptr, nullptr, nullptr},
    {"2012-01-31T13:05:09+15:00", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T13:05:09-0800", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T13:05", nullptr, "2012-01-31 13:05:00", "2012-01-31 13:05:00", nullptr},
    // One-digit fields, slashes, blanks before the time, a meridiem.
    {"2012-1-5", nullptr, "2012-01-05", "2012-01-05", nullptr},
    {"2012/01/31", nullptr, "2012-01-31", nullptr, nullptr},
    {"2012-01/31", nullptr, "2012-01-31", nullptr, nullptr},
    {"2012/1/31 1:05 PM", nullptr, "2012-01-31 13:05:00", nullptr, nullptr},
    {"2012-01-31 13:05", nullptr, "2012-01-31 13:05:00", "2012-01-31 13:05:00", nullptr},
    {"2012-01-31   2:05 pm", nullptr, "2012-01-31 14:05:00", "2012-01-31 14:05:00", nullptr},
    {"2012-01-31 12:30:00 AM", nullptr, "2012-01-31 00:30:00", "2012-01-31 00:30:00", nullptr},
    {"2012-01-31T01:05:09\tAm", nullptr, "2012-01-31 01:05:09", "2012-01-31 01:05:09", nullptr},
    {"2012-01-31T 13:05", nullptr, "2012-01-31 13:05:00", "2012-01-31 13:05:00", nullptr},
    {"2012-01-31T1:05:09", nullptr, "2012-01-31 01:05:09", "2012-01-31 01:05:09", nullptr},
    {"2012-01-31 1:5", nullptr, nullptr, "2012-01-31 01:05:00", nullptr},
    {"2012-01-31 1:05:9", nullptr, nullptr, "2012-01-31 01:05:09", nullptr},
    {"2012-01-31 13:05 PM", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31 0:05 AM", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31 1:05 XM", nullptr, nullptr, nullptr, nullptr},
    // The US order.
    {"1/31/2012", nullptr, nullptr, "2012-01-31", "2012-01-31"},
    {"01/05/2012", nullptr, nullptr, "2012-01-05", "2012-01-05"},
    {"1/31/2012 1:05:09 PM", nullptr, nullptr, "2012-01-31 13:05:09", nullptr},
    {"1/31/2012 12:00:00 AM", nullptr, nullptr, "2012-01-31 00:00:00", nullptr},
    {"1/31/2012 13:00:00 PM", nullptr, nullptr, nullptr, nullptr},
    {"2/29/2012", nullptr, nullptr, "2012-02-29", "2012-02-29"},
    {"2/29/2011", nullptr, nullptr, nullptr, nullptr},
    {"1/31/12", nullptr, nullptr, nullptr, nullptr},
    {"31/1/2012", nullptr, nullptr, nullptr, nullptr},
    {"1/2/0099", nullptr, nullptr, "0099-01-02", nullptr},
    {"1-31-2012", nullptr, nullptr, nullptr, nullptr},
    // Days the calendar has, and years each form takes.
    {"2012-02-29", "2012-02-29", "2012-02-29", "2012-02-29", nullptr},
    {"2000-02-29", "2000-02-29", "2000-02-29", "2000-02-29", nullptr},
    {"1900-02-29", nullptr, nullptr, nullptr, nullptr},
    {"2011-02-29", nullptr, nullptr, nullptr, nullptr},
    {"2011-04-31", nullptr, nullptr, nullptr, nullptr},
    {"2012-13-01", nullptr, nullptr, nullptr, nullptr},
    {"2012-00-10", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-00", nullptr, nullptr, nullptr, nullptr},
    {"0099-01-01", "0099-01-01", nullptr, "0099-01-01", nullptr},
    {"0000-01-01", "0000-01-01", nullptr, nullptr, nullptr},
    {"9999-12-31T23:59:59", "9999-12-31 23:59:59", "9999-12-31 23:59:59", "9999-12-31 23:59:59", nullptr},
    // Times outside the day, and what is no date.
    {"2012-01-31T24:00:00", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T23:60:00", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T23:59:60", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31T13", nullptr, nullptr, nullptr, nullptr},
    {"2012-01-31x", nullptr, nullptr, nullptr, nullptr},
    {"12012-01-31", nullptr, nullptr, nullptr, nullptr},
    {"20120131", nullptr, nullptr, nullptr, nullptr},
    {"18.11.2011", nullptr, nullptr, nullptr, nullptr},
    {"tomorrow", nullptr, nullptr, nullptr, nullptr},
    {"1", nullptr, nullptr, nullptr, nullptr},
    {"", nullptr, nullptr, nullptr, nullptr},
};

// What a reader read, as the cases write it.
inline std::string Shown(const std::optional<DateTimeFields>& read) {
    if (!read) return "refused";
    char text[48];
    const DateFields& d = read->date;
    if (read->timed) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, read->hour,
                      read->minute, read->second);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    }
    return text;
}

inline std::string Expected(const char* shown) { return shown == nullptr ? "refused" : shown; }

}  // namespace platform::testing
