// Bill payments against a recording processor and the test company's
// lists: the runs over both kinds and their refusals, the lookup by id and
// the delete of each kind, the add bodies of both kinds, the setters of a
// stored payment, the commit of New, Clean and changed payments, and a
// vendor's own payment through the company root.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/purchases/testing/PurchasesTestSupport.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel {
namespace {

using platform::testing::RecordingProcessor;
using testing::Body;
using testing::ElementsOf;
using testing::Has;
using testing::Raised;
using testing::RaisedBy;

// A query response of `kind` holding `records`.
std::string Found(std::string_view kind, std::string_view records) {
    // The records go in unescaped and unwrapped, so an empty string makes a successful answer that
    // holds no payment.
    return testing::QbxmlResponse(testing::StatusResponse(std::string(kind) + "QueryRs", 0, "Status OK", records));
}
// A query response of `kind` QuickBooks refused.
std::string Refused(std::string_view kind, int status = 3120) {
    // No records are passed on a refusal. The status given here is the number the tests later
    // expect to find in Errors().
    return testing::QbxmlResponse(testing::StatusResponse(std::string(kind) + "QueryRs", status, "Refused"));
}

// The ampersand is escaped because the text is parsed as XML; the payee then reads back as
// "Hardware & Co". The payee has a ListID and a name while the bank account has a name only, so
// one record shows both ways a reference can be written back.
std::string CheckRet(std::string_view id) {
    return "<BillPaymentCheckRet><TxnID>" + std::string(id) +
           "</TxnID><EditSequence>1</EditSequence><PayeeEntityRef><ListID>V-1</ListID><FullName>Hardware &amp; "
           "Co</FullName></PayeeEntityRef><TxnDate>2024-02-10</TxnDate><BankAccountRef><FullName>Checking</FullName>"
           "</BankAccountRef><Amount>400.00</Amount><RefNumber>1001</RefNumber><IsToBePrinted>false</IsToBePrinted>"
           "<AppliedToTxnRet><TxnID>B-1</TxnID><TxnType>Bill</TxnType><Amount>400.00</Amount></AppliedToTxnRet>"
           "</BillPaymentCheckRet>";
}
// Holds no payee and no reference number, and its account sits in CreditCardAccountRef instead of
// BankAccountRef.
std::string CardRet(std::string_view id) {
    return "<BillPaymentCreditCardRet><TxnID>" + std::string(id) +
           "</TxnID><TxnDate>2024-02-11</TxnDate><CreditCardAccountRef><FullName>Visa</FullName>"
           "</CreditCardAccountRef><Amount>90.00</Amount></BillPaymentCreditCardRet>";
}

class BillPaymentsTest : public testing::AnsweredSessionTest {
protected:
    BillPaymentsTest() : AnsweredSessionTest("Quadrel bill payment tests") {}
    // A payment read from a record.
    std::shared_ptr<BillPayment> Parsed(const std::string& record) {
        platform::XmlDocument document;
        EXPECT_TRUE(document.LoadXml(record));
        // The payment is built on its own, outside a collection, so no query run gives it a
        // payment method and it stays 0 until the test sets one.
        auto payment = std::make_shared<BillPayment>();
        payment->FromDom(document.RootElement());
        return payment;
    }

