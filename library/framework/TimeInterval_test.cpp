// Time intervals: the qbXML duration text and the New-only setters.
#include "library/framework/TimeInterval.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/error/Error.h"

namespace quadrel {
namespace {

// Reads duration texts into fresh intervals and compares the three parts, then checks the written
// form, the setters' guard and the overflow of the sum. Parts starts from a new interval each
// time, so a part missing from the text shows as 0.
std::tuple<int, int, int> Parts(const char* text) {
    yxTimeInterval t;
    t.FromString(text);
    return {t.Hours(), t.Minutes(), t.Seconds()};
}

TEST(yxTimeInterval, FromStringReadsEachPart) {
    // Halves round to the even number, so 1.5 and 2.5 hours both give 2. "P1DT2H" loses its "P1",
    // and the "DT2" left before the H does not start with a number, so the hours are 0.
    const struct {
        const char* text;
        std::tuple<int, int, int> parts;
    } cases[] = {
        {"PT8H30M0S", {8, 30, 0}}, {"PT1H", {1, 0, 0}},  {"PT45M", {0, 45, 0}}, {"PT2H30S", {2, 0, 30}},
        {"pt2h", {2, 0, 0}},       {"", {0, 0, 0}},      {"P1DT2H", {0, 0, 0}}, {"PT1.5H", {2, 0, 0}},
        {"PT2.5H", {2, 0, 0}},     {"PT-3H", {-3, 0, 0}}, {"PT 90M", {0, 90, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parts(c.text), c.parts) << c.text;
    yxTimeInterval t;
    EXPECT_THROW(t.FromString("PT3000000000H"), Error);
    // All parts are read before the first is stored, so a failed read leaves the interval as it
    // was.
    EXPECT_EQ(t.Hours(), 0);
}

TEST(yxTimeInterval, WritesEveryPart) {
    yxTimeInterval t;
    EXPECT_EQ(t.ToQBString(), "PT0H0M0S");
    EXPECT_TRUE(t.IsZero());
    t.FromString("PT1H");
    EXPECT_EQ(t.ToQBString(), "PT1H0M0S");
    t.FromString("PT0H0M1S");
    EXPECT_FALSE(t.IsZero());
    EXPECT_EQ(t.ObjectState(), ywObjectStateNew);  // FromString leaves the state alone
}

TEST(yxTimeInterval, SettersWorkOnlyWhileNew) {
    yxTimeInterval t;
    t.SetHours(5);
    EXPECT_EQ(t.Hours(), 5);
    EXPECT_EQ(t.ObjectState(), ywObjectStateNew);
    for (auto state : {ywObjectStateClean, ywObjectStateDirty}) {
        detail::SetObjectState(t, state);
        try {
            t.SetHours(7);
            ADD_FAILURE() << "change accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EAu);
            EXPECT_EQ(e.Source(), "yxTimeInterval");
            EXPECT_EQ(e.Description(), "Field cannot be modified");
        }
        EXPECT_EQ(t.Hours(), 5);
        EXPECT_EQ(t.ObjectState(), state);
    }
}

TEST(yxTimeInterval, IsZeroOverflowsOutside32Bits) {
    yxTimeInterval t;
    t.SetHours(2147483647);
    // 2147483647 + 1 is summed in 64 bits, then found too large for 32.
    t.SetMinutes(1);
    EXPECT_THROW(t.IsZero(), Error);
}

}  // namespace
}  // namespace quadrel
