// The three forms of the modification guard.
#include "library/engine/MarkDirty.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// True when the guard refused (with 0x800403EA and the class as source).
template <class Guard>
bool Refused(Guard guard) {
    // A guard that returns normally gives false. An Error gives true even if its details differ,
    // and the EXPECT lines then fail the test separately, so callers must pass "Invoice" as the
    // class name.
    try {
        guard();
        return false;
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "Invoice");
        EXPECT_EQ(e.Description(), "Field cannot be modified");
        return true;
    }
}

TEST(MarkDirty, ANewObjectIsNeverChangedNorRefused) {
    ScopedSessionForTesting session;
    // At version 1.0 the last two calls would refuse a stored object (1.0 <= 2 and 1.0 < 9), so
    // only the New state lets them pass.
    session.Version(1.0);
    ywEnumObjectState state = ywObjectStateNew;
    MarkDirtyNewOnly(state, true, "Invoice");
    MarkDirtyFlagged(state, true, RefusalLevel::AtOrBelow2_0, "Invoice");
    MarkDirtyMinVersion(state, Amount::FromWhole(9), "Invoice");
    EXPECT_EQ(state, ywObjectStateNew);
}

TEST(MarkDirty, NewOnlyFlagRefusesStoredObjectsAndOtherwiseMarksThem) {
    // No session is set up, because the new-only form doesn't read the version.
    ywEnumObjectState state = ywObjectStateClean;
    EXPECT_TRUE(Refused([&] { MarkDirtyNewOnly(state, true, "Invoice"); }));
    EXPECT_EQ(state, ywObjectStateClean);
    MarkDirtyNewOnly(state, false, "Invoice");
    EXPECT_EQ(state, ywObjectStateDirty);
    // A second change finds the object already Dirty and leaves it so.
    MarkDirtyNewOnly(state, false, "Invoice");
    EXPECT_EQ(state, ywObjectStateDirty);
}

struct LevelCase {
    RefusalLevel level;
    double version;
    bool refused;
};

TEST(MarkDirty, VersionGatedFlagRefusesAtTheClassLevel) {
    // Each level is tried on both sides of its limit. Version 2.1 passes AtOrBelow2_0 but is
    // refused by Below3_0, which tells those two levels apart.
    const LevelCase cases[] = {
        {RefusalLevel::AtOrBelow2_0, 2.0, true},  {RefusalLevel::AtOrBelow2_0, 2.1, false},
        {RefusalLevel::Below3_0, 2.1, true},      {RefusalLevel::Below3_0, 3.0, false},
        {RefusalLevel::AtOrBelow5_0, 5.0, true},  {RefusalLevel::AtOrBelow5_0, 6.0, false},
    };
    ScopedSessionForTesting session;
    for (const auto& c : cases) {
        session.Version(c.version);
        // Starts Clean in every round, so a Dirty result can only come from this round's call.
        ywEnumObjectState state = ywObjectStateClean;
        EXPECT_EQ(Refused([&] { MarkDirtyFlagged(state, true, c.level, "Invoice"); }), c.refused) << c.version;
        EXPECT_EQ(state, c.refused ? ywObjectStateClean : ywObjectStateDirty);
        // The same version without the flag: at 2.0 the flagged change was refused, yet this one
        // makes the object Dirty.
        ywEnumObjectState unflagged = ywObjectStateClean;
        MarkDirtyFlagged(unflagged, false, c.level, "Invoice");
        EXPECT_EQ(unflagged, ywObjectStateDirty);
    }
}

TEST(MarkDirty, MinimumVersionAllowsFromThatVersionOn) {
    ScopedSessionForTesting session;
    session.Version(3.0);
    ywEnumObjectState state = ywObjectStateClean;
    // The limit itself is allowed, since 3.0 < 3 is false.
    MarkDirtyMinVersion(state, Amount::FromWhole(3), "Invoice");
    EXPECT_EQ(state, ywObjectStateDirty);
    // Back to Clean, as the call above left Dirty and the last check must show that a refusal
    // changes nothing.
    state = ywObjectStateClean;
    EXPECT_TRUE(Refused([&] { MarkDirtyMinVersion(state, Amount::FromWhole(4), "Invoice"); }));
    EXPECT_EQ(state, ywObjectStateClean);
}

// The flagged setter rule of a transaction's row is its kind's guard; a
// list object, whose guard is the new-only form, refuses as NewOnly does.
TEST(MarkDirty, TheFlaggedRuleOfAListObjectIsNewOnly) {
    ywEnumObjectState state = ywObjectStateClean;
    EXPECT_TRUE(Refused([&] { ApplyFieldGuard(FieldGuard::Flagged(), state, "Invoice"); }));
    EXPECT_EQ(state, ywObjectStateClean);
    state = ywObjectStateNew;
    // Called outside Refused, so an Error raised here would fail the test.
    ApplyFieldGuard(FieldGuard::Flagged(), state, "Invoice");
    EXPECT_EQ(state, ywObjectStateNew);
}

}  // namespace
}  // namespace quadrel
