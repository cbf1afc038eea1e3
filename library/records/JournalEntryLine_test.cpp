// Tests of the journal line: the add and modify forms, the amount text,
// and the line checks that need no list.
#include "library/records/JournalEntryLine.h"
#include "library/records/LineAccess.h"
#include "library/records/testing/RecordsTestLists.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// Exercises the journal line through LineAccess, since parsing, writing and checking are private.
// The fixture parses this element afresh for each of its tests, giving a Clean debit line that the
// tests then change, write or check. The last test uses fake company lists instead, so that
// account and entity names resolve and the checks by account type can run.
const char* kParsedLine =
    "<JournalDebitLine><TxnLineID>L-7</TxnLineID><AccountRef><ListID>A-1</ListID><FullName>Office</FullName>"
    "</AccountRef><Amount>10</Amount><EntityRef><ListID>E-1</ListID><FullName>Ann</FullName></EntityRef>"
    "<ClassRef><FullName>North</FullName></ClassRef></JournalDebitLine>";

class JournalEntryLineTest : public ::testing::Test {
protected:
    JournalEntryLineTest() {
        session.Version(6.0);
        Session().Country = "US";
        platform::XmlDocument doc;
        EXPECT_TRUE(doc.LoadXml(kParsedLine));
        LineAccess::ReadJournalLine(parsed, doc.RootElement());
    }
    // A fresh builder for each call keeps the text to this one element. The line is not const
    // because a modify may store an id in it.
    std::string Write(JournalEntryLine& line, bool is_mod) {
        xmlBldr b;
        LineAccess::WriteJournalLine(line, b, is_mod);
        return b.Text();
    }
    ScopedSessionForTesting session;
    JournalEntryLine parsed;
};

TEST_F(JournalEntryLineTest, NewDebitLineAddForm) {
    // Puts the parsed line back to New, the state of a line about to be added, while keeping its
    // values.
    LineAccess::SetObjectState(parsed, ywObjectStateNew);
    // Both references were parsed with a ListID and a FullName, yet the account is written by name
    // alone and the entity by ListID alone.
    EXPECT_EQ(Write(parsed, false),
              "<JournalDebitLine><AccountRef><FullName>Office</FullName></AccountRef><Amount>10.00</Amount>"
              "<EntityRef><ListID>E-1</ListID></EntityRef><ClassRef><FullName>North</FullName></ClassRef>"
              "</JournalDebitLine>");
    // An add omits a zero amount even though it was just set, so the expected credit form has no
    // Amount element.
    parsed.SetAmount(Amount{});
    parsed.SetMemo("m");
    parsed.SetIsDebit(false);
    EXPECT_EQ(Write(parsed, false),
              "<JournalCreditLine><AccountRef><FullName>Office</FullName></AccountRef><Memo>m</Memo>"
              "<EntityRef><ListID>E-1</ListID></EntityRef><ClassRef><FullName>North</FullName></ClassRef>"
              "</JournalCreditLine>");
}

TEST_F(JournalEntryLineTest, ModifyFormAndChangesThatMustBeSent) {
    JournalEntryLine fresh;
    EXPECT_NE(Write(fresh, true).find("<JournalLineMod><TxnLineID>-1</TxnLineID><JournalLineType>Debit"),
              std::string::npos);
    // Writing the modify has stored the placeholder id in the line itself.
    EXPECT_EQ(fresh.TxnLineId(), "-1");

    EXPECT_NE(Write(parsed, true).find("<TxnLineID>L-7</TxnLineID>"), std::string::npos);
    // A parsed line whose amount and memo are cleared: it becomes Dirty and
    // the modify carries both, so QuickBooks does not keep the old ones.
    parsed.SetAmount(Amount{});
    parsed.SetMemo("");
    EXPECT_EQ(parsed.ObjectState(), ywObjectStateDirty);
    // Both values are now empty, so only the change flags together with the Dirty state bring the
    // two elements into the text.
    const std::string text = Write(parsed, true);
    EXPECT_NE(text.find("<Amount>0.00</Amount><Memo></Memo>"), std::string::npos) << text;
}

// On a stored line the account is refused but the class may change, which makes the line Dirty.
// The source expected here has no "Quadrel:" prefix, since the state and not the value is refused.
// The billable status needs version 3, so reading it under 2.0 throws.
TEST_F(JournalEntryLineTest, RestrictedAndVersionedSetters) {
    try {
        parsed.SetAccount("Other");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "JournalEntryLine");
    }
    parsed.SetClass("South");
    EXPECT_EQ(parsed.ObjectState(), ywObjectStateDirty);
    session.Version(2.0);
    EXPECT_THROW((void)parsed.BillableStatus(), Error);
}

