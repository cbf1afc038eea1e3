// A list of identifier texts (list ids or full names), each its own key.
//
// The report filters keep their ListIds and FullNames in such lists, and
// the exporter fills them to narrow a report. IDs keep the order they were
// added in (positions from 1); two IDs that differ only in letter case
// cannot both be held.
#pragma once

#include <string>
#include <string_view>

#include "platform/collections/KeyedCollection.h"

namespace quadrel {

class yxIdList {
public:
    void Clear() noexcept { ids_.Clear(); }
    // Adds `id` under itself; an ID already held (in any case) raises the
    // collection's duplicate-key error and leaves the list unchanged.
    void Add(std::string id) {
        const std::string key = id;
        ids_.Add(std::move(id), key);
    }
    // By 1-based position or by key; raises the collection's errors when
    // there is no such member.
    const std::string& Item(long position) const { return ids_.Item(position); }
    const std::string& Item(std::string_view key) const { return ids_.Item(key); }
    long Count() const noexcept { return ids_.Count(); }
    void Remove(long position) { ids_.Remove(position); }
    void Remove(std::string_view key) { ids_.Remove(key); }
    // The IDs in position order.
    auto begin() const { return ids_.begin(); }
    auto end() const { return ids_.end(); }

private:
    platform::KeyedCollection<std::string> ids_;
};

}  // namespace quadrel
