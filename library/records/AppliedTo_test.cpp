// Tests of payment applications and their credits: the add and record
// forms, guarded changes, events and totals.
#include "library/records/AppliedTo.h"
#include "library/records/LineAccess.h"
#include "library/records/testing/RecordsTestLists.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// Checks how payment applications and their credits are written, totalled and guarded. The fixture
// gives one list an owner type and a relay that collects event ids, both through LineAccess
// because those setters are private. The tests fill the list by Add or by parsing a record, then
// look at the written text, the events, the totals or the errors raised. The last test builds its
// own list against fake account lists and hands it no relay.
Amount Money(double value) { return Amount::FromDouble(value); }

class AppliedToTest : public ::testing::Test {
protected:
    AppliedToTest() {
        session.Version(6.0);
        LineAccess::SetOwnerType(list, 41);
        // Keeps the event ids in the order they arrive and leaves the string argument alone.
        LineAccess::SetEventSink(
            list, testing::ConnectedSink([this](std::int32_t id, std::string&) { events.push_back(id); }));
    }
    // Each call starts a fresh builder, so text from an earlier Write cannot run into the result.
    std::string Write(bool as_ret) {
        xmlBldr b;
        LineAccess::WriteLines(list, b, as_ret);
        return b.Text();
    }
    ScopedSessionForTesting session;
    txnAppliedTos list;
    std::vector<std::int32_t> events;
};

TEST_F(AppliedToTest, AddedApplicationWritesIdAndPaymentOnly) {
    list.Add("T", Money(100));
    EXPECT_EQ(Write(false), "<AppliedToTxnAdd><TxnID>T</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");
    EXPECT_EQ(events, std::vector<std::int32_t>{ywEventAmountChange});
    list.Item(1)->SetAmount(Money(90));
    // The line reports its own change too, which shows that Add handed the list's relay down to
    // it.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(AppliedToTest, CreditsSitBetweenPaymentAndDiscount) {
    // The discount of 5 has no account, so the expected text ends without a DiscountAccountRef.
    auto line = list.Add("T", Money(100), Money(5));
    line->Credits()->AddCredit("A", Money(25));
    EXPECT_EQ(Write(false),
              "<AppliedToTxnAdd><TxnID>T</TxnID><PaymentAmount>100.00</PaymentAmount>"
              "<SetCredit><CreditTxnID>A</CreditTxnID><AppliedAmount>25.00</AppliedAmount></SetCredit>"
              "<DiscountAmount>5.00</DiscountAmount></AppliedToTxnAdd>");
    // Credit ids are compared without regard to case: "a" collides with "A", and the count stays
    // at 1.
    EXPECT_THROW(line->Credits()->AddCredit("a", Money(1)), Error);
    EXPECT_EQ(line->Credits()->Count(), 1);
    EXPECT_EQ(line->Credits()->Item("A"), line->Credits()->Item(1));
}

TEST_F(AppliedToTest, Totals) {
    EXPECT_EQ(list.Total(), Amount{});
    auto first = list.Add("T1", Money(30));
    auto second = list.Add("T2", Money(20.50), Money(1));
    first->Credits()->AddCredit("C1", Money(5));
    first->Credits()->AddCredit("C2", Money(7));
    second->Credits()->AddCredit("C3", Money(3));
    // 30 + 20.50; neither the credits nor the discount changes this total.
    EXPECT_EQ(list.Total(), Money(50.50));
    // 5 + 7 from the first application and 3 from the second.
    EXPECT_EQ(list.TotalCredits(), Money(15));
    EXPECT_EQ(list.TotalDiscounts(), Money(1));
    list.Remove(1);
    EXPECT_EQ(list.Total(), Money(20.50));
}

