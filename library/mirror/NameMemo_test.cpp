// The name memo answers each name with what its own lookup gave, whatever
// order the names come in, and asks the lookup once per name; an element's
// name as the document holds it is answered by its base name.
#include "library/mirror/NameMemo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quadrel {
namespace {

TEST(NameMemo, AnswersEveryNameByItsOwnLookupInAnyOrderAndLooksEachUpOnce) {
    // Records asking in their usual order, one leaving a name out, one
    // adding a name, one asking in another order, a name asked twice.
    const std::vector<std::vector<std::string>> records = {
        {"TxnID", "TxnDate", "Memo"},     {"TxnID", "TxnDate", "Memo"}, {"TxnID", "Memo"},
        {"TxnID", "TxnDate", "Other", "Memo"}, {"Memo", "TxnDate", "TxnID"}, {"TxnID", "TxnID", "Memo"},
        {"TxnID", "TxnDate", "Memo"},     {"txnid"}};
    NameMemo<std::string> memo;
    std::map<std::string, int> lookups;
    for (const auto& record : records) {
        for (const std::string& name : record) {
            const std::string& answer = memo.Get(name, [&](std::string_view asked) {
                ++lookups[std::string(asked)];
                return "<" + std::string(asked) + ">";
            });
            EXPECT_EQ(answer, "<" + name + ">");
        }
    }
    for (const auto& [name, count] : lookups) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(lookups.size(), 5u);  // letter case counts: "txnid" is a name of its own
}

TEST(NameMemo, AHeldNameIsAnsweredByItsBaseName) {
    // Held names as a document holds them, each beside its base name: the
    // expected name, one a letter longer or shorter, prefixed names, a
    // prefixed name whose base name holds a colon.
    const std::vector<std::pair<std::string, std::string>> held = {
        {"TxnID", "TxnID"},   {"Memo", "Memo"},   {"TxnID", "TxnID"},   {"TxnIDs", "TxnIDs"}, {"Memo", "Memo"},
        {"TxnI", "TxnI"},     {"Memo", "Memo"},   {"qb:TxnID", "TxnID"}, {"Memo", "Memo"},    {"a:b:c", "b:c"},
        {"Memo", "Memo"},     {"b:c", "c"},       {"Memo", "Memo"},     {"a:b:c", "b:c"},     {"b:c", "c"},
        {"", ""},             {"TxnID", "TxnID"}};
    NameMemo<std::string> memo;
    std::map<std::string, int> lookups;
    for (const auto& [name, base] : held) {
        const auto [found, answer] = memo.GetHeld(
            name.c_str(), [&base = base] { return std::string_view(base); },
            [&](std::string_view asked) {
                ++lookups[std::string(asked)];
                return "<" + std::string(asked) + ">";
            });
        EXPECT_EQ(found, base) << name;
        EXPECT_EQ(answer, "<" + base + ">") << name;
    }
    for (const auto& [name, count] : lookups) EXPECT_EQ(count, 1) << name;
}

}  // namespace
}  // namespace quadrel
