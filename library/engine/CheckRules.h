// The checks a record runs on itself before a commit, as a table.
//
// A record's Validate walks its rules in order: most of them bound the
// length of one text (QuickBooks' field limits), each failure adding the
// rule's finding under the rule's field name; the few rules that test more
// than a length (a parent that must exist, a pair of fields that must
// differ) carry a check of their own and stand at their place in the table.
// Lengths count characters, not bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/framework/Errors.h"

namespace quadrel {

template <class T>
struct CheckRule {
    std::string T::*text = nullptr;  // the text a length rule bounds
    std::size_t limit = 0;           // the most characters it may hold
    ErrorId finding{};
    std::string_view field{};
    void (*check)(T&, yxErrors&) = nullptr;  // a rule of its own instead
};

// Runs every rule of `rules` on `object`; findings go to `errors`.
template <class T>
void RunChecks(T& object, std::span<const CheckRule<T>> rules, yxErrors& errors) {
    for (const CheckRule<T>& rule : rules) {
        if (rule.check) {
            rule.check(object, errors);
        } else if (TextLength(object.*rule.text) > rule.limit) {
            errors.Add(rule.finding, std::string(rule.field));
        }
    }
}

}  // namespace quadrel
