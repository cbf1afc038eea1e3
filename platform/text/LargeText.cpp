// Room for a large text, in large pages where the system offers them.
#include "platform/text/LargeText.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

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
    text.reserve(std::max(size, kLargeRoom));
    AdviseLargePages(text);
}

void ReleaseReadLargeText(std::string& text, std::size_t read) {
    if (text.capacity() < kLargeRoom) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + std::min(read, text.size())) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace platform
