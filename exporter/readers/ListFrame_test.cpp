#include "exporter/readers/ListFrame.h"

#include <gtest/gtest.h>

namespace tessaly::readers {
namespace {

// The all-records readers' range test: upper-cased, by character code,
// both bounds inside; without bounds (get all) everything.
TEST(NameRange, TakesTheUpperCasedFullNamesWithinTheBounds) {
    struct Case {
        std::string_view from, to;
        bool unbounded;
        std::string_view name;
        bool inside;
    };
    const Case cases[] = {
        {"a", "abd", false, "ABD", true},
        {"a", "abd", false, "abc", true},
        {"a", "abd", false, "ABD Supply", false},
        {"a", "", false, "abc", false},        // an empty To takes nothing
        {"m", "c", false, "d", false},         // From after To
        {"b", "c", false, "B:PART", true},     // a subaccount by its full name
        {"b", "c", false, "C1", false},
        {"b", "c", false, "Apple", false},
        {"", "ZZZZ", false, "Z\xC3\xBCrich", false},
        {"", "ZZZZ", true, "Z\xC3\xBCrich", true},
        {"", "ZZZZ", true, "ZZZZ Supply", true},
        {"", "ZZZZ", true, "~x", true},
        {"", "ZZZZ", false, "zebra", true},
        {"_", "~", false, "zebra", false},     // upper case orders "ZEBRA" before "_"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameRange(c.from, c.to, c.unbounded).Holds(c.name), c.inside)
            << c.from << ".." << c.to << " " << c.name;
    }
}

TEST(ListCells, ActiveFlagsAndDatesBefore1950) {
    EXPECT_EQ(ActiveCell(true), "Y");
    EXPECT_EQ(ActiveCell(false), "N");
    EXPECT_EQ(ListDateCell(quadrel::OleDate::FromParts(1949, 12, 31)), "12/31/1949");
    EXPECT_EQ(ListDateCell(quadrel::OleDate{}), "");
}

}  // namespace
}  // namespace tessaly::readers
