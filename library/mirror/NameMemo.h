// What the mirror found under a name, remembered for the next time the name
// comes, in the order the names come.
//
// The records of a response ask for the same names over and over, in the
// same order (one record's elements, then the next record's): a column's
// position in its table, a declared field's form. The memo keeps each name
// with its answer and with the name asked after it last time, so that the
// next name is mostly found by one comparison with the expected one, and a
// name out of the usual order by one hash lookup. Names are compared as
// written (exact case); the answer for a name comes from `find` once.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quadrel {

template <typename Value>
class NameMemo {
public:
    template <typename Find>
    const Value& Get(std::string_view name, Find&& find) {
        if (last_ && last_->next && last_->next->name == name) {
            last_ = last_->next;
            return last_->value;
        }
        Entry* entry;
        if (auto known = by_name_.find(name); known != by_name_.end()) {
            entry = known->second;
        } else {
            entry = &entries_.emplace_back(Entry{std::string(name), find(name)});  // a deque keeps it in place
            by_name_.emplace(entry->name, entry);
        }
        if (last_) last_->next = entry;
        last_ = entry;
        return entry->value;
    }

private:
    struct Entry {
        std::string name;
        Value value;
        Entry* next = nullptr;  // the entry asked for after this one last time
    };
    std::deque<Entry> entries_;
    std::unordered_map<std::string_view, Entry*> by_name_;
    Entry* last_ = nullptr;
};

}  // namespace quadrel