TEST_F(JournalEntryLineTest, AmountText) {
    JournalEntryLine line;
    line.SetAmountAsString("12.5");
    // An amount counts ten thousand units to one, so 12.5 is 125000 units.
    EXPECT_EQ(line.GetAmount(), Amount::FromUnits(125000));
    EXPECT_EQ(line.AmountAsString(), "12.50");
    try {
        line.SetAmountAsString("abc");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040404u);
        EXPECT_EQ(e.Source(), "Quadrel:JournalEntryLine");
        EXPECT_EQ(e.Description(), "This field cantains an invalid character.");
    }
    // The refused text raised before the amount was set, so the earlier value is still there.
    EXPECT_EQ(line.AmountAsString(), "12.50");
    line.SetAmountAsString("");
    EXPECT_EQ(line.AmountAsString(), "");
}

TEST_F(JournalEntryLineTest, ChecksOfANewLine) {
    JournalEntryLine line;
    // Minus 100 units is -0.01, enough to count as negative.
    line.SetAmount(Amount::FromUnits(-100));
    EXPECT_FALSE(LineAccess::ValidateLine(line));
    // The amount is checked before the account, so the negative amount is finding 1 and the
    // missing account finding 2. Findings are numbered from 1.
    ASSERT_EQ(line.Errors()->Count(), 2);
    EXPECT_EQ(line.Errors()->Item(1)->Number(), 0x8004070Bu);
    EXPECT_EQ(line.Errors()->Item(1)->Field(), "Amount");
    EXPECT_EQ(line.Errors()->Item(1)->Description(), "Journal lines can only contain positive amounts");
    EXPECT_EQ(line.Errors()->Item(2)->Number(), 0x8004070Cu);
    EXPECT_TRUE(LineAccess::ValidateLine(JournalEntryLine()) == false);

    JournalEntryLine clean;
    // This line has no account either, but a Clean line is passed without being checked.
    LineAccess::SetObjectState(clean, ywObjectStateClean);
    EXPECT_TRUE(LineAccess::ValidateLine(clean));
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

using testing::FakeCompanyLists;
using testing::FakeListObject;

// Each case sets an account and an entity on a new line and expects at most one finding. "Acme
// Supply" satisfies the payable account but not the receivable one, which wants a customer. The
// non-posting account is refused whatever the entity, and the ordinary one needs none.
TEST(JournalEntryLineChecks, AccountTypesAndEntities) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    FakeCompanyLists lists;
    lists.accounts->Put(std::make_shared<FakeListObject>("Receivables", 1, 2));
    lists.accounts->Put(std::make_shared<FakeListObject>("Payables", 1, 1));
    lists.accounts->Put(std::make_shared<FakeListObject>("Memo only", 1, 16));
    lists.accounts->Put(std::make_shared<FakeListObject>("Office", 1, 7));
    lists.names->Put(std::make_shared<FakeListObject>("Acme Supply", 20));

    struct Case {
        const char* account;
        const char* entity;
        std::uint32_t finding;  // 0: passes
    };
    const Case cases[] = {
        {"Receivables", "Acme Supply", 0x8004070D},
        {"Payables", "", 0x8004070E},
        {"Payables", "Acme Supply", 0},
        {"Memo only", "", 0x8004070F},
        {"Office", "", 0},
    };
    for (const Case& c : cases) {
        // A new line for each case, because account and entity can be set only while the line is
        // New.
        JournalEntryLine line;
        line.SetAccount(c.account);
        line.SetEntity(c.entity);
        // A positive amount keeps the amount check quiet, so a finding can come only from the
        // account or entity.
        line.SetAmount(Amount::FromWhole(1));
        EXPECT_EQ(LineAccess::ValidateLine(line), c.finding == 0) << c.account;
        if (c.finding != 0) {
            ASSERT_EQ(line.Errors()->Count(), 1) << c.account;
            EXPECT_EQ(line.Errors()->Item(1)->Number(), c.finding) << c.account;
        }
    }
    JournalEntryLine line;
    try {
        line.SetAccount("Nowhere");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403F6u);
        EXPECT_EQ(e.Source(), "Quadrel:JournalEntryLine");
    }
    EXPECT_THROW(line.SetEntity("Nobody"), Error);
    // Unlike the account and entity above, an unknown class is accepted by its setter and shows up
    // only in the check.
    line.SetClass("Missing");
    line.SetAmount(Amount::FromWhole(1));
    EXPECT_FALSE(LineAccess::ValidateLine(line));
    // The class is checked before the account, so it comes first although this line still has no
    // account: the refused "Nowhere" was never stored.
    EXPECT_EQ(line.Errors()->Item(1)->Number(), 0x800407DDu);
}

}  // namespace
}  // namespace quadrel
