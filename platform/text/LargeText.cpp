// Room for a large text, in large pages where the system offers them.
#include "platform/text/LargeText.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Smaller room is left as the allocator gives it: it may share its pages
// with other allocations.
constexpr std::size_t kLargeRoom = std::size_t{32} << 20;

}  // namespace

void ReserveLargeText(std::string& text, std::size_t size) {
    text.reserve(size);
    if (text.capacity() < kLargeRoom) return;
    // Only whole large pages inside the room; a refusal (no large pages on
    // this system) leaves the room as it is.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void ReleaseReadLargeText(std::string& text, std::size_t read) {
    if (text.capacity() < kLargeRoom) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + std::min(read, text.size())) & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace platform
