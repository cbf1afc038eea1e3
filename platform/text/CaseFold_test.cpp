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
}

TEST(CaseFold, ContainsAndStartsWith) {
    EXPECT_TRUE(ContainsNoCase("/AutoRun 1", "AUTORUN"));
    EXPECT_TRUE(StartsWithNoCase("FileName=/tmp/x", "filename"));
    EXPECT_FALSE(StartsWithNoCase("File", "filename"));
}

}  // namespace
}  // namespace platform
