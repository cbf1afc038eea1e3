// Tests of the address record: edition-dependent writing, parsing, the
// length checks and the refused note.
#include "library/records/Address.h"
#include "library/records/AddressAccess.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// Returns what the address writes into a fresh builder: its own elements, without an enclosing
// aggregate. Element names and lines depend on the session's version, so a test sets that first.
// Passing false gives the four-line form that modify bodies use.
std::string Body(Address& a, bool with_line5 = true) {
    xmlBldr b;
    AddressAccess::WriteAddressBody(a, b, with_line5);
    return b.Text();
}

// Each part gets a different one-character value, so a swapped or missing element shows in the
// text. Call it with the session at 6.0, since Line5 exists only from that version. The note is
// left out because its setter refuses.
Address Filled() {
    Address a;
    a.SetLine1("1");
    a.SetLine2("2");
    a.SetLine3("3");
    a.SetLine4("4");
    a.SetLine5("5");
    a.SetCity("C");
    a.SetState("S");
    a.SetPostalCode("P");
    a.SetCountry("K");
    return a;
}

TEST(AddressTest, WritesTheStateUnderTheEditionsElement) {
    struct Case {
        double version;
        const char* edition;
        const char* expected;
    };
    // The same part, "S", comes out as County for UK at 5.0, Province for CA at 3.0 and State for
    // CA at 13.0. The first two rows hold the whole run of elements, so they also pin the order
    // and show that Addr5 drops out at 5.0 although the caller asks for it.
    const Case cases[] = {
        {6.0, "UK",
         "<Addr1>1</Addr1><Addr2>2</Addr2><Addr3>3</Addr3><Addr4>4</Addr4><Addr5>5</Addr5><City>C</City>"
         "<State>S</State><PostalCode>P</PostalCode><Country>K</Country>"},
        {5.0, "UK",
         "<Addr1>1</Addr1><Addr2>2</Addr2><Addr3>3</Addr3><Addr4>4</Addr4><City>C</City>"
         "<County>S</County><PostalCode>P</PostalCode><Country>K</Country>"},
        {13.0, "AU", "<State>S</State>"},
        {5.0, "AU", "<County>S</County>"},
        {3.0, "CA", "<Province>S</Province>"},
        {13.0, "CA", "<State>S</State>"},
        {6.0, "", "<State>S</State>"},
    };
    for (const Case& c : cases) {
        ScopedSessionForTesting session;
        session.Version(6.0, c.edition);
        Address a = Filled();
        // The address is filled at 6.0 and written at the case's version, so the gate has to act
        // when writing, not when the part was set.
        session.Version(c.version, c.edition);
        EXPECT_NE(Body(a).find(c.expected), std::string::npos) << c.edition << c.version << " " << Body(a);
    }
}

TEST(AddressTest, EmployeeAddressWritesOnlyItsFiveElements) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    Address a = Filled();
    AddressAccess::SetOwnerType(a, 26);
    // Filled also set Addr3, Addr4, Addr5 and Country; this owner type alone keeps them out of the
    // text.
    EXPECT_EQ(Body(a),
              "<Addr1>1</Addr1><Addr2>2</Addr2><City>C</City><State>S</State><PostalCode>P</PostalCode>");
}

TEST(AddressTest, EmptyAddressWritesEmptyElementsAndNeverTheNote) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    Address a;
    // Empty parts are still written as empty elements, while the fifth line, switched off here,
    // leaves no element at all.
    EXPECT_EQ(Body(a, false),
              "<Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><City></City><State></State>"
              "<PostalCode></PostalCode><Country></Country>");
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<BillAddress><Addr1>x</Addr1><Note>n</Note><Province>ON</Province></BillAddress>"));
    AddressAccess::ParseAddress(a, doc.RootElement());
    EXPECT_EQ(a.Note(), "n");
    // Province is read into the same part that State and County use.
    EXPECT_EQ(a.State(), "ON");
    EXPECT_EQ(a.ObjectState(), ywObjectStateClean);
    // The note holds "n" by now, so its absence shows that the writer skips it, not that it was
    // empty.
    EXPECT_EQ(Body(a).find("Note"), std::string::npos);
}

