// Start-up per thread: switches, the catalogue and the database log.
#include "library/framework/Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "library/framework/SessionState.h"
#include "library/framework/SystemSettings.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace quadrel {
namespace {

// Runs the start-up in new threads, so that a check meets the library before its first use there,
// whatever the test thread has done already. InNewThread waits for the thread to end, which lets
// the lambdas use locals of the test and lets calls nest. The tests follow the per-thread state
// from its defaults through a second start-up, a missing data folder and the two key counters.
template <class F>
void InNewThread(F&& f) {
    std::thread t(std::forward<F>(f));
    t.join();
}

TEST(Startup, AFreshThreadGetsDefaultsCatalogueAndLog) {
    InNewThread([] {
        EXPECT_EQ(Catalogue().Count(), 56);
        EXPECT_TRUE(Session().ErrorMode);
        EXPECT_TRUE(Session().DBUseTxns);
        EXPECT_TRUE(Session().DBNoRecursiveUpdates);
        const LogFile& log = DatabaseLog();
        EXPECT_EQ(log.MaxKB(), 100);
        EXPECT_EQ(log.Source(), "ModAccess");
        const std::filesystem::path expected =
            std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Calvexa" / "QuadrelDB.Log";
        EXPECT_EQ(log.LogPath(), expected);
        // No entry is logged here: start-up alone is enough to make the file.
        EXPECT_TRUE(std::filesystem::is_regular_file(expected));
    });
}

TEST(Startup, EachThreadHasItsOwnState) {
    const Enumerations* mine = &Catalogue();
    Session().ErrorMode = false;
    InNewThread([mine] {
        EXPECT_NE(&Catalogue(), mine);
        EXPECT_EQ(Catalogue().Count(), 56);
        EXPECT_EQ(CatalogueEnum(yweObjectType).Count(), 70);
        EXPECT_TRUE(Session().ErrorMode);
        Session().ErrorMode = false;
        // Ends on true: were the record shared between threads, the outer check for false would
        // fail.
        Session().ErrorMode = true;
    });
    EXPECT_FALSE(Session().ErrorMode);
    // The test thread lives on, so its switch goes back to the default for later tests.
    Session().ErrorMode = true;
}

TEST(Startup, RunningAgainOnlyResetsTheSwitches) {
    InNewThread([] {
        // This call starts the thread, so InitLibrary below is a second run; equal addresses show
        // that nothing was rebuilt.
        const Enumerations* built = &Catalogue();
        const LogFile* log = &DatabaseLog();
        Session().ErrorMode = false;
        Session().DBUseTxns = false;
        InitLibrary();
        EXPECT_TRUE(Session().ErrorMode);
        EXPECT_TRUE(Session().DBUseTxns);
        EXPECT_EQ(&Catalogue(), built);
        EXPECT_EQ(Catalogue().Count(), 56);
        EXPECT_EQ(&DatabaseLog(), log);
    });
}

TEST(Startup, AnUnknownDataFolderLeavesTheLogOff) {
    platform::ScopedEnvironment environment;
    // Both variables go before the thread starts, because start-up reads the folder when it makes
    // the log.
    environment.Set("HOME", std::nullopt);
    environment.Set("XDG_DATA_HOME", std::nullopt);
    InNewThread([] {
        EXPECT_TRUE(CommonAppDataPath().empty());
        EXPECT_EQ(Catalogue().Count(), 56);
        EXPECT_TRUE(DatabaseLog().LogPath().empty());
        DatabaseLog().LogEntry(-5, "nothing written");
        EXPECT_FALSE(std::filesystem::exists("/Calvexa"));
    });
}

TEST(Startup, PendingKeysCountPerThread) {
    InNewThread([] {
        EXPECT_EQ(NextPendingKey(), "Pending1");
        EXPECT_EQ(NextPendingKey(), "Pending2");
        // The outer count stands at 2 here, yet the inner thread begins at 1.
        InNewThread([] { EXPECT_EQ(NextPendingKey(), "Pending1"); });
        // The largest 32-bit count: the next key must raise an error, and the lambda gives 0 if
        // none comes.
        Module().PendingKeyCounter = 2147483647;
        EXPECT_EQ([] {
            try {
                NextPendingKey();
            } catch (const Error& e) {
                return e.Number();
            }
            return 0u;
        }(), platform_errors::kOverflow);
    });
}

// One counter numbers the new transactions of every kind, apart from the
// pending keys.
TEST(Startup, TemporaryTxnIdsShareOneCounterPerThread) {
    InNewThread([] {
        EXPECT_EQ(NextTemporaryTxnId("CreditMemo"), "CreditMemo1");
        EXPECT_EQ(NextPendingKey(), "Pending1");
        // Number 2, since the credit memo took 1; the pending key between them did not count.
        EXPECT_EQ(NextTemporaryTxnId("JournalEntry"), "JournalEntry2");
        InNewThread([] { EXPECT_EQ(NextTemporaryTxnId("Deposit"), "Deposit1"); });
    });
}

}  // namespace
}  // namespace quadrel
