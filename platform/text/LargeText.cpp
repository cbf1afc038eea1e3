// Room for a large text, in large pages where the system offers them.
#include "platform/text/LargeText.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Room this large the allocator maps apart from its pools, whatever it has
// learnt of the sizes a program frees (glibc's threshold for that rises
// with them, at most to 32 MB on a 64-bit system). Smaller room is left as
// the allocator gives it, large pages unasked: it may share its pages with
// other allocations.
constexpr std::size_t kLargeRoom = std::size_t{32} << 20;

// Room smaller than this ReserveRoomOfItsOwn leaves to the pools: what a
// pool keeps of texts that small is little.
constexpr std::size_t kOwnRoomFrom = std::size_t{128} << 10;

// Asks for large pages for the room of `text`: only whole large pages
// inside it; a refusal (no large pages on this system) leaves the room as
// it is.
void AdviseLargePages(const std::string& text) {
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The rooms of their own let go with LetGoKeepingRoom, for the next that
// asks. Any thread gives and takes: `mutex_` guards `rooms_`, held only to
// move a text in or out (a room's pages are given back before, outside it).
class KeptRooms {
public:
    static constexpr std::size_t kMost = 4;
    // What stays resident of a kept room: a page of an answer of the usual
    // page size fits in it.
    static constexpr std::size_t kResident = std::size_t{4} << 20;

    // The smallest kept room of `size` or more, or none.
    bool Take(std::size_t size, std::string& room) {
        const std::lock_guard lock(mutex_);
        auto best = rooms_.end();
        for (auto it = rooms_.begin(); it != rooms_.end(); ++it) {
            if (it->capacity() >= size && (best == rooms_.end() || it->capacity() < best->capacity())) best = it;
        }
        if (best == rooms_.end()) return false;
        room = std::move(*best);
        rooms_.erase(best);
        return true;
    }

    // False when as many are kept as may be: the room is the caller's still.
    bool Keep(std::string& room) {
        const std::lock_guard lock(mutex_);
        if (rooms_.size() >= kMost) return false;
        rooms_.push_back(std::move(room));
        room = std::string();
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> rooms_;  // each empty, its capacity kLargeRoom or more
};

// Never destroyed: a thread may let a text go while the program exits.
KeptRooms& Kept() {
    static KeptRooms* const kept = new KeptRooms;
    return *kept;
}

}  // namespace

void ReserveLargeText(std::string& text, std::size_t size) {
    text.reserve(size);
    if (text.capacity() >= kLargeRoom) AdviseLargePages(text);
}

void ReserveRoomOfItsOwn(std::string& text, std::size_t size) {
    if (size < kOwnRoomFrom) {
        text.reserve(size);
        return;
    }
    const std::size_t room = std::max(size, kLargeRoom);
    std::string kept;
    if (text.capacity() < room && Kept().Take(room, kept)) {
        kept.assign(text);
        text.swap(kept);
        return;
    }
    text.reserve(room);
    AdviseLargePages(text);
}

void LetGoKeepingRoom(std::string& text) {
    if (text.capacity() < kLargeRoom) {
        text = std::string();
        return;
    }
    text.clear();
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + KeptRooms::kResident + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    if (!Kept().Keep(text)) text = std::string();
}

void ReleaseReadLargeText(std::string& text, std::size_t read) {
    if (text.capacity() < kLargeRoom) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + std::min(read, text.size())) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace platform
