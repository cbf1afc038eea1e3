// Tests of ShortText: texts in place and on the heap, read back as given,
// copied, moved and replaced by texts of the other kind.
#include "library/framework/ShortText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quadrel {
namespace {

TEST(ShortTextTest, EveryLengthReadsBackAsGiven) {
    EXPECT_TRUE(ShortText().empty());
    EXPECT_EQ(ShortText().View(), "");
    for (const std::size_t length : {0u, 1u, 14u, 15u, 16u, 40u, 300u}) {
        SCOPED_TRACE(length);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
        if (length > 3) text[2] = '\0';  // a NUL is a character like any other
        const ShortText held(text);
        EXPECT_EQ(held.View(), text);
        EXPECT_EQ(held.empty(), text.empty());

        ShortText copy(held);
        EXPECT_EQ(copy.View(), text);
        ShortText moved(std::move(copy));
        EXPECT_EQ(moved.View(), text);
        EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty
        EXPECT_EQ(moved, held);
    }
}

TEST(ShortTextTest, AssignmentsReplaceTextsOfEitherKind) {
    const std::string long_text(20, 'L');
    ShortText text("short");
    text = std::string_view(long_text);
    EXPECT_EQ(text.View(), long_text);
    text = std::string_view("again short");
    EXPECT_EQ(text.View(), "again short");

    ShortText other(long_text);
    text = other;
    EXPECT_EQ(text.View(), long_text);
    other = std::string_view("x");
    EXPECT_EQ(text.View(), long_text);  // a copy holds its own text
    text = std::move(other);
    EXPECT_EQ(text.View(), "x");
    const ShortText& self = text;  // through a reference, as a caller's alias reaches it
    text = self;                   // a text assigned to itself stays
    EXPECT_EQ(text.View(), "x");
}

}  // namespace
}  // namespace quadrel
