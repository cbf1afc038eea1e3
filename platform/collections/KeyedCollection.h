// An ordered collection whose members may carry a text key.
//
// This is the member list behind every collection of the library (error
// lists, catalogue enumerations, the list registry, list and transaction
// collections): members keep the order they were added in and are reached by
// a 1-based position or by key. Keys compare without regard to case; a member
// may have no key. Adding under a key already held, or asking for an unknown
// key or a position out of range, raises the platform's collection errors.
//
// Lookup by key is a hash lookup (FoldedKeyIndex.h), so loading tens of
// thousands of members stays linear; filing a member under its key copies
// the key once. Removing a member renumbers the ones behind it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/collections/FoldedKeyIndex.h"
#include "platform/error/Error.h"

namespace platform {

template <class T>
class KeyedCollection {
public:
    struct Entry {
        std::string key;  // as given; empty: no key
        T value;
    };

    // Appends `value`, under `key` unless it is empty. Raises the duplicate-key
    // error, and adds nothing, when the key is held already.
    T& Add(T value, std::string_view key = {}) {
        if (!key.empty() && Lookup(key) != FoldedKeyIndex::kNone) {
            throw quadrel::Error(quadrel::platform_errors::kDuplicateKey, "Collection",
                                 "This key is already associated with an element of this collection");
        }
        entries_.push_back(Entry{std::string(key), std::move(value)});
        if (!key.empty()) {
            try {
                index_.Insert(key, entries_.size() - 1);
            } catch (...) {
                entries_.pop_back();
                throw;
            }
        }
        return entries_.back().value;
    }

    long Count() const noexcept { return static_cast<long>(entries_.size()); }
    bool Empty() const noexcept { return entries_.empty(); }

    // The member at 1-based `position`.
    T& Item(long position) { return entries_[Checked(position)].value; }
    const T& Item(long position) const { return entries_[Checked(position)].value; }

    // The member held under `key`.
    T& Item(std::string_view key) { return entries_[Find(key)].value; }
    const T& Item(std::string_view key) const { return entries_[Find(key)].value; }

    // The key of the member at 1-based `position` (empty when it has none).
    const std::string& KeyAt(long position) const { return entries_[Checked(position)].key; }

    bool Contains(std::string_view key) const { return Lookup(key) != FoldedKeyIndex::kNone; }

    // The 1-based position of the member under `key`, if there is one.
    std::optional<long> PositionOf(std::string_view key) const {
        const std::size_t at = Lookup(key);
        if (at == FoldedKeyIndex::kNone) return std::nullopt;
        return static_cast<long>(at) + 1;
    }

    // A pointer to the member under `key`, or null: lookups that may miss.
    T* Find(std::string_view key, std::nothrow_t) {
        const std::size_t at = Lookup(key);
        return at == FoldedKeyIndex::kNone ? nullptr : &entries_[at].value;
    }
    const T* Find(std::string_view key, std::nothrow_t) const {
        const std::size_t at = Lookup(key);
        return at == FoldedKeyIndex::kNone ? nullptr : &entries_[at].value;
    }

    void Remove(long position) { Erase(Checked(position)); }
    void Remove(std::string_view key) { Erase(Find(key)); }

    void Clear() noexcept {
        entries_.clear();
        index_.Clear();
    }

    // Room for `n` members, `keys` of them (all unless told) under a key.
    void Reserve(std::size_t n, std::optional<std::size_t> keys = std::nullopt) {
        entries_.reserve(n);
        index_.Reserve(keys.value_or(n));
    }

    // Iteration yields the members in position order.
    class iterator {
    public:
        using base = typename std::vector<Entry>::iterator;
        explicit iterator(base it) : it_(it) {}
        T& operator*() const { return it_->value; }
        T* operator->() const { return &it_->value; }
        iterator& operator++() { ++it_; return *this; }
        bool operator==(const iterator& o) const { return it_ == o.it_; }
        bool operator!=(const iterator& o) const { return it_ != o.it_; }
    private:
        base it_;
    };
    class const_iterator {
    public:
        using base = typename std::vector<Entry>::const_iterator;
        explicit const_iterator(base it) : it_(it) {}
        const T& operator*() const { return it_->value; }
        const T* operator->() const { return &it_->value; }
        const_iterator& operator++() { ++it_; return *this; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
    private:
        base it_;
    };
    iterator begin() { return iterator(entries_.begin()); }
    iterator end() { return iterator(entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

    // The entries with their keys, in position order.
    const std::vector<Entry>& Entries() const noexcept { return entries_; }

private:
    std::size_t Checked(long position) const {
        if (position < 1 || position > Count()) {
            throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "Collection",
                                 "Subscript out of range");
        }
        return static_cast<std::size_t>(position - 1);
    }

    // The 0-based position of the member under `key`, or kNone.
    std::size_t Lookup(std::string_view key) const noexcept {
        return index_.Find(key, [this](std::size_t at) -> std::string_view { return entries_[at].key; });
    }

    std::size_t Find(std::string_view key) const {
        const std::size_t at = Lookup(key);
        if (at == FoldedKeyIndex::kNone) {
            throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "Collection",
                                 "Invalid procedure call or argument");
        }
        return at;
    }

    // The members behind `at` move up one place, so the index is filed anew.
    void Erase(std::size_t at) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.Clear();
        index_.Reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].key.empty()) index_.Insert(entries_[i].key, i);
        }
    }

    std::vector<Entry> entries_;
    FoldedKeyIndex index_;
};

}  // namespace platform
