// Error lists and the version, personal-data and edition guards.
#include "library/framework/Errors.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;

TEST(yxErrors, AddAppendsEveryEntryWithoutAKey) {
    auto errors = std::make_shared<yxErrors>();
    errors->Add(0x800403F4, "Name", "Name cannot be null");
    // An exact repeat must be kept as a second entry, since entries without a key cannot collide.
    errors->Add(0x800403F4, "Name", "Name cannot be null");
    ASSERT_EQ(errors->Count(), 2);
    // Entries are shared pointers, so this compares identity: equal contents, but two separate
    // objects.
    EXPECT_NE(errors->Item(1), errors->Item(2));
    EXPECT_EQ(errors->Item(1)->Key(), "");
    EXPECT_EQ(errors->Item(1)->CollectionKey(), "");

    errors->Add(ErrorId::ValidateFailed, "Customer1");
    EXPECT_EQ(errors->Item(3)->Number(), 0x800403F3u);
    // The same 32 bits read as signed: 0x800403F3 is 2147746803, and subtracting 2^32 gives
    // -2147220493.
    EXPECT_EQ(errors->Item(3)->SignedNumber(), -2147220493);
    EXPECT_EQ(errors->Item(3)->Field(), "Customer1");
    EXPECT_EQ(errors->Item(3)->Description(),
              "Indicated object failed validation.  Check object's errors for details.");

    errors->Add(ErrorId::InvalidParent);  // the table's field
    EXPECT_EQ(errors->Item(4)->Field(), "Parent");
    EXPECT_EQ(errors->Item(4)->Detail(), "");
}

// A lookup's finding keeps the table's text, which callers compare, and
// names what was not found apart from it.
TEST(yxErrors, AddNotFoundKeepsTheTextAndNamesTheMissingEntryApart) {
    const struct {
        ErrorId id;
        std::string_view missing;
        std::uint32_t number;
        std::string_view text;
    } kCases[] = {
        {ErrorId::InvalidParent, "Ghost", 0x800403F2, "Invalid parent specified"},
        {ErrorId::BadAccount, "Office:Rent", 0x800403F6, "Invalid account specified"},
        {ErrorId::EntityMissing, "", 0x800407DA, "Entity does not exist"},
    };
    // Each case gets a fresh list, so the new entry is expected at position 1. The last case
    // passes an empty `missing`, which still files an entry and leaves Detail empty.
    for (const auto& c : kCases) {
        yxErrors errors;
        const yxErrors::Entry entry = errors.AddNotFound(c.id, "Field", c.missing);
        EXPECT_EQ(errors.Count(), 1);
        EXPECT_EQ(entry, errors.Item(1));
        EXPECT_EQ(entry->Number(), c.number);
        EXPECT_EQ(entry->Field(), "Field");
        EXPECT_EQ(entry->Description(), c.text);
        EXPECT_EQ(entry->Detail(), c.missing);
    }
}

TEST(yxErrors, AddObjectFilesByKeyAndClearEmptiesEveryHolder) {
    auto errors = std::make_shared<yxErrors>();
    auto holder = errors;
    EXPECT_EQ(errors->AddObject(detail::NewErrorEntry("0", 0, "Name", "Name must be entered")), 1);
    // The second entry differs in its description but has the same key "0", which is enough for
    // the collection to refuse it.
    EXPECT_EQ(RaisedBy([&] { errors->AddObject(detail::NewErrorEntry("0", 0, "Name", "again")); }).Number(),
              platform_errors::kDuplicateKey);
    // The refused entry left no trace: the count is still 1 and the key still finds the first
    // description.
    EXPECT_EQ(errors->Count(), 1);
    EXPECT_EQ(errors->Item("0")->Description(), "Name must be entered");
    // Only position 1 is filled here, so 2 is just past the end.
    EXPECT_EQ(RaisedBy([&] { errors->Item(2); }).Number(), platform_errors::kSubscriptOutOfRange);

    errors->Add(1, "a", "b");
    // Removing the keyed entry moves the keyless one from position 2 to 1, where `holder` finds it
    // because both pointers share one list.
    errors->Remove("0");
    EXPECT_EQ(holder->Item(1)->Field(), "a");
    errors->Clear();
    EXPECT_EQ(holder->Count(), 0);
}

TEST(RaiseHelpers, RaiseLibraryErrorNamesTheContext) {
    const Error e = RaisedBy([] { RaiseLibraryError("TypeCodes", "Unknown Code"); });
    EXPECT_EQ(e.Number(), 0x800403EBu);
    EXPECT_EQ(e.Source(), "Quadrel: TypeCodes");
    EXPECT_EQ(e.Description(), "Unknown Code");
}