    // Has to be declared before payments: members are initialised in declaration order, and the
    // initialiser of payments calls company.
    testing::PurchasesTestCompany company;
    std::shared_ptr<BillPayments> payments = company.BillPayments();
};

// --- the runs over both kinds ------------------------------------------------------------------

TEST_F(BillPaymentsTest, GetAllAsksForTheCheckPaymentsThenTheCardPaymentsAndTellsEachItsKind) {
    // Answers are used up in the order they are queued, one for each request. The check answer
    // must come first because the check query is sent first.
    Answer(Found("BillPaymentCheck", CheckRet("C-1") + CheckRet("C-2")));
    Answer(Found("BillPaymentCreditCard", CardRet("K-1")));
    // The result counts both runs together: two check payments and one card payment make 3.
    ASSERT_EQ(payments->GetAll(), 3);
    ASSERT_EQ(Sent(), 2u);
    EXPECT_TRUE(Has(Request(0), "<BillPaymentCheckQueryRq><IncludeLineItems>true</IncludeLineItems>"
                                "</BillPaymentCheckQueryRq>"));
    EXPECT_TRUE(Has(Request(1), "<BillPaymentCreditCardQueryRq><IncludeLineItems>true</IncludeLineItems>"
                                "</BillPaymentCreditCardQueryRq>"));
    // Parsing a record leaves the method at 0, so these values come from the run that loaded the
    // payment: items 1 and 2 from the check query, item 3 from the card query.
    EXPECT_EQ(payments->Item(1)->PaymentMethod(), qbBillPaymentMethodCheck);
    EXPECT_EQ(payments->Item(2)->PaymentMethod(), qbBillPaymentMethodCheck);
    EXPECT_EQ(payments->Item(3)->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_EQ(payments->Item(1)->BankAccount(), "Checking");
    EXPECT_EQ(payments->Item(3)->CreditCardAccount(), "Visa");
    EXPECT_EQ(payments->Item(1)->Payee(), "Hardware & Co");
    EXPECT_EQ(payments->Item(1)->Amount(), Amount::FromWhole(400));
    EXPECT_EQ(payments->Item(1)->AppliedToTxns()->Count(), 1);
    EXPECT_EQ(payments->Item(1)->ObjectState(), ywObjectStateClean);

    // The next query replaces them all.
    Answer(Found("BillPaymentCheck", ""));
    // The check run now finds nothing, so the single card payment moves up to item 1 and the three
    // earlier members are gone.
    Answer(Found("BillPaymentCreditCard", CardRet("K-2")));
    ASSERT_EQ(payments->GetAll(), 1);
    EXPECT_EQ(payments->Item(1)->TxnId(), "K-2");
}

TEST_F(BillPaymentsTest, ARefusedRunIsRecordedInErrorsAndTheOtherKindStillLoads) {
    struct Case {
        // Picks which of the two runs is refused; the id and method below are those of the payment
        // the other run loads.
        bool checks_refused;
        std::string loaded;
        std::int32_t method;
    };
    for (const Case& c : {Case{true, "K-1", qbBillPaymentMethodCreditCard}, Case{false, "C-1", qbBillPaymentMethodCheck}}) {
        SCOPED_TRACE(c.loaded);
        Answer(c.checks_refused ? Refused("BillPaymentCheck") : Found("BillPaymentCheck", CheckRet("C-1")));
        Answer(c.checks_refused ? Found("BillPaymentCreditCard", CardRet("K-1")) : Refused("BillPaymentCreditCard"));
        // A refused run neither raises nor stops the call. It adds no payment, so the result is 1
        // from the run that succeeded.
        ASSERT_EQ(payments->GetByRefNumberMatch("10", 1), 1);
        EXPECT_EQ(payments->Item(1)->TxnId(), c.loaded);
        EXPECT_EQ(payments->Item(1)->PaymentMethod(), c.method);
        // Both passes use the same collection and both expect exactly one error, so a new query
        // starts its error list afresh instead of adding to the one left by the pass before.
        ASSERT_EQ(payments->Errors()->Count(), 1);
        EXPECT_EQ(payments->Errors()->Item(1)->Number(), 3120u);
    }
}

TEST_F(BillPaymentsTest, BothRunsSendTheSameFilterWithoutLinkedTransactionsOrOwnerIdsAndAPaidStatusIsRefused) {
    // qbXML keeps no paid status of bill payments: asking for one sends nothing.
    const Raised paid = RaisedBy([&] {
        // The last argument is the one refused. The message names the check query, the first of
        // the two, so the call ends there and the card query is not reached either.
        payments->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 1, 31), false, true, 1,
                                qbPaidStatusNotPaidOnly);
    });
    EXPECT_EQ(paid.number, 0x800403EDu);
    EXPECT_TRUE(paid.description.starts_with("PaidStatus cannot be sent: QuickBooks' BillPaymentCheckQueryRq"))
        << paid.description;
    EXPECT_EQ(Sent(), 0u);

