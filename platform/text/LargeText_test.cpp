// Room for a large text keeps what the text holds, large or small.
#include "platform/text/LargeText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LargeTextTest, ReservingKeepsTheTextAndGivesTheRoom) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{80} << 20}) {
        std::string text = "<QBXML>";
        ReserveLargeText(text, size);
        EXPECT_EQ(text, "<QBXML>");
        EXPECT_GE(text.capacity(), size);
        text.append(size - text.size(), 'x');  // the whole room can be written
        EXPECT_EQ(text.size(), size);
        EXPECT_EQ(text.front(), '<');
    }
}

}  // namespace
}  // namespace platform
