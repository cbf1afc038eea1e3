// What the line collections of a transaction share: the ordered, unkeyed
// member store (1-based positions, insertion before a position, the
// collection's own "Subscript out of range" for a bad position) and the
// reading of a line's amount text.
#pragma once

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/Amount.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/error/Error.h"

namespace quadrel {

template <typename Line>
class LineList {
public:
    using Entry = std::shared_ptr<Line>;

    long Count() const noexcept { return static_cast<long>(lines_.size()); }
    bool Exists(long position) const noexcept { return position >= 1 && position <= Count(); }
    const Entry& Item(long position) const { return lines_[Checked(position)]; }
    // Before 0 appends; otherwise inserts ahead of that position. A
    // transaction has a few lines: the first makes room for four.
    void Insert(Entry line, long before) {
        if (lines_.capacity() == 0) lines_.reserve(kFirstRoom);
        if (before == 0) {
            lines_.push_back(std::move(line));
            return;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(Checked(before)), std::move(line));
    }
    // Room for `count` lines in all, made at once.
    void Reserve(std::size_t count) { lines_.reserve(count); }
    void Remove(long position) { lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(Checked(position))); }
    void Clear() noexcept { lines_.clear(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::size_t Checked(long position) const {
        if (!Exists(position)) {
            throw Error(platform_errors::kSubscriptOutOfRange, "Collection", "Subscript out of range");
        }
        return static_cast<std::size_t>(position - 1);
    }

    static constexpr std::size_t kFirstRoom = 4;
    std::vector<Entry> lines_;
};

// The amount text of a line: "" is 0; a number with optional grouping
// commas and blanks; anything else answers false and leaves `out` alone.
inline bool ParseLineAmountText(std::string_view text, Amount& out) {
    if (text.empty()) {
        out = Amount{};
        return true;
    }
    std::string digits;
    for (char c : text) {
        if (c != ',' && c != ' ') digits.push_back(c);
    }
    double value = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) return false;
    out = Amount::FromDouble(value);
    return true;
}

}  // namespace quadrel
