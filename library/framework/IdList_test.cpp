// Id lists: order, keys without regard to case.
#include "library/framework/IdList.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(yxIdList, KeepsOrderAndRefusesCaseDuplicates) {
    yxIdList ids;
    ids.Add("80000001-1234");
    ids.Add("Abel:Kitchen");
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_EQ(ids.Item(1), "80000001-1234");
    // The lookup ignores case but returns the ID in the spelling it was added with.
    EXPECT_EQ(ids.Item("abel:kitchen"), "Abel:Kitchen");
    try {
        ids.Add("80000001-1234");
        // Reached only if Add did not throw, so a silently accepted duplicate fails the test.
        ADD_FAILURE() << "duplicate accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), platform_errors::kDuplicateKey);
    }
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_THROW(ids.Item(3), Error);
    EXPECT_THROW(ids.Item("missing"), Error);
    // Removing the first ID moves the second from position 2 to 1.
    ids.Remove(1);
    EXPECT_EQ(ids.Item(1), "Abel:Kitchen");
    ids.Clear();
    EXPECT_EQ(ids.Count(), 0);
}

}  // namespace
}  // namespace quadrel
