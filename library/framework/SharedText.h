// Texts held once and shared by the objects that carry them.
//
// A large query response repeats a few texts many thousand times: the
// ListID and FullName of the customer, item and tax code that every
// invoice and line points at, the address lines of one customer. Held as a
// std::string in each object, every copy costs an allocation and its bytes.
//
// A SharedText is an immutable text held by reference count: copying it
// copies a pointer, and its text lives as long as any holder does. The
// empty text holds nothing. A TextPool hands out one SharedText for equal
// texts; the load of a response opens one for its duration (ScopedTextPool)
// and the record parsers take their repeated texts through InternText, so
// that no declaration has to pass a pool along. Objects keep their texts
// after the pool is gone; a text read outside any load is a text of its
// own. Counts are atomic, so objects may be handed between threads as
// before; each thread has its own current pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel {

class SharedText {
public:
    // The empty text.
    SharedText() noexcept = default;
    // A text of its own, shared with no other.
    explicit SharedText(std::string text);

    SharedText(const SharedText& other) noexcept : block_(other.block_) { Retain(); }
    SharedText(SharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedText& operator=(const SharedText& other) noexcept {
        SharedText copy(other);
        Swap(copy);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept {
        SharedText taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~SharedText() {
        if (block_) Release();
    }

    const std::string& Text() const noexcept { return block_ ? block_->text : Empty(); }
    bool IsEmpty() const noexcept { return !block_; }
    // True when both hold the very same text (not merely equal ones).
    bool SharesWith(const SharedText& other) const noexcept { return block_ == other.block_; }
    // Equal texts, shared or not.
    friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
        return a.block_ == b.block_ || a.Text() == b.Text();
    }

private:
    struct Block {
        explicit Block(std::string t) : text(std::move(t)) {}
        std::string text;
        std::atomic<std::uint32_t> holders{1};
    };
    static const std::string& Empty() noexcept;
    void Retain() const noexcept {
        if (block_) block_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;
    void Swap(SharedText& other) noexcept { std::swap(block_, other.block_); }

    Block* block_ = nullptr;
};

// One SharedText for each distinct text asked for: an open-addressed table
// of the texts, probed by their hash (a load asks it for every reference
// and address part it reads).
class TextPool {
public:
    // The pool's text equal to `text`, added when it is new; the empty text
    // for an empty one.
    SharedText Intern(std::string_view text);
    // The number of distinct texts held.
    std::size_t Size() const noexcept { return size_; }

private:
    struct Slot {
        std::size_t hash = 0;
        SharedText text;  // empty: a free slot
    };
    void Grow();

    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t size_ = 0;
};

// Makes a pool the current one of this thread for its lifetime. A scope
// opened while another is open uses the outer pool.
class ScopedTextPool {
public:
    ScopedTextPool() noexcept;
    ~ScopedTextPool();
    ScopedTextPool(const ScopedTextPool&) = delete;
    ScopedTextPool& operator=(const ScopedTextPool&) = delete;

private:
    TextPool pool_;
    bool opened_ = false;
};

// `text` from the thread's current pool; a text of its own when no pool is
// open.
SharedText InternText(std::string_view text);

// The hash the pools of a load use: eight bytes at a time, mixed at the end.
std::size_t HashText(std::string_view text, std::size_t seed = 0) noexcept;

}  // namespace quadrel