    Answer(Found("BillPaymentCheck", CheckRet("C-1")));
    Answer(Found("BillPaymentCreditCard", CardRet("K-1")));
    EXPECT_EQ(payments->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 1, 31), false, true,
                                      1),
              2);  // MaxReturned bounds each kind
    // One string serves both expectations because the two requests may differ only in their outer
    // element. The order of the parts is checked too: the limit, then the date range, then the
    // line item flag.
    const std::string filter =
        "<MaxReturned>1</MaxReturned><TxnDateRangeFilter><FromTxnDate>2024-01-01</FromTxnDate><ToTxnDate>"
        "2024-01-31</ToTxnDate></TxnDateRangeFilter><IncludeLineItems>true</IncludeLineItems>";
    EXPECT_TRUE(Has(Request(0), "<BillPaymentCheckQueryRq>" + filter + "</BillPaymentCheckQueryRq>"));
    EXPECT_TRUE(Has(Request(1), "<BillPaymentCreditCardQueryRq>" + filter + "</BillPaymentCreditCardQueryRq>"));

    const std::string vendors[] = {"Hardware & Co"};
    // No answers are queued for this call and its result is ignored, since only the text of the
    // requests matters here.
    payments->GetByEntity(vendors, true, false);
    // Starts at 2 because requests 0 and 1 belong to the date query above and were compared in
    // full there.
    for (std::size_t n = 2; n < Sent(); ++n) {
        EXPECT_FALSE(Has(Request(n), "PaidStatus"));
        EXPECT_FALSE(Has(Request(n), "IncludeLinkedTxns"));
        EXPECT_FALSE(Has(Request(n), "OwnerID"));
        EXPECT_TRUE(Has(Request(n), "<EntityFilter><FullNameWithChildren>Hardware &amp; Co</FullNameWithChildren>"));
    }
}

TEST_F(BillPaymentsTest, AListQueryRefusesItsArgumentsBeforeAnythingIsSentAndKeepsTheMembers) {
    // One payment is loaded first so that there is a member which the refused calls below could
    // lose.
    Answer(Found("BillPaymentCheck", CheckRet("C-1")));
    Answer(Found("BillPaymentCreditCard", ""));
    ASSERT_EQ(payments->GetAll(), 1);
    // The two requests of GetAll are already counted, so the check at the end compares with this
    // number instead of zero.
    const std::size_t sent = Sent();

    const Raised empty = RaisedBy([&] { payments->GetByEntity({}, false); });
    EXPECT_EQ(empty.number, 0x800403FBu);
    EXPECT_EQ(empty.source, "Quadrel");
    ASSERT_EQ(payments->Errors()->Count(), 1);
    EXPECT_EQ(payments->Errors()->Item(1)->Field(), "GetByEntity");

    const std::string accounts[] = {"Checking", "Visa"};
    // One account name too many for this query. Unlike the empty entity list above, which is
    // recorded under the method's name, this refusal is recorded under the field "BillPayment".
    const Raised several = RaisedBy([&] { payments->GetByAccount(accounts, true); });
    EXPECT_EQ(several.number, 0x80040640u);
    EXPECT_EQ(several.source, "Quadrel");
    // Still one error after two refused calls: the second refusal replaced the first in the list.
    ASSERT_EQ(payments->Errors()->Count(), 1);
    EXPECT_EQ(payments->Errors()->Item(1)->Field(), "BillPayment");

    EXPECT_EQ(Sent(), sent);
    EXPECT_EQ(payments->Count(), 1);
}

// --- lookup by id and delete ----------------------------------------------------------------------

TEST_F(BillPaymentsTest, ACardPaymentIsFoundByItsIdAfterTheCheckLookupAndDeletedUnderItsKind) {
    // An id does not tell its kind, so the lookup asks for a check payment first and goes on to
    // the card payments when that is refused.
    Answer(Refused("BillPaymentCheck", 500));
    Answer(Found("BillPaymentCreditCard", CardRet("K-7")));
    const auto found = payments->GetByTxnID("K-7");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_TRUE(Has(Request(0), "<BillPaymentCheckQueryRq><TxnID>K-7</TxnID>"));
    EXPECT_TRUE(Has(Request(1), "<BillPaymentCreditCardQueryRq><TxnID>K-7</TxnID>"));
    ASSERT_EQ(payments->Errors()->Count(), 1);  // the check lookup's refusal stays
    EXPECT_EQ(payments->Errors()->Item(1)->Number(), 500u);
    // The payment found by the lookup has joined the members, which is why the second lookup below
    // can return the same object.
    EXPECT_TRUE(payments->ItemExists("K-7"));

    // Loaded now: no request; the delete names the card kind.
    EXPECT_EQ(payments->GetByTxnID("K-7"), found);
    EXPECT_EQ(Sent(), 2u);
    // This answers the third request, Request(2), as the repeated lookup sent nothing.
    Answer(testing::QbxmlResponse(testing::StatusResponse("TxnDelRs", 0, "Status OK")));
    // The 0 returned is the status of the delete answer. On success the payment also leaves the
    // collection, so the count falls from 1 to 0.
    EXPECT_EQ(payments->Delete("K-7"), 0);
    EXPECT_TRUE(Has(Request(2), "<TxnDelType>BillPaymentCreditCard</TxnDelType><TxnID>K-7</TxnID>"));
    EXPECT_EQ(payments->Count(), 0);
}