TEST(RaiseHelpers, RequireQbxmlVersionComparesWithTheSession) {
    ScopedSessionForTesting session;
    EXPECT_EQ(RaisedBy([] { RequireQbxmlVersion(1); }).Number(), 0x800403EDu);  // before any connect
    // A minimum of 0 passes even on the fresh session, which the line above showed to be below 1.
    RequireQbxmlVersion(0);
    session.Version(3.0);
    const Error e = RaisedBy([] { RequireQbxmlVersion(4); });
    EXPECT_EQ(e.Number(), 0x800403EDu);
    EXPECT_EQ(e.Source(), "Quadrel");
    EXPECT_EQ(e.Description(), "The version of QuickBooks you are running does not support this feature.");
    // Exactly the minimum is enough, as the guard refuses only lower versions.
    session.Version(4.0);
    RequireQbxmlVersion(4);
}

TEST(RaiseHelpers, CheckModVersionMarksCleanObjectsOnlyWhenAllowed) {
    ScopedSessionForTesting session;
    session.Version(2.0);
    ywEnumObjectState state = ywObjectStateClean;
    // Session 2.0 against a minimum of 3: the guard raises before it touches the state, so the
    // object must still be Clean afterwards.
    const Error e = RaisedBy([&] { CheckModVersion(3, state); });
    EXPECT_EQ(e.Number(), 0x800403EDu);
    EXPECT_EQ(e.Description(), "The version of QuickBooks you are running does not support this feature.");
    EXPECT_EQ(state, ywObjectStateClean);

    // A Dirty object is checked again on every change; having been marked earlier does not exempt
    // it.
    state = ywObjectStateDirty;
    EXPECT_EQ(RaisedBy([&] { CheckModVersion(3, state); }).Number(), 0x800403EDu);
    EXPECT_EQ(state, ywObjectStateDirty);

    // The session is still at 2.0, so this call shows that a New object skips the version check
    // altogether.
    state = ywObjectStateNew;
    CheckModVersion(3, state);
    EXPECT_EQ(state, ywObjectStateNew);

    session.Version(3.0);
    state = ywObjectStateClean;
    CheckModVersion(3, state);
    EXPECT_EQ(state, ywObjectStateDirty);
    // Repeating the call on the now Dirty object must neither raise nor change the state.
    CheckModVersion(3, state);
    EXPECT_EQ(state, ywObjectStateDirty);
}

TEST(RaiseHelpers, PersonalDataAndEditionGuards) {
    ScopedSessionForTesting session;
    session.Version(1.0);
    RequirePersonalDataAccess();  // no test below 2.0
    session.Version(2.0);
    // The fresh session has not allowed personal data, so reaching 2.0 is enough to make the guard
    // raise.
    EXPECT_EQ(RaisedBy([] { RequirePersonalDataAccess(); }).Number(), 0x800403EEu);
    session.PersonalDataAllowed(true);
    RequirePersonalDataAccess();

    // With false the guard passes whatever the edition; the next call, on the same session,
    // raises.
    RequireNonUS(false);
    const Error e = RaisedBy([] { RequireNonUS(true); });
    EXPECT_EQ(e.Number(), 0x80040408u);
    EXPECT_EQ(e.Source(), "quadrel");
    EXPECT_EQ(e.Description(), "This property is only supported for non-US versions of QuickBooks.");
    // The "UK" edition makes the session non-US, so the call that raised above now passes.
    session.Version(3.0, "UK");
    RequireNonUS(true);
}

TEST(ErrorTable, RowsGiveTheirErrors) {
    const Error e = MakeError(ErrorId::InvalidEnumValue);
    EXPECT_EQ(e.Number(), 0x800403EFu);
    EXPECT_EQ(e.Source(), "Quadrel");
    EXPECT_EQ(e.Description(), "An invalid enumeration value was supplied.");
    // The name replaces the "{}" in the table's text; the colon within "Abel:Kitchen" is kept.
    EXPECT_EQ(ErrorText(ErrorId::CustomerJobDuplicated, "Abel:Kitchen"),
              "The Customer:Job: Abel:Kitchen is duplicated in the QuickBooks file.");
    // A source given by the caller takes the place of the table's own.
    EXPECT_EQ(MakeError(ErrorId::CommitErrors, "Invoice").Source(), "Invoice");
    EXPECT_EQ(ErrorNumber(ErrorId::NotATerm), 0x80042710u);
    // The public enum constant and the table row must carry the same number; the cast makes both
    // sides unsigned for the comparison.
    EXPECT_EQ(static_cast<std::uint32_t>(qErrorBadAccount), ErrorNumber(ErrorId::BadAccount));
}

}  // namespace
}  // namespace quadrel
