// Shared texts, the pool of one load and the thread's current pool.
#include "library/framework/SharedText.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace quadrel {
namespace {

// Stores each distinct text of a load once and hands out counted references to it. InternText goes
// to the pool this pointer names, or makes an unshared text when it is null. The pool finds a text
// by its hash and keeps one reference itself, so a block is freed only when the pool and every
// other holder have let go. The outermost ScopedTextPool sets the pointer and clears it again.
thread_local TextPool* current_pool = nullptr;

std::uint64_t Load8(const char* at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

std::uint64_t Load4(const char* at) noexcept {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) noexcept {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
}

}  // namespace

// A hash of a text eight bytes at a time (the last word read where the text
// ends, overlapping the one before), mixed at the end with the finaliser of
// MurmurHash3: the texts pooled are short ids and names.
std::size_t HashText(std::string_view text, std::size_t seed) noexcept {
    const char* at = text.data();
    const std::size_t size = text.size();
    std::uint64_t hash = (0x9E3779B97F4A7C15ULL + seed) ^ size;
    if (size >= 8) {
        // Stops before the final word, which is read from the end: 20 bytes are read at 0, 8 and
        // 12, and exactly 8 bytes skip the loop.
        for (std::size_t done = 0; done + 8 < size; done += 8) hash = Mix(hash, Load8(at + done));
        hash = Mix(hash, Load8(at + size - 8));
    } else if (size >= 4) {
        hash = Mix(hash, Load4(at) | (Load4(at + size - 4) << 32));
    } else if (size > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])}; };
        // Covers one to three bytes without a branch; a single byte is simply used three times.
        hash = Mix(hash, byte(0) | (byte(size / 2) << 8) | (byte(size - 1) << 16));
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
}

SharedText::SharedText(std::string text) {
    // An empty text never gets a block, so a null pointer is its only form; IsEmpty and the pool's
    // free slots rely on that.
    if (!text.empty()) block_ = new Block(std::move(text));
}

const std::string& SharedText::Empty() noexcept {
    static const std::string empty;
    return empty;
}

void SharedText::Release() noexcept {
    // The release half publishes this holder's last use, and the acquire half lets the last holder
    // see them all before it deletes.
    if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
}

SharedText TextPool::Intern(std::string_view text) {
    if (text.empty()) return {};
    // Runs before the mask is taken, since growing changes the size. The 33rd text finds 66 > 64
    // and doubles the table to 128; the free half also ensures that the probe below ends.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t hash = HashText(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.text.IsEmpty()) {
            slot.hash = hash;
            slot.text = SharedText(std::string(text));
            ++size_;
            return slot.text;
        }
        if (slot.hash == hash && slot.text.Text() == text) return slot.text;
    }
}

void TextPool::Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    // The old texts are distinct and carry their hashes, so each needs only a free slot, with no
    // comparison or rehash.
    for (Slot& slot : old) {
        if (slot.text.IsEmpty()) continue;
        std::size_t i = slot.hash & mask;
        while (!slots_[i].text.IsEmpty()) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }
}

ScopedTextPool::ScopedTextPool() noexcept {
    // An inner scope leaves opened_ false, so its end does not close the outer pool.
    if (current_pool) return;
    current_pool = &pool_;
    opened_ = true;
}

ScopedTextPool::~ScopedTextPool() {
    if (opened_) current_pool = nullptr;
}

SharedText InternText(std::string_view text) {
    if (current_pool) return current_pool->Intern(text);
    return text.empty() ? SharedText() : SharedText(std::string(text));
}

}  // namespace quadrel