// An aggregate read into an address that holds parts replaces them all: a
// part QuickBooks dropped reads empty, and no aggregate at all empties it.
TEST(AddressTest, AParseReplacesEveryPart) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    // Starting from a full address makes leftovers visible: the "2" in Line2 would survive a parse
    // that only overwrites the parts it finds.
    Address a = Filled();
    platform::XmlDocument doc, again;
    ASSERT_TRUE(doc.LoadXml("<ShipAddress><Addr1>1 Main St</Addr1><Addr3>Floor 2</Addr3><City>Bayshore</City>"
                            "<Note>call first</Note></ShipAddress>"));
    AddressAccess::ParseAddress(a, doc.RootElement());
    EXPECT_EQ(Body(a), "<Addr1>1 Main St</Addr1><Addr2></Addr2><Addr3>Floor 2</Addr3><Addr4></Addr4><Addr5></Addr5>"
                       "<City>Bayshore</City><State></State><PostalCode></PostalCode><Country></Country>");
    EXPECT_EQ(a.Note(), "call first");
    EXPECT_EQ(a.ObjectState(), ywObjectStateClean);
    ASSERT_TRUE(again.LoadXml("<ShipAddress><Addr1>1 Main St</Addr1></ShipAddress>"));
    AddressAccess::ParseAddress(a, again.RootElement());
    EXPECT_EQ(a.Line3(), "");
    EXPECT_EQ(a.City(), "");
    // The note is replaced like the other parts, although it can't be set or written.
    EXPECT_EQ(a.Note(), "");

    // A change to a Clean address makes it Dirty, so the Clean state checked below has to come
    // from ParseNone.
    a.SetCity("Middlefield");
    AddressAccess::ParseNone(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.ObjectState(), ywObjectStateClean);
}

TEST(AddressTest, NoteChangeIsRefusedInsteadOfLost) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    Address a;
    try {
        a.SetNote("call first");
        // Reached only when the setter did not throw.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "Address");
    }
    EXPECT_EQ(a.Note(), "");
}

TEST(AddressTest, VersionGatesOfTheLines) {
    ScopedSessionForTesting session;
    session.Version(1.0);
    Address a;
    // Below its version the getter raises instead of returning an empty text.
    try {
        (void)a.Line4();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    a.SetLine1("l1");
    a.SetCity("c");
    Address target;
    // Line4 can be set only at a version that knows it, so the session goes up to 6.0 for this one
    // call and back to 1.0 for the copy. The source's Line4 is empty; a copy that ignored the gate
    // could not leave "keep" in place.
    session.Version(6.0);
    target.SetLine4("keep");
    session.Version(1.0);
    a.CopyAddress(target);
    session.Version(6.0);
    EXPECT_EQ(target.Line1(), "l1");
    EXPECT_EQ(target.City(), "c");
    EXPECT_EQ(target.Line4(), "keep");
}

TEST(AddressTest, LengthChecks) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    Address a;
    a.SetCity(std::string(31, 'c'));
    // A newline and 41 characters make 42, yet the check passes and Line1 holds 41 afterwards:
    // Validate drops the leading newline from the stored text before it measures.
    a.SetLine1("\n" + std::string(41, 'x'));
    a.SetLine5(std::string(60, 'x'));
    EXPECT_TRUE(a.Validate());
    EXPECT_EQ(a.Line1(), std::string(41, 'x'));

    a.SetCity(std::string(32, 'c'));
    EXPECT_FALSE(a.Validate());
    ASSERT_EQ(a.Errors()->Count(), 1);
    EXPECT_EQ(a.Errors()->Item(1)->Number(), 0x800404B2u);
    EXPECT_EQ(a.Errors()->Item(1)->Field(), "City");
    EXPECT_EQ(a.Errors()->Item(1)->Description(), "Address city cannot exceed 31 characters.");

    yxErrors owner;
    AddressAccess::ValidateInto(a, "Bill To", owner);
    EXPECT_EQ(owner.Item(1)->Description(), "Bill To Address city cannot exceed 31 characters.");

    Address all;
    // SetLine5 is missing from the list because 60 characters passed for it above. The eight parts
    // set here give eight findings.
    for (auto set : {&Address::SetLine1, &Address::SetLine2, &Address::SetLine3, &Address::SetLine4,
                     &Address::SetCity, &Address::SetState, &Address::SetPostalCode, &Address::SetCountry}) {
        (all.*set)(std::string(50, 'z'));
    }
    EXPECT_FALSE(all.Validate());
    EXPECT_EQ(all.Errors()->Count(), 8);
    // Findings are counted from 1 in the order of the parts: four lines, city, state, then postal
    // code as the seventh.
    EXPECT_EQ(all.Errors()->Item(7)->Field(), "Postal Code");
}

TEST(AddressTest, StateRuleAndEmptiness) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    Address a;
    a.SetLine1(std::string(50, 'x'));
    EXPECT_EQ(a.ObjectState(), ywObjectStateNew);
    AddressAccess::SetObjectState(a, ywObjectStateClean);
    // Line1 holds 50 characters, too many for a New or Dirty address, but a Clean one isn't
    // measured. Changing Line2 makes the address Dirty, and the same Line1 then fails.
    EXPECT_TRUE(a.Validate());
    a.SetLine2("b");
    EXPECT_EQ(a.ObjectState(), ywObjectStateDirty);
    EXPECT_FALSE(a.Validate());

    Address e;
    EXPECT_TRUE(e.IsEmpty());
    e.SetLine5("5");
    EXPECT_FALSE(e.IsEmpty());
}

}  // namespace
}  // namespace quadrel
