#include "platform/text/CaseFold.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CaseFold, FoldsAsciiAndLatinLetters) {
    EXPECT_EQ(FoldCase("Overhead:ADMIN"), "overhead:admin");
    EXPECT_EQ(FoldCase("\xC3\x89TIENNE"), "\xC3\xA9tienne");  // ÉTIENNE
    EXPECT_TRUE(EqualsNoCase("Cr\xC3\xA8me", "CR\xC3\x88ME"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_EQ(FoldCase("\xC3\x97"), "\xC3\x97");  // × has no lower case
    // Only the byte after a C3 lead byte is read as its second half.
    EXPECT_EQ(FoldCase("\xC3" "A\xC3"), "\xC3" "A\xC3");
    EXPECT_FALSE(EqualsNoCase("\xC3" "A", "\xC3" "a"));
}

TEST(CaseFold, UpperCaseRaisesAsciiAndLatinLetters) {
    EXPECT_EQ(UpperCase("abd Supply:x1"), "ABD SUPPLY:X1");
    EXPECT_EQ(UpperCase("Z\xC3\xBCrich"), "Z\xC3\x9CRICH");            // Zürich
    EXPECT_EQ(UpperCase("Zo\xC3\xAB & _~"), "ZO\xC3\x8B & _~");        // Zoë
    EXPECT_EQ(UpperCase("\xC3\xB7\xC3\x9F\xC3\xBF"), "\xC3\xB7\xC3\x9F\xC3\xBF");  // ÷ ß ÿ stay
    EXPECT_EQ(UpperCase("\xC3" "a"), "\xC3" "a");  // a C3 takes the next byte as its second half
}

TEST(CaseFold, TextsEqualWithoutRegardToCaseHashAlike) {
    const char* pairs[][2] = {{"Overhead:ADMIN", "overhead:admin"}, {"\xC3\x89TIENNE", "\xC3\xA9tienne"}, {"", ""}};
    for (const auto& pair : pairs) {
        EXPECT_TRUE(EqualsNoCase(pair[0], pair[1]));
        EXPECT_EQ(FoldedHash(pair[0]), FoldedHash(pair[1])) << pair[0];
        EXPECT_EQ(FoldedHash(pair[0]), FoldedHash(FoldCase(pair[0])));
    }
    EXPECT_NE(FoldedHash("80000001-1"), FoldedHash("80000002-1"));
}

TEST(CaseFold, ContainsAndStartsWith) {
    EXPECT_TRUE(ContainsNoCase("/AutoRun 1", "AUTORUN"));
    EXPECT_TRUE(StartsWithNoCase("FileName=/tmp/x", "filename"));
    EXPECT_FALSE(StartsWithNoCase("File", "filename"));
}

}  // namespace
}  // namespace platform
