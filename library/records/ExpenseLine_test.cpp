// Tests of the expense lines: the request forms, the setters' rules and
// checks, the parser and the list's state and events.
#include "library/records/ExpenseLine.h"
#include "library/records/LineAccess.h"
#include "library/records/testing/RecordsTestLists.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

using testing::FakeCompanyLists;
using testing::FakeListObject;

// A stored line as a response carries it. It has a TxnLineID, which a new line lacks, and an
// element the parser has no field for, which must not stop the parse.
const char* kParsedLine =
    "<ExpenseLineRet><TxnLineID>L-3</TxnLineID><AccountRef><ListID>A-1</ListID><FullName>Rent</FullName>"
    "</AccountRef><Amount>40.00</Amount><Memo>May</Memo><ClassRef><FullName>North</FullName></ClassRef>"
    "<BillableStatus>NotBillable</BillableStatus><TaxCodeRef><FullName>G</FullName></TaxCodeRef>"
    "<Unknown>x</Unknown></ExpenseLineRet>";

// Turns a refusal into a number that can be compared. 0 means that f returned normally, so an
// expected refusal that does not happen fails the comparison. An exception of another type passes
// through to the test framework.
std::uint32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

// Each test gets a fresh US session at 7.0, fake company lists and an empty list of expense lines.
// Some tests then change the version or the country, and because the setters read the session on
// each call, the change also applies to lines made earlier.
class ExpenseLineTest : public ::testing::Test {
protected:
    ExpenseLineTest() {
        session.Version(7.0);
        Session().Country = "US";
        lists.accounts->Put(std::make_shared<FakeListObject>("Rent", 0, 7));
        // This account exists but must still be refused, so the tests can tell a missing account
        // from one that cannot be posted to.
        lists.accounts->Put(std::make_shared<FakeListObject>("Memo Only", 0, 16));
        lists.customers->Put(std::make_shared<FakeListObject>("Ann", 14));
        LineAccess::SetOwnerType(list, 23);
        // Only the event ids are recorded, in the order they are raised.
        LineAccess::SetEventSink(
            list, testing::ConnectedSink([this](std::int32_t id, std::string&) { events.push_back(id); }));
    }
    // Both flags false give the ExpenseLineAdd form and as_mod gives ExpenseLineMod, while as_ret
    // asks for the response form.
    std::string Write(bool as_ret, bool as_mod) {
        xmlBldr b;
        LineAccess::WriteLines(list, b, as_ret, as_mod);
        return b.Text();
    }
    void Parse(const char* xml) {
        platform::XmlDocument doc;
        // A fatal assertion leaves only this helper, not the test that called it, and needs a
        // function that returns void.
        ASSERT_TRUE(doc.LoadXml(xml));
        list.Clear();
        LineAccess::AddParsedLine(list, doc.RootElement());
    }
    // Members are built in this order and destroyed in reverse, so the session outlives the lists
    // and lines that depend on it.
    ScopedSessionForTesting session;
    FakeCompanyLists lists;
    txnExpenseLines list;
    std::vector<std::int32_t> events;
};

// An amount of 0 leaves the Amount element out, while an empty memo is still written. The first
// line's 12.5 appears as 12.50 and is the whole total, and each Add raises event 1 once.
TEST_F(ExpenseLineTest, AddBodyWritesAmountOnlyWhenNotZero) {
    list.Add("Rent", Amount::FromDouble(12.5));
    list.Add("Rent", Amount{}, "", "", "Ann");
    EXPECT_EQ(Write(false, false),
              "<ExpenseLineAdd><AccountRef><FullName>Rent</FullName></AccountRef><Amount>12.50</Amount><Memo></Memo>"
              "</ExpenseLineAdd>"
              "<ExpenseLineAdd><AccountRef><FullName>Rent</FullName></AccountRef><Memo></Memo>"
              "<CustomerRef><FullName>Ann</FullName></CustomerRef></ExpenseLineAdd>");
    EXPECT_EQ(list.Total(), Amount::FromDouble(12.5));
    EXPECT_EQ(events, (std::vector<std::int32_t>{1, 1}));
}

