// The per-thread session record and its test support.
#include "library/framework/SessionState.h"

#include <gtest/gtest.h>

#include <thread>

namespace quadrel {
namespace {

// Checks the record's starting values and that a test scope puts them back. Both tests start extra
// threads, because a new thread is sure to see a record that nothing has changed yet.
TEST(SessionState, StartsNotConnectedAtVersionZero) {
    std::thread([] {
        const SessionState& s = Session();
        EXPECT_TRUE(s.SessionTicket.empty());
        EXPECT_TRUE(s.SessionVersion.IsZero());
        EXPECT_FALSE(s.IsNonUS);
        EXPECT_FALSE(s.PersonalDataAllowed);
        EXPECT_TRUE(s.ErrorMode);
        EXPECT_EQ(s.RequestProcessor, nullptr);
        EXPECT_EQ(s.CompanyRoot, nullptr);
    }).join();
}

TEST(SessionState, TestSupportPutsTheRecordBack) {
    {
        ScopedSessionForTesting session;
        session.Version(3.0, "UK").Connected().ErrorMode(false);
        EXPECT_EQ(Session().VersionText, "UK3.0");
        EXPECT_EQ(Session().SessionVersion, Amount::FromWhole(3));
        EXPECT_TRUE(Session().IsNonUS);
        EXPECT_TRUE(Session().IsUK);
        EXPECT_FALSE(Session().IsAU);
        EXPECT_FALSE(Session().SessionTicket.empty());
        // This thread holds 3.0 here while the new one reads 0, so the setters reach the calling
        // thread's record only.
        std::thread([] { EXPECT_TRUE(Session().SessionVersion.IsZero()); }).join();
    }
    // The scope has ended, so these read the copy it took on entry.
    EXPECT_TRUE(Session().SessionVersion.IsZero());
    EXPECT_TRUE(Session().VersionText.empty());
    EXPECT_TRUE(Session().ErrorMode);
    EXPECT_TRUE(Session().SessionTicket.empty());
}

}  // namespace
}  // namespace quadrel