TEST_F(BillPaymentsTest, DeletingAnIdOfNeitherKindRaisesAndSendsNoDelete) {
    // The id is not among the members, so Delete has to look it up to learn its kind. Both lookups
    // are refused, and without a kind there is no TxnDelType to send.
    Answer(Refused("BillPaymentCheck", 500));
    Answer(Refused("BillPaymentCreditCard", 500));
    const Raised raised = RaisedBy([&] { payments->Delete("X-1"); });
    EXPECT_EQ(raised.number, 0x80040407u);
    EXPECT_EQ(raised.source, "BillPayment");
    EXPECT_EQ(raised.description, "An invalid list or txn ID was passed.");
    // The two requests are the check lookup and the card lookup; a third would be the delete
    // itself.
    ASSERT_EQ(Sent(), 2u);
    for (const std::string& request : processor->Requests()) EXPECT_FALSE(Has(request, "TxnDelRq"));
}

TEST_F(BillPaymentsTest, GivenADatabasePathBothKindsGoToTheMirrorUnderTheirTablesAndTheMembersStay) {
    // Loads C-1 as the member that must outlast the two mirrored queries.
    Answer(Found("BillPaymentCheck", CheckRet("C-1")));
    Answer(Found("BillPaymentCreditCard", ""));
    ASSERT_EQ(payments->GetAll(), 1);

    // The registration outlives this test, and the callback below holds a reference to the local
    // tables. The former mirror is therefore kept here and put back before the test ends, or a
    // later query could call into a dead variable.
    const QueryMirror before = RegisteredQueryMirror();
    std::vector<std::string> tables;
    RegisterQueryMirror([&](platform::XmlNode, std::string_view path, std::string_view table) {
        EXPECT_EQ(path, "payables.db");
        tables.emplace_back(table);
    });
    // Four answers for two calls. The lookup of C-3 uses both of its answers although the check
    // query finds the payment, because records that go to the mirror do not count as found and the
    // card query follows.
    Answer(Found("BillPaymentCheck", CheckRet("C-2")));
    Answer(Found("BillPaymentCreditCard", CardRet("K-2")));
    Answer(Found("BillPaymentCheck", CheckRet("C-3")));
    Answer(Found("BillPaymentCreditCard", CardRet("K-3")));
    payments->GetByRefNumber("1", "9", true, 0, qbPaidStatusAll, "payables.db");
    const auto found = payments->GetByTxnID("C-3", true, "payables.db");
    RegisterQueryMirror(before);

    // Null although QuickBooks returned C-3: its record went to the mirror and no payment was made
    // from it.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(tables, (std::vector<std::string>{"BillPaymentCheck", "BillPaymentCreditCard", "BillPaymentCheck",
                                                "BillPaymentCreditCard"}));
    ASSERT_EQ(payments->Count(), 1);
    EXPECT_EQ(payments->Item(1)->TxnId(), "C-1");
}

// --- the add bodies -------------------------------------------------------------------------------

