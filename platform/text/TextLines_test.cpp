// Splitting text into lines and trimming blanks.
#include "platform/text/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Lines = std::vector<std::string_view>;

TEST(TextLines, SplitsOnLfAndCrLf) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // "last\r" loses its CR though no LF follows, while the CR inside "in\rside" stays: only a CR
    // at the end of a line is dropped.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\n\r\nthree\n", {"one", "", "three"}},
        {"\n", {""}},
        {"last\r", {"last"}},
        {"in\rside\n", {"in\rside"}},
    };
    // The views compared point into `c.text`, which lives as long as `cases`.
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextLines, TrimsSpacesAndTabsOnly) {
    EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
    EXPECT_EQ(TrimBlanks("   "), "");
    // Fails if TrimBlanks is ever given the wider set of TrimXmlSpace.
    EXPECT_EQ(TrimBlanks("\na\r"), "\na\r");
}

}  // namespace
}  // namespace platform
