// The value rules for numbers: a number's text goes into a number column as
// the nearest double (a whole number as one), exact numbers as written, and
// a text that is no number is refused, whatever form the number takes.
#include "library/mirror/MirrorDatabase.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <variant>

namespace quadrel {
namespace {

using platform::ColumnInfo;
using platform::ColumnKind;
using platform::DbValue;

DbValue Fitted(ColumnKind kind, std::string_view text, FitOutcome expected = FitOutcome::Stored) {
    DbValue value;
    EXPECT_EQ(FitValue(ColumnInfo{"N", kind}, text, ValueKind::Number, value), expected) << text;
    return value;
}

TEST(MirrorValues, NumbersTakeTheirColumnsKindInEveryForm) {
    struct Case {
        std::string_view text;
        ColumnKind kind;
        DbValue expected;
    };
    const Case cases[] = {
        {"35.00", ColumnKind::Real, 35.0},
        {"0.1", ColumnKind::Real, 0.1},
        {"-0.30", ColumnKind::Real, -0.3},
        {"7", ColumnKind::Real, 7.0},
        {" 12 ", ColumnKind::Integer, std::int64_t{12}},
        {"+7", ColumnKind::Integer, std::int64_t{7}},
        {"-0", ColumnKind::Integer, std::int64_t{0}},
        {"007", ColumnKind::Integer, std::int64_t{7}},
        {"2.5", ColumnKind::Integer, 2.5},  // not whole: kept as it is
        {"140.00", ColumnKind::Integer, std::int64_t{140}},
        {"123456789012345", ColumnKind::Integer, std::int64_t{123456789012345}},
        {"1234567890123456789", ColumnKind::Integer, std::int64_t{1234567890123456768}},  // beyond a double's digits
        {"0.000000000000001", ColumnKind::Real, 1e-15},
        {"0.1234567890123456", ColumnKind::Real, 0.1234567890123456},
        {"1e3", ColumnKind::Integer, std::int64_t{1000}},
        {"-2.5E-1", ColumnKind::Real, -0.25},
        {".5", ColumnKind::Real, 0.5},
        {"3.", ColumnKind::Integer, std::int64_t{3}},
        {"true", ColumnKind::Boolean, std::int64_t{1}},
        {"False", ColumnKind::Integer, std::int64_t{0}},
        {" 0130.50 ", ColumnKind::Decimal, std::string("0130.50")},  // exact, as written
        {"-5", ColumnKind::Decimal, std::string("-5")},
    };
    for (const Case& c : cases) EXPECT_EQ(Fitted(c.kind, c.text), c.expected) << c.text;
    for (std::string_view text : {"", " ", "-", ".", "1.2.3", "12a", "1 2", "--1", "1e999", "0x10", "nan"}) {
        for (ColumnKind kind : {ColumnKind::Integer, ColumnKind::Real, ColumnKind::Decimal}) {
            Fitted(kind, text, FitOutcome::Refused);
        }
    }
}

// Amounts as QuickBooks writes them, each read as the nearest double.
TEST(MirrorValues, AmountsAreTheNearestDoubleToTheirText) {
    char text[32];
    for (long cents = -200000; cents <= 2000000; cents += 7) {
        const int length = std::snprintf(text, sizeof text, "%s%ld.%02ld", cents < 0 ? "-" : "",
                                         std::labs(cents) / 100, std::labs(cents) % 100);
        double expected = 0;
        std::from_chars(text, text + length, expected);
        ASSERT_EQ(Fitted(ColumnKind::Real, std::string_view(text, static_cast<std::size_t>(length))), DbValue(expected))
            << text;
    }
    for (std::string_view text : {"999999999999999", "99999999999999.9", "0.999999999999999", "4503599627370497.5"}) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(Fitted(ColumnKind::Real, text), DbValue(expected)) << text;
    }
}

}  // namespace
}  // namespace quadrel