TEST_F(BillPaymentsTest, ACheckToBePrintedNamesItsBankAccountAndFlagAndNoNumber) {
    // Both accounts and a reference number are given on purpose, so the body has to choose: it
    // keeps the bank account, drops the card account, and drops the number because the check is
    // still to be printed.
    const auto payment = payments->Add({.Payee = "Hardware & Co", .TxnDate = OleDate::FromParts(2024, 2, 10),
                                        .APAccount = "Accounts Payable", .BankAccount = "Checking",
                                        .CreditCardAccount = "Visa", .IsToBePrinted = true, .Memo = "Feb",
                                        .PaymentMethod = qbBillPaymentMethodCheck, .RefNumber = "1001"});
    payment->AppliedToTxns()->Add("B-1", Amount::FromWhole(400), Amount::FromWhole(10), "Discounts Taken");
    const std::string body = Body(*payment);
    // The comparison covers order as well as presence, since qbXML expects the elements of a
    // request in a fixed sequence.
    EXPECT_EQ(ElementsOf(body), (std::vector<std::string>{"PayeeEntityRef", "APAccountRef", "TxnDate", "BankAccountRef",
                                                          "IsToBePrinted", "Memo", "AppliedToTxnAdd"}));
    // The flag is written as 1, although records spell it out as true or false.
    EXPECT_TRUE(Has(body, "<IsToBePrinted>1</IsToBePrinted>"));
    EXPECT_FALSE(Has(body, "RefNumber"));
    EXPECT_TRUE(Has(body, "<TxnDate>2024-02-10</TxnDate>"));
    EXPECT_TRUE(Has(body, "<DiscountAmount>10.00</DiscountAmount>"));

    // Not to be printed: its number, empty when none is set.
    payment->SetIsToBePrinted(false);
    EXPECT_TRUE(Has(Body(*payment), "<RefNumber>1001</RefNumber>"));
    const auto unnumbered = payments->Add({.BankAccount = "Checking", .PaymentMethod = qbBillPaymentMethodCheck});
    // No date was given, yet TxnDate is written because a new payment starts with one. RefNumber
    // and Memo are written even when they are empty.
    EXPECT_EQ(ElementsOf(Body(*unnumbered)), (std::vector<std::string>{"TxnDate", "BankAccountRef", "RefNumber", "Memo"}));
}

TEST_F(BillPaymentsTest, ACardPaymentAndOneWithoutAMethodWriteTheCardBody) {
    // 2 is the card method and 0 is a payment whose method was not set; both must give the same
    // body.
    for (const std::int32_t method : {2, 0}) {
        SCOPED_TRACE(method);
        // The bank account and the print flag are set but must not show up. Unlike a check, a card
        // payment writes its number even with the print flag on.
        const auto payment = payments->Add({.Payee = "Hardware & Co", .BankAccount = "Checking",
                                            .CreditCardAccount = "Visa", .IsToBePrinted = true,
                                            .PaymentMethod = method, .RefNumber = "V-9"});
        EXPECT_EQ(ElementsOf(Body(*payment)), (std::vector<std::string>{"PayeeEntityRef", "TxnDate",
                                                                        "CreditCardAccountRef", "RefNumber", "Memo"}));
        // The kind follows the same rule as the body, so a payment with method 0 is also committed
        // as a card payment.
        EXPECT_EQ(payment->CommitKind(), "BillPaymentCreditCard");
    }
}

// Neither kind's requests carry the payee's address a payment record holds.
TEST_F(BillPaymentsTest, APaymentsAddressIsReadAndNeverChanged) {
    const auto payment = payments->Add({.Payee = "Hardware & Co", .BankAccount = "Checking"});
    // The payment is New, a state in which its other setters work, so the refusal comes from the
    // address itself and not from the state of the payment.
    EXPECT_EQ(RaisedBy([&] { payment->Address()->SetLine1("1 Main"); }).number, 0x800403EAu);
    EXPECT_EQ(payment->Address()->Line1(), "");
}

TEST_F(BillPaymentsTest, NoDateIsNoElementAndMemoWaitsForQbxml3) {
    // The version has to be lowered before the body is written. At 2.0 the memo "early" is left
    // out even though the payment holds it.
    session.Version(2.0);
    const auto payment = payments->Add({.BankAccount = "Checking", .Memo = "early",
                                        .PaymentMethod = qbBillPaymentMethodCheck});
    // Clears the date that Add gave the payment; without this line the body would carry a TxnDate.
    payment->SetTxnDate(OleDate{});
    const std::string body = Body(*payment);
    // An empty date must drop its element and not be written out as the word None.
    EXPECT_FALSE(Has(body, "None"));
    EXPECT_EQ(ElementsOf(body), (std::vector<std::string>{"BankAccountRef", "RefNumber"}));
}

