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
//
// GetHeld takes an element's name as the document holds it (a C string,
// possibly with a prefix) and compares the expected name in place, so that
// the usual case measures no name at all.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quadrel {

// Whether the C string `held` is exactly `name` (which holds no NUL).
inline bool HeldNameIs(const char* held, std::string_view name) noexcept {
    for (char c : name) {
        if (*held++ != c) return false;  // stops at the end of `held` too
    }
    return *held == '\0';
}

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
            entry->plain = name.find(':') == std::string_view::npos;
            by_name_.emplace(entry->name, entry);
        }
        if (last_) last_->next = entry;
        last_ = entry;
        return entry->value;
    }

    // The same for an element whose name the document holds as `held`;
    // `base_name()` gives its name without prefix when it is not the one
    // expected. Returns that name (a view valid while the memo lives) and
    // the answer.
    template <typename BaseName, typename Find>
    std::pair<std::string_view, const Value&> GetHeld(const char* held, BaseName&& base_name, Find&& find) {
        if (last_ && last_->next && last_->next->plain && HeldNameIs(held, last_->next->name)) {
            last_ = last_->next;
        } else {
            Get(base_name(), find);
        }
        return {last_->name, last_->value};
    }

private:
    struct Entry {
        std::string name;
        Value value;
        Entry* next = nullptr;  // the entry asked for after this one last time
        bool plain = false;     // without a colon: a held name equal to it is its own base name
    };
    std::deque<Entry> entries_;
    std::unordered_map<std::string_view, Entry*> by_name_;
    Entry* last_ = nullptr;
};

}  // namespace quadrel
