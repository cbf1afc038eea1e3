// Tests of linked transactions: parsing, the record form and the list's
// modification rules.
#include "library/records/LineAccess.h"
#include "library/records/LinkedTransaction.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// The check is non-fatal because a function that returns a value can't use the ASSERT form; after
// a failed load the test goes on with the document as it is.
platform::XmlDocument Doc(const std::string& text) {
    platform::XmlDocument doc;
    EXPECT_TRUE(doc.LoadXml(text));
    return doc;
}

// Zero stands for "nothing was raised", which is how the tests below state that a call is allowed.
// Exceptions of other types pass through and fail the test.
std::uint32_t NumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

TEST(LinkedTransactionTest, LinkTypeSetsTheQuantityFlag) {
    // The last case leaves LinkType out altogether: the flag is then never assigned and keeps its
    // default of false, although it reads true for other values than AMTTYPE.
    const std::pair<const char*, bool> cases[] = {
        {"<LinkType>QUANTYPE</LinkType>", true}, {"<LinkType>AMTTYPE</LinkType>", false}, {"", false}};
    for (const auto& [child, expected] : cases) {
        txnLinkedTransaction link;
        // The temporary document lives until the end of this full statement, so the root node
        // stays valid while the link reads it.
        LineAccess::ReadLinkedTxn(
            link, Doc(std::string("<LinkedTxn><TxnID>1</TxnID>") + child + "</LinkedTxn>").RootElement());
        EXPECT_EQ(link.IsQuantityLink(), expected) << child;
        EXPECT_EQ(link.ObjectState(), ywObjectStateClean);
    }
}

TEST(LinkedTransactionTest, ParsedPaymentIsWrittenBackInTheRecordForm) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    txnLinkedTransactions links;
    // Clear leaves the list Dirty, so the Clean state expected further down can only come from the
    // parsed lines.
    links.Clear();
    LineAccess::AddParsedLine(links, Doc("<LinkedTxn><TxnID>9-1</TxnID><TxnType>ReceivePayment</TxnType>"
                            "<TxnDate>2024-02-03</TxnDate><RefNumber>77</RefNumber><LinkType>AMTTYPE</LinkType>"
                            "<Amount>-25.50</Amount></LinkedTxn>")
                            .RootElement());
    // A BillToPay element goes through the same reader: its AmountDue of 10 becomes the entry's
    // amount, and DueDate is passed over.
    LineAccess::AddParsedLine(links, Doc("<BillToPay><TxnID>9-2</TxnID><TxnType>Bill</TxnType><AmountDue>10</AmountDue>"
                            "<DueDate>2024-01-01</DueDate></BillToPay>")
                            .RootElement());
    EXPECT_EQ(links.ObjectState(), ywObjectStateClean);
    EXPECT_EQ(links.Item(1)->TxnType(), 7);
    EXPECT_EQ(links.Item("9-2")->GetAmount(), Amount::FromWhole(10));
    xmlBldr b;
    LineAccess::WriteLinkedTxn(*links.Item(1), b);
    // LinkType was read but isn't part of the record form, and the elements come in the writer's
    // fixed order rather than the order they were read in.
    EXPECT_EQ(b.Text(),
              "<LinkedTxn><TxnID>9-1</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2024-02-03</TxnDate>"
              "<RefNumber>77</RefNumber><Amount>-25.50</Amount></LinkedTxn>");

    EXPECT_EQ(NumberOf([&] { links.Item(1)->SetAmount(Amount::FromWhole(1)); }), 0x800403EAu);
    // Assigning the amount already held returns before the state check, so even a Clean entry
    // accepts it.
    EXPECT_EQ(NumberOf([&] { links.Item(1)->SetAmount(links.Item(1)->GetAmount()); }), 0u);
    EXPECT_EQ(NumberOf([&] { links.Remove(1); }), 0x800403EAu);
    // This element has no TxnType, so its type is 0 and it can't be shown to be of another kind.
    // It keeps its key and collides with the entry already filed under 9-1.
    EXPECT_EQ(NumberOf([&] {
                  LineAccess::AddParsedLine(links, Doc("<LinkedTxn><TxnID>9-1</TxnID></LinkedTxn>").RootElement());
              }),
              0x800A01C9u);
    // The unknown type name raises while the entry is being read, before it is filed.
    EXPECT_EQ(NumberOf([&] {
                  LineAccess::AddParsedLine(links, Doc("<LinkedTxn><TxnType>Nope</TxnType></LinkedTxn>").RootElement());
              }),
              0x800403F0u);
}

TEST(LinkedTransactionTest, LinksOfTwoKindsMayShareATxnId) {
    // A TxnID is unique within its kind: an invoice's payment and credit
    // memo may share one. Both are kept; the id finds the first.
    txnLinkedTransactions links;
    for (const char* type : {"ReceivePayment", "CreditMemo"}) {
        LineAccess::AddParsedLine(links, Doc(std::string("<LinkedTxn><TxnID>9-1</TxnID><TxnType>") + type +
                                "</TxnType><TxnDate>2024-02-03</TxnDate><LinkType>AMTTYPE</LinkType>"
                                "<Amount>-1.00</Amount></LinkedTxn>")
                                .RootElement());
    }
    ASSERT_EQ(links.Count(), 2);
    // Compares the shared pointers, so it proves that the key leads to the very entry at position
    // 1, the payment. The credit memo can be reached by position only.
    EXPECT_EQ(links.Item("9-1"), links.Item(1));
    EXPECT_NE(links.Item(1)->TxnType(), links.Item(2)->TxnType());
    EXPECT_EQ(links.Item(2)->TxnId(), "9-1");
    // The same transaction twice is still refused.
    EXPECT_EQ(NumberOf([&] {
                  // The key 9-1 finds the payment, which is of another kind. The refusal depends
                  // on the scan that also sees the credit memo held without a key.
                  LineAccess::AddParsedLine(links, 
                      Doc("<LinkedTxn><TxnID>9-1</TxnID><TxnType>CreditMemo</TxnType></LinkedTxn>").RootElement());
              }),
              0x800A01C9u);
}

TEST(LinkedTransactionTest, AddedEntriesStayNewAndCannotBeWrittenAsRecords) {
    txnLinkedTransactions links;
    // The entry has a TxnID but no type, date or number, since those are filled in only by
    // parsing.
    auto entry = links.Add("T-5");
    EXPECT_EQ(entry->ObjectState(), ywObjectStateNew);
    entry->SetAmount(Amount::FromWhole(3));
    EXPECT_EQ(entry->GetAmount(), Amount::FromWhole(3));
    xmlBldr b;
    // The type is still 0, so writing the record form raises instead of producing a LinkedTxn
    // without a usable type.
    EXPECT_EQ(NumberOf([&] { LineAccess::WriteLinkedTxn(*entry, b); }), 0x800403EFu);
    links.Remove(1);  // not yet parsed or committed: the entry can be taken back
    EXPECT_EQ(links.Count(), 0);
    // Clearing overrides New: the list reads Dirty although it is empty and was never parsed.
    links.Clear();
    EXPECT_EQ(links.ObjectState(), ywObjectStateDirty);
}

}  // namespace
}  // namespace quadrel