TEST_F(BillPaymentsTest, ReferencesAreWrittenListIdFirst) {
    const auto payment = Parsed(CheckRet("C-1"));
    // Needed because parsing leaves the method at 0, which would write the card body, and that has
    // no BankAccountRef.
    payment->SetPaymentMethod(qbBillPaymentMethodCheck);
    const std::string body = Body(*payment);
    // The record gave the payee both a ListID and a name, and only the ListID is written. The bank
    // account has no ListID, so its name is used.
    EXPECT_TRUE(Has(body, "<PayeeEntityRef><ListID>V-1</ListID></PayeeEntityRef>"));
    EXPECT_TRUE(Has(body, "<BankAccountRef><FullName>Checking</FullName></BankAccountRef>"));
}

// --- the setters --------------------------------------------------------------------------------

TEST_F(BillPaymentsTest, AStoredPaymentRefusesEveryChangeButItsMethodAmountAndPrintFlag) {
    const auto payment = Parsed(CheckRet("C-1"));
    EXPECT_EQ(payment->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(payment->PaymentMethod(), 0);  // the parse leaves it to the collection
    // The values are ones the setters would otherwise accept. The account and vendor names in
    // particular are known to the company, because an unknown name would raise its own error
    // before the refusal of the change is reached.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { payment->SetMemo("x"); }, [&] { payment->SetRefNumber("2"); },
             [&] { payment->SetTxnDate(OleDate::FromParts(2024, 1, 1)); }, [&] { payment->SetExchangeRate(1.5); },
             [&] { payment->SetBankAccount("Checking"); }, [&] { payment->SetPayee("Hardware & Co"); }}) {
        const Raised raised = RaisedBy(change);
        EXPECT_EQ(raised.number, 0x800403EAu);
        EXPECT_EQ(raised.source, "BillPayment");
    }
    // An unknown name is found out first; an empty one does nothing.
    const Raised unknown = RaisedBy([&] { payment->SetBankAccount("Nowhere"); });
    // A different number and source from the loop above show that the name is looked up before the
    // payment's state is considered.
    EXPECT_EQ(unknown.number, 0x800407E3u);
    EXPECT_EQ(unknown.source, "Quadrel:BillPayment");
    payment->SetBankAccount("");
    EXPECT_EQ(payment->BankAccount(), "Checking");

    payment->SetPaymentMethod(qbBillPaymentMethodCreditCard);
    payment->SetAmount(Amount::FromWhole(1));
    payment->SetIsToBePrinted(true);
    // These three setters do not mark the payment as changed. It stays Clean, a state for which
    // Commit sends nothing.
    EXPECT_EQ(payment->ObjectState(), ywObjectStateClean);
    // 0 is the value a parsed payment starts with, but the setter does not take it back; 3 lies
    // just above the card method.
    for (const std::int32_t method : {0, 3}) {
        const Raised bad = RaisedBy([&] { payment->SetPaymentMethod(method); });
        EXPECT_EQ(bad.number, 0x80040A8Cu);
        EXPECT_EQ(bad.source, "Quadrel:BillPayment");
    }
    // The refused values were not stored, so the method set earlier is still there.
    EXPECT_EQ(payment->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_TRUE(payment->Validate());
}

TEST_F(BillPaymentsTest, AddRefusesUnknownNamesAndWorksOnlyOnTheMaster) {
    // Each of these calls has a single bad value, so each error number belongs to one field. The
    // count of 0 afterwards shows that a payment refused while it is being filled does not join
    // the collection.
    EXPECT_EQ(RaisedBy([&] { payments->Add({.Payee = "Nobody"}); }).number, 0x800407DAu);
    EXPECT_EQ(RaisedBy([&] { payments->Add({.APAccount = "Nowhere"}); }).number, 0x800407E3u);
    EXPECT_EQ(RaisedBy([&] { payments->Add({.PaymentMethod = 3}); }).number, 0x80040A8Cu);
    EXPECT_EQ(payments->Count(), 0);
    // Built directly and not taken from the company, so it is not the master collection. Add
    // refuses here even though no values are given.
    BillPayments reader;
    const Raised raised = RaisedBy([&] { reader.Add(); });
    EXPECT_EQ(raised.number, 0x800403FDu);
    EXPECT_EQ(raised.source, "BillPayment");
}

// --- commit ---------------------------------------------------------------------------------------

