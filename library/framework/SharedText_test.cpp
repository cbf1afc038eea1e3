// Shared texts and the pool of one load.
#include "library/framework/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quadrel {
namespace {

// Checks that a text survives copying, moving, pooling and use on several threads. SharesWith
// tells a shared block from a merely equal text, which comparing the characters could not. The
// pool tests build equal texts separately, so sharing can come only from the pool.
TEST(SharedText, HoldsItsTextThroughCopiesMovesAndAssignments) {
    const SharedText none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Text(), "");
    EXPECT_TRUE(SharedText(std::string()).IsEmpty());

    SharedText a(std::string("Abercrombie & Kent:Kitchen"));
    SharedText b = a;
    EXPECT_TRUE(b.SharesWith(a));
    SharedText c = std::move(b);
    EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    // Assigning to one holder rebinds that holder alone; c keeps the first block.
    a = SharedText(std::string("other"));
    EXPECT_EQ(a.Text(), "other");
    EXPECT_EQ(c.Text(), "Abercrombie & Kent:Kitchen");
    const SharedText& self = c;  // through a reference, as a caller's alias reaches it
    c = self;                    // assigning a text to itself keeps it
    EXPECT_EQ(c.Text(), "Abercrombie & Kent:Kitchen");
    a = none;
    EXPECT_TRUE(a.IsEmpty());
}

TEST(SharedText, APoolGivesOneTextForEqualTextsThatOutlivesThePool) {
    SharedText kept;
    {
        TextPool pool;
        const std::string first = "80000001-1698938100";
        kept = pool.Intern(first);
        EXPECT_TRUE(pool.Intern(std::string("80000001-1698938100")).SharesWith(kept));
        EXPECT_FALSE(pool.Intern("80000002-1698938100").SharesWith(kept));
        EXPECT_TRUE(pool.Intern("").IsEmpty());
        // Two, not four: the repeated id found its slot and the empty text is never stored.
        EXPECT_EQ(pool.Size(), 2u);
    }
    // The pool has dropped its reference, and this holder's own count keeps the block alive.
    EXPECT_EQ(kept.Text(), "80000001-1698938100");
}

TEST(SharedText, InternTextUsesTheOpenScopeOfThisThreadOnly) {
    // No scope: every text is its own.
    EXPECT_FALSE(InternText("Non").SharesWith(InternText("Non")));
    SharedText outer_text;
    {
        const ScopedTextPool outer;
        outer_text = InternText("Non");
        {
            const ScopedTextPool inner;  // shares the outer pool
            EXPECT_TRUE(InternText("Non").SharesWith(outer_text));
        }
        EXPECT_TRUE(InternText("Non").SharesWith(outer_text));
        // The current pool is per thread, so the new thread has none and makes its own text, even
        // while the outer scope is open here.
        std::thread([&] { EXPECT_FALSE(InternText("Non").SharesWith(outer_text)); }).join();
    }
    EXPECT_FALSE(InternText("Non").SharesWith(outer_text));
    EXPECT_EQ(outer_text.Text(), "Non");
}

// Four threads make and drop 40,000 copies of one block. A lost increment could bring the count to
// zero early and free the text while `shared` still points at it.
TEST(SharedText, CopiesOnManyThreadsKeepTheCountRight) {
    const SharedText shared(std::string("Installation labor"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                SharedText copy = shared;
                ASSERT_EQ(copy.Text(), "Installation labor");
            }
        });
    }
    // Joining first means every copy is gone before the last read, which then depends on the one
    // remaining reference.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.Text(), "Installation labor");
}

}  // namespace
}  // namespace quadrel