// Each refusal must come before the list is touched: the count stays 0 and no event is raised. The
// three causes have three different error numbers.
TEST_F(ExpenseLineTest, AddRefusesUnknownOrNonPostingAccountAndUnknownCustomer) {
    EXPECT_EQ(ErrorOf([&] { list.Add("Nowhere"); }), 0x800403F6u);
    EXPECT_EQ(ErrorOf([&] { list.Add("Memo Only"); }), 0x8004070Fu);
    EXPECT_EQ(ErrorOf([&] { list.Add("Rent", {}, "", "", "Bob"); }), 0x800407DCu);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(events.empty());
    // An empty account name is not looked up, so it is accepted where an unknown name is refused.
    auto line = list.Add("");
    EXPECT_EQ(line->Account(), "");

    // A stored list keeps its lines and its state.
    Parse(kParsedLine);
    // The failed Add must not mark the stored list as changed either, or it would be sent again
    // for nothing.
    EXPECT_EQ(ErrorOf([&] { list.Add("Nowhere"); }), 0x800403F6u);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ObjectState(), ywObjectStateClean);
}

TEST_F(ExpenseLineTest, ParsedLineRulesAndModifyBody) {
    session.Version(3.0, "CA");
    Parse(kParsedLine);
    auto line = list.Item(1);
    EXPECT_EQ(line->TaxCode(), "G");
    // NotBillable in the response reads back as status 2.
    EXPECT_EQ(line->BillableStatus(), 2);
    EXPECT_EQ(line->Memo(), "May");
    EXPECT_EQ(list.ObjectState(), ywObjectStateClean);
    // On a stored line at this session version, memo, account and customer are closed to change.
    // The same error number is expected from each of the three setters.
    for (auto restricted : std::vector<std::function<void()>>{[&] { line->SetMemo("x"); },
                                                               [&] { line->SetAccount("Rent"); },
                                                               [&] { line->SetCustomer("Ann"); }}) {
        EXPECT_EQ(ErrorOf(restricted), 0x800403EAu);
    }
    // Setting the value the line already has is no change, so the line stays Clean.
    line->SetAmount(line->GetAmount());
    EXPECT_EQ(line->ObjectState(), ywObjectStateClean);
    // A real change marks the line and, through it, the list that holds it.
    line->SetClass("South");
    EXPECT_EQ(line->ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(list.ObjectState(), ywObjectStateDirty);

    // A new line in a stored list is sent in the same modify request as the old one. Its TxnLineID
    // is -1, which tells it from L-3.
    list.Add("Rent", Amount::FromWhole(5));
    const std::string mod = Write(false, true);
    EXPECT_NE(mod.find("<ExpenseLineMod><TxnLineID>L-3</TxnLineID>"), std::string::npos);
    EXPECT_NE(mod.find("<ExpenseLineMod><TxnLineID>-1</TxnLineID>"), std::string::npos);
    EXPECT_NE(mod.find("<TaxCodeRef><FullName>G</FullName></TaxCodeRef>"), std::string::npos);
    EXPECT_EQ(list.Item(2)->TxnLineId(), "-1");
    // A removed line is simply absent from the next modify request. The line that remains is the
    // new one, whose response form has no TxnLineID.
    list.Remove(1);
    EXPECT_EQ(Write(false, true).find("L-3"), std::string::npos);
    EXPECT_EQ(Write(true, false).find("TxnLineID"), std::string::npos);
}

// A stored line whose amount is set through its text is sent again, also
// when the new amount is 0, and the owner hears of it.
TEST_F(ExpenseLineTest, AmountTextChangeIsSent) {
    Parse(kParsedLine);
    LineAccess::SetEventSink(
        list, testing::ConnectedSink([this](std::int32_t id, std::string&) { events.push_back(id); }));
    auto line = list.Item(1);
    // Text that is not a number is refused before the line is marked, so the line stays Clean.
    EXPECT_EQ(ErrorOf([&] { line->SetAmountAsString("abc"); }), 0x80040404u);
    EXPECT_EQ(line->ObjectState(), ywObjectStateClean);
    line->SetAmountAsString("7");
    EXPECT_EQ(line->AmountAsString(), "7.00");
    EXPECT_EQ(line->ObjectState(), ywObjectStateDirty);
    // Empty text reads back as empty, but the request must still carry 0.00. Without the element
    // the old amount would not be seen to change.
    line->SetAmountAsString("");
    EXPECT_EQ(line->AmountAsString(), "");
    EXPECT_NE(Write(false, true).find("<Amount>0.00</Amount>"), std::string::npos);
}

TEST_F(ExpenseLineTest, ClearedClassIsSentAndStatusCannotBeUnset) {
    Parse(kParsedLine);
    auto line = list.Item(1);
    // Clearing the class of a stored line must send an empty reference, since an element left out
    // would not express the change.
    line->SetClass("");
    EXPECT_NE(Write(false, true).find("<ClassRef><FullName></FullName></ClassRef>"), std::string::npos);
    // Status 0 cannot be set on this line, while 1 replaces the parsed NotBillable.
    EXPECT_EQ(ErrorOf([&] { line->SetBillableStatus(0); }), 0x800403EAu);
    line->SetBillableStatus(1);
    EXPECT_EQ(line->BillableStatus(), 1);
}

// From qbXML 6.0 no line has a TaxCodeRef: a non-US edition's tax code
// travels as the line's sales tax code (a British host at 13.0).
TEST_F(ExpenseLineTest, ANonUsTaxCodeIsTheSalesTaxCodeFromQbxml6) {
    session.Version(13.0);
    Session().Country = "UK";
    // The country is written straight into the session, so the edition flags are set again before
    // any line is used.
    SetEditionFlags(Session());
    auto line = list.Add("Rent");
    line->SetTaxCode("Z");
    EXPECT_EQ(line->SalesTaxCode(), "Z");
    const std::string add = Write(false, false);
    EXPECT_NE(add.find("<SalesTaxCodeRef><FullName>Z</FullName></SalesTaxCodeRef>"), std::string::npos) << add;
    EXPECT_EQ(add.find("<TaxCodeRef>"), std::string::npos) << add;
}

TEST_F(ExpenseLineTest, SalesTaxCodeOnlyWhereItIsSent) {
    auto line = list.Add("Rent");
    EXPECT_EQ(line->SalesTaxCode(), "");
    EXPECT_EQ(ErrorOf([&] { line->SetSalesTaxCode("Tax"); }), 0x800407D8u);  // US host
    // Only the country changes here, and the same line now gets past the edition check. An unknown
    // code is then refused for another reason, with its own error number.
    Session().Country = "CA";
    lists.sales_tax_codes->Put(std::make_shared<testing::FakeSalesTaxCode>("S", true));
    EXPECT_EQ(ErrorOf([&] { line->SetSalesTaxCode("Nope"); }), 0x800407DFu);
    line->SetSalesTaxCode("S");
    EXPECT_NE(Write(false, false).find("<SalesTaxCodeRef><FullName>S</FullName></SalesTaxCodeRef>"),
              std::string::npos);
    // A line that belongs to no list has no owner type. This is reported as a different error from
    // that of an owner that cannot take the code.
    txnExpenseLine orphan;
    EXPECT_EQ(ErrorOf([&] { orphan.SetSalesTaxCode("S"); }), 0x800403EBu);
    // Owner type 59 refuses the code even though the country is now CA, so the owner's rule counts
    // as well as the country.
    txnExpenseLines receipt;
    LineAccess::SetOwnerType(receipt, 59);
    EXPECT_EQ(ErrorOf([&] { receipt.Add("Rent")->SetSalesTaxCode("S"); }), 0x800407D8u);
}

// The first guard depends on the edition, the second on the session version: a US session refuses
// the tax code even at 7.0, and 1.1 is too old for the billable status.
TEST_F(ExpenseLineTest, VersionAndEditionGuards) {
    auto line = list.Add("Rent");
    EXPECT_EQ(ErrorOf([&] { line->SetTaxCode("G"); }), 0x80040408u);
    session.Version(1.1);
    EXPECT_EQ(ErrorOf([&] { line->SetBillableStatus(1); }), 0x800403EDu);
}

// The limit lies just above 2.0. At 2.0 the removal is refused and the line stays in the list,
// while at 2.1 the list can be cleared and becomes Dirty.
TEST_F(ExpenseLineTest, ListChangesOfAStoredListOnOldSessions) {
    Parse(kParsedLine);
    session.Version(2.0);
    EXPECT_EQ(ErrorOf([&] { list.Remove(1); }), 0x800403EAu);
    EXPECT_EQ(list.Count(), 1);
    session.Version(2.1);
    list.Clear();
    EXPECT_EQ(list.ObjectState(), ywObjectStateDirty);
}

}  // namespace
}  // namespace quadrel