TEST_F(BillPaymentsTest, ACommitAddsNewPaymentsUnderTheirKindLeavesCleanOnesAndRefusesChangedOnes) {
    const auto payment = payments->Add({.Payee = "Hardware & Co", .BankAccount = "Checking",
                                        .PaymentMethod = qbBillPaymentMethodCheck, .RefNumber = "1001"});
    payment->AppliedToTxns()->Add("B-1", Amount::FromWhole(400));
    // The answer carries a whole payment record, from which the committed payment takes its new id
    // C-9.
    Answer(testing::QbxmlResponse("<BillPaymentCheckAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                  "statusMessage=\"Status OK\">" + CheckRet("C-9") + "</BillPaymentCheckAddRs>"));
    EXPECT_TRUE(payments->Validate());
    ASSERT_EQ(payments->Commit(), 0);
    // The text is compared as it is sent, including the blanks around the equals sign of
    // requestID.
    EXPECT_TRUE(Has(Request(0), "<BillPaymentCheckAddRq requestID = \"1\"><BillPaymentCheckAdd><PayeeEntityRef>"));
    EXPECT_EQ(payment->TxnId(), "C-9");
    EXPECT_EQ(payment->ObjectState(), ywObjectStateClean);
    // The record in the answer names no method, so the one chosen in Add must survive the reading
    // of the answer.
    EXPECT_EQ(payment->PaymentMethod(), qbBillPaymentMethodCheck);

    // Clean: nothing to send.
    ASSERT_EQ(payments->Commit(), 0);
    EXPECT_EQ(Sent(), 1u);

    // Forced from outside, because the setters of a stored payment either refuse or leave it Clean
    // and so cannot bring it to this state.
    TxnObjectAccess::SetObjectState(*payment, ywObjectStateDirty);
    const Raised raised = RaisedBy([&] { payments->Commit(); });
    EXPECT_EQ(raised.number, 0x800403EBu);
    EXPECT_EQ(raised.source, "Quadrel: BillPayment");
    EXPECT_EQ(raised.description, "Modify not supported");
    // The count is still 1 from the first commit, so the changed payment was refused before a
    // request went out.
    EXPECT_EQ(Sent(), 1u);
    // Asking for the modify body directly is refused as well, with a message of its own.
    EXPECT_EQ(RaisedBy([&] { Body(*payment, true); }).description, "ModRq not supported");
}

TEST_F(BillPaymentsTest, AVendorsOwnPaymentIsPostedToTheCompanysBillPayments) {
    const auto vendor = std::dynamic_pointer_cast<Vendor>(company.vendors->Item("Hardware & Co"));
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->AddPaymentForPosting(), 0);  // none to post yet
    EXPECT_EQ(payments->Count(), 0);

    // The first call makes the payment, fills in the vendor as payee and keeps it; further calls
    // return the same object until it is posted.
    const auto payment = std::dynamic_pointer_cast<BillPayment>(vendor->Payment());
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(vendor->Payment(), payment);
    EXPECT_EQ(payment->Payee(), "Hardware & Co");
    EXPECT_EQ(payment->ObjectState(), ywObjectStateNew);
    // Returns 0 just as it did with nothing to post, so only the count of the collection tells
    // whether a payment was handed over.
    EXPECT_EQ(vendor->AddPaymentForPosting(), 0);
    ASSERT_EQ(payments->Count(), 1);
    // The collection holds the very object the vendor gave out, not a copy, so changes made
    // through the earlier pointer still reach it.
    EXPECT_EQ(payments->Item(1), payment);
    EXPECT_NE(vendor->Payment(), payment);  // a fresh one
    EXPECT_FALSE(company.company->PostVendorPayment(nullptr));

    // A name the company does not know: the payment stays, without a payee.
    const auto stranger = std::dynamic_pointer_cast<Vendor>(company.vendors->Item("Plain Vendor"));
    ASSERT_NE(stranger, nullptr);
    // The first call raises because the payee is not found, but by then the vendor already holds
    // the payment. The next call returns that one instead of raising again.
    EXPECT_EQ(RaisedBy([&] { stranger->Payment(); }).number, 0x800407DAu);
    const auto held = std::dynamic_pointer_cast<BillPayment>(stranger->Payment());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Payee(), "");
}

}  // namespace
}  // namespace quadrel