TEST_F(AppliedToTest, ParsedApplicationsAreGuarded) {
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<AppliedToTxnRet><TxnID>I-1</TxnID><TxnType>Invoice</TxnType><TxnDate>2024-05-01</TxnDate>"
                            "<RefNumber>12</RefNumber><BalanceRemaining>40</BalanceRemaining><Amount>60</Amount>"
                            "<DiscountAccountRef><ListID>A-9</ListID><FullName>Discounts</FullName></DiscountAccountRef>"
                            "<LinkedTxn/></AppliedToTxnRet>"));
    LineAccess::AddParsedLine(list, doc.RootElement());
    // Parsing sets the amount to 60 without reporting a change, unlike Add.
    EXPECT_TRUE(events.empty());
    auto line = list.Item(1);
    EXPECT_EQ(line->TxnType(), 36);
    EXPECT_EQ(line->DiscountAccount(), "Discounts");
    // The amount is already 60, so this returns without reaching the New check that refuses 61
    // below.
    line->SetAmount(Money(60));
    // The id has no state guard and can be changed on a parsed line.
    line->SetTxnId("I-2");
    try {
        line->SetAmount(Money(61));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "txnAppliedTo");
    }
    // A parsed line also ends the New state of the list itself, so both Add and Remove are
    // refused.
    EXPECT_THROW(list.Add("X", Money(1)), Error);
    EXPECT_THROW(list.Remove(1), Error);
    // The record form is not a copy of the input: the account's ListID and LinkedTxn are gone, 40
    // becomes 40.00, and the absent discount is written as 0.00.
    EXPECT_EQ(Write(true),
              "<AppliedToTxnRet><TxnID>I-2</TxnID><TxnType>Invoice</TxnType><TxnDate>2024-05-01</TxnDate>"
              "<RefNumber>12</RefNumber><BalanceRemaining>40.00</BalanceRemaining><Amount>60.00</Amount>"
              "<DiscountAmount>0.00</DiscountAmount><DiscountAccountRef><FullName>Discounts</FullName>"
              "</DiscountAccountRef></AppliedToTxnRet>");
}

TEST_F(AppliedToTest, CreditCheckFindsRepeatedAndEmptyIds) {
    auto line = list.Add("T", Money(10));
    line->Credits()->AddCredit("", Money(1));
    line->Credits()->AddCredit("B", Money(1));
    EXPECT_FALSE(LineAccess::ValidateCredits(*line));
    ASSERT_EQ(line->Errors()->Count(), 1);
    EXPECT_EQ(line->Errors()->Item(1)->Number(), 0x800407F0u);
    // The field is the text "1"; the credit without an id is the first of the two.
    EXPECT_EQ(line->Errors()->Item(1)->Field(), "1");
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST(AppliedToDiscountAccount, OnlyIncomeAndExpenseAccounts) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    testing::FakeCompanyLists lists;
    lists.accounts->Put(std::make_shared<testing::FakeListObject>("Discounts", 1, 7));
    // The two accounts differ in the last argument, 7 against 2, and that decides which one is
    // accepted.
    lists.accounts->Put(std::make_shared<testing::FakeListObject>("Receivables", 1, 2));
    txnAppliedTos list;
    auto line = list.Add("T", Amount::FromWhole(100), Amount::FromWhole(5), "Discounts");
    xmlBldr b;
    LineAccess::WriteLines(list, b, false);
    EXPECT_NE(b.Text().find("<DiscountAmount>5.00</DiscountAmount><DiscountAccountRef><FullName>Discounts</FullName>"
                            "</DiscountAccountRef></AppliedToTxnAdd>"),
              std::string::npos);
    try {
        list.Add("U", Amount::FromWhole(1), Amount{}, "Receivables");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800407EDu);
        EXPECT_EQ(e.Source(), "Quadrel:txnAppliedTo");
    }
    EXPECT_THROW(list.Add("V", Amount::FromWhole(1), Amount{}, "Unknown"), Error);
    // Neither refused Add left a line behind; the first application is still the sole one.
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace quadrel
