/*
 * Checks that members stay in insertion order while being reached by 1-based position or by key in
 * any letter case. Each test builds its own collection, so none relies on what another left
 * behind. Failures are told apart by the number of the error thrown, and the duplicate-key test
 * also checks that the failed call left the members as they were. The last test drives the key
 * index through growth, copying and refiling.
 */
#include "platform/collections/KeyedCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace platform {
namespace {

using quadrel::Error;
namespace pe = quadrel::platform_errors;

TEST(KeyedCollection, KeepsInsertionOrderWithOneBasedPositions) {
    KeyedCollection<std::string> c;
    c.Add("first", "A");
    c.Add("unkeyed");
    c.Add("third", "c");
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1), "first");
    EXPECT_EQ(c.Item(2), "unkeyed");
    EXPECT_EQ(c.Item("C"), "third");
    EXPECT_EQ(c.KeyAt(2), "");
    EXPECT_EQ(*c.PositionOf("a"), 1);
    std::string joined;
    for (const auto& v : c) joined += v + ";";
    EXPECT_EQ(joined, "first;unkeyed;third;");
}

TEST(KeyedCollection, DuplicateKeyFailsAndAddsNothing) {
    KeyedCollection<int> c;
    c.Add(1, "Key");
    try {
        // Add looks the key up before it appends, so the throw leaves the one member in place.
        c.Add(2, "KEY");
        FAIL() << "duplicate key accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), pe::kDuplicateKey);
    }
    EXPECT_EQ(c.Count(), 1);
    c.Add(3);  // members without a key never clash
    c.Add(4);
    EXPECT_EQ(c.Count(), 3);
}

TEST(KeyedCollection, UnknownKeyOrPositionFails) {
    KeyedCollection<int> c;
    c.Add(1, "one");
    struct Case { const char* what; std::function<void()> call; std::uint32_t number; };
    const Case cases[] = {
        {"position 0", [&] { c.Item(0); }, pe::kSubscriptOutOfRange},
        {"position past the end", [&] { c.Item(2); }, pe::kSubscriptOutOfRange},
        {"unknown key", [&] { c.Item("two"); }, pe::kInvalidProcedureCall},
        {"remove unknown key", [&] { c.Remove("two"); }, pe::kInvalidProcedureCall},
    };
    for (const auto& k : cases) {
        try {
            k.call();
            ADD_FAILURE() << k.what << " did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), k.number) << k.what;
        }
    }
    EXPECT_EQ(c.Find("two", std::nothrow), nullptr);
}

TEST(KeyedCollection, RemoveRenumbersAndFreesTheKey) {
    KeyedCollection<int> c;
    c.Add(1, "a");
    c.Add(2, "b");
    c.Add(3, "c");
    // Erasing "a" files the index anew with "b" at 1 and "c" at 2; stale positions would make
    // Item("c") read the wrong entry.
    c.Remove("A");
    EXPECT_EQ(c.Item("c"), 3);
    EXPECT_EQ(*c.PositionOf("c"), 2);
    c.Add(4, "a");
    EXPECT_EQ(c.Item(3), 4);
    c.Remove(1);
    EXPECT_EQ(c.Item("c"), 3);
    EXPECT_EQ(*c.PositionOf("c"), 1);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Contains("c"));
}

TEST(KeyedCollection, ManyKeysAreFoundByAnyCaseAfterGrowthCopiesAndRemovals) {
    KeyedCollection<int> c;
    constexpr int kMembers = 5000;
    // Room for 100 keys means 256 slots, which take 192 keys at three quarters full; 5000 keys end
    // in 8192 slots, so filed keys are placed again several times.
    c.Reserve(100);  // grows well past what was reserved
    for (int i = 0; i < kMembers; ++i) c.Add(i, "\xC3\x89tienne-" + std::to_string(i));  // Étienne-i
    // The copy must resolve keys against its own entries, as the removal from the original further
    // down shows.
    const KeyedCollection<int> copy = c;
    for (int i = 0; i < kMembers; i += 7) {
        const std::string folded = "\xC3\xA9TIENNE-" + std::to_string(i);  // éTIENNE-i
        ASSERT_EQ(c.Item(folded), i);
        ASSERT_EQ(*copy.PositionOf(folded), i + 1);
    }
    EXPECT_FALSE(c.Contains("\xC3\x89tienne-" + std::to_string(kMembers)));
    c.Remove(1);
    EXPECT_FALSE(c.Contains("\xC3\x89tienne-0"));
    EXPECT_EQ(*c.PositionOf("\xC3\x89TIENNE-4999"), kMembers - 1);
    EXPECT_EQ(copy.Count(), kMembers);
}

}  // namespace
}  // namespace platform
