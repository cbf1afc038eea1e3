// The key index of a KeyedCollection: which position holds which key, keys
// compared without regard to case.
//
// An open-addressed table of positions, probed by the folded hash of a key
// (FoldedHash) and confirmed against the key the collection holds at that
// position: no folded copy of a key is kept and filing a member allocates
// nothing but the table's growth. A query response of a hundred thousand
// transactions files each one under its TxnID, so this is on the path of
// every large load. Positions are 0-based here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/CaseFold.h"

namespace platform {

class FoldedKeyIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The position filed under a key equal to `key` without regard to case,
    // or kNone. `key_at(position)` gives the key the collection holds there.
    template <class KeyAt>
    std::size_t Find(std::string_view key, const KeyAt& key_at) const noexcept {
        if (slots_.empty()) return kNone;
        const std::uint32_t hash = Hash(key);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots_[i];
            if (slot.position_plus_one == 0) return kNone;
            if (slot.hash == hash && EqualsNoCase(key_at(slot.position_plus_one - 1), key)) {
                return slot.position_plus_one - 1;
            }
        }
    }

    // Files `position` under `key`, which must not be held yet.
    void Insert(std::string_view key, std::size_t position) {
        if ((size_ + 1) * 4 > slots_.size() * 3) Grow(size_ + 1);
        Place(Slot{static_cast<std::uint32_t>(position + 1), Hash(key)});
        ++size_;
    }

    // Room for `count` keys without growing.
    void Reserve(std::size_t count) {
        if (count * 4 > slots_.size() * 3) Grow(count);
    }

    void Clear() noexcept {
        slots_.clear();
        size_ = 0;
    }

    std::size_t Size() const noexcept { return size_; }

private:
    struct Slot {
        std::uint32_t position_plus_one = 0;  // 0: empty
        std::uint32_t hash = 0;
    };

    static std::uint32_t Hash(std::string_view key) noexcept {
        return static_cast<std::uint32_t>(FoldedHash(key));
    }
    std::size_t Mask() const noexcept { return slots_.size() - 1; }

    void Place(Slot slot) noexcept {
        std::size_t i = slot.hash & Mask();
        while (slots_[i].position_plus_one != 0) i = (i + 1) & Mask();
        slots_[i] = slot;
    }

    // A table of a power-of-two size at most three quarters full with
    // `count` keys, the held ones placed again.
    void Grow(std::size_t count) {
        std::size_t size = 16;
        while (count * 4 > size * 3) size *= 2;
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(size, Slot{});
        for (const Slot& slot : old) {
            if (slot.position_plus_one != 0) Place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace platform
