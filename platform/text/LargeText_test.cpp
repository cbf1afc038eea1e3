// Room for a large text keeps what the text holds, large or small.
#include "platform/text/LargeText.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LargeTextTest, ReservingKeepsTheTextAndGivesTheRoom) {
    for (const auto reserve : {ReserveLargeText, ReserveRoomOfItsOwn}) {
        for (const std::size_t size : {std::size_t{100}, std::size_t{3} << 20, std::size_t{80} << 20}) {
            std::string text = "<QBXML>";
            reserve(text, size);
            EXPECT_EQ(text, "<QBXML>");
            EXPECT_GE(text.capacity(), size);
            text.append(size - text.size(), 'x');  // the whole room can be written
            EXPECT_EQ(text.size(), size);
            EXPECT_EQ(text.front(), '<');
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// A page of an answer written on one thread and let go on another leaves
// no room behind: its room was mapped apart and goes back to the system.
TEST(LargeTextTest, RoomOfItsOwnWrittenOnOneThreadGoesBackWhenLetGoOnAnother) {
    // Once a page of that size has come and gone, the allocator serves the
    // next from its pools.
    std::string().reserve(std::size_t{2} << 20);
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    std::string page;
    std::thread([&page] {
        // Larger than any room kept for the next: a room of its own anew.
        ReserveRoomOfItsOwn(page, std::size_t{48} << 20);
        page.assign(std::size_t{1} << 20, 'x');
    }).join();
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (std::size_t{1} << 20));
    std::string().swap(page);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The pages of an answer come one after the other: the room of one, let go
// on the thread that read it, is the room of the next, whichever thread
// writes it, and little of it stays resident meanwhile.
TEST(LargeTextTest, RoomLetGoServesTheNextTextAndHoldsLittleMeanwhile) {
    constexpr std::size_t kPage = std::size_t{32} << 20;
    std::string page;
    ReserveRoomOfItsOwn(page, kPage);
    const char* const room = page.data();
    const long before = ResidentKilobytes();
    page.assign(kPage, 'x');
    EXPECT_GE(ResidentKilobytes(), before + 30 * 1024);
    std::thread([&page] { LetGoKeepingRoom(page); }).join();
    EXPECT_TRUE(page.empty());
    EXPECT_LE(ResidentKilobytes(), before + 8 * 1024);

    std::string next = "<QBXML>";
    std::thread([&next] { ReserveRoomOfItsOwn(next, std::size_t{1} << 20); }).join();
    EXPECT_EQ(next.data(), room);
    EXPECT_EQ(next, "<QBXML>");
}
#endif

TEST(LargeTextTest, ReadRoomGivenBackLeavesWhatIsNotYetRead) {
    const auto letter = [](std::size_t at) { return static_cast<char>('a' + at % 26); };
    for (const std::size_t size : {std::size_t{100}, std::size_t{80} << 20}) {
        std::string text;
        ReserveLargeText(text, size);
        for (std::size_t at = 0; at < size; ++at) text.push_back(letter(at));
        const std::size_t read = size / 2 + 7;  // not at a page's end
        ReleaseReadLargeText(text, read);
        ASSERT_EQ(text.size(), size);
        bool unread_kept = true;
        for (std::size_t at = read; at < size; ++at) unread_kept = unread_kept && text[at] == letter(at);
        EXPECT_TRUE(unread_kept);
        ReleaseReadLargeText(text, size * 2);  // past the end: the whole text is read
        EXPECT_EQ(text.size(), size);
        text.assign("<QBXML>");  // the room stays the text's to write again
        EXPECT_EQ(text, "<QBXML>");
    }
}

}  // namespace
}  // namespace platform
