// Checks and credit-card charges and credits on a company of the test's
// own: the setters' rules, the add bodies by edition and version, Validate,
// the commit of checks below qbXML 6.0, and the queries' elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "library/framework/Errors.h"
#include "library/purchases/testing/SpendingTestSupport.h"
#include "library/qbxml/Editions.h"

namespace quadrel {
namespace {

using testing::Body;

// Exercises checks, card charges, card credits and sales-tax payment checks with a recording
// processor in place of QuickBooks. A test queues the response text first, then makes the call
// that consumes it, and afterwards looks at the last request, the number of requests sent and the
// state of the objects. Request bodies are compared as text, so the order of elements is part of
// what is checked. Country, version and multicurrency are session or company settings that a test
// changes midway to see the same form written differently.
bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A response holding one record of `kind` with the given children.
std::string Record(std::string_view kind, std::string_view children) {
    // The kind names the tags: "Check" gives a CheckQueryRs holding one CheckRet. The status is a
    // success, so failing or empty answers are spelled out by the tests that need them.
    return std::string("<") + std::string(kind) + "QueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
           "statusMessage=\"Status OK\"><" + std::string(kind) + "Ret>" + std::string(children) + "</" +
           std::string(kind) + "Ret></" + std::string(kind) + "QueryRs>";
}

// Gives each test its own session, processor and company. The members are built in the order they
// are declared: the session stands before the company is made, and the check collection is then
// taken from that company.
class SpendingTest : public ::testing::Test {
protected:
    SpendingTest() {
        Module();
        // Error mode makes failures arrive as raised errors, which ExpectRaised relies on. Version
        // 6.0 in the US is the starting point; tests that need another edition set it themselves.
        session.Version(6.0).Connected().ErrorMode(true);
        Session().Country = "US";
        Session().RequestProcessor = processor;
    }
    // Responses are queued, so this has to come before the call that sends the request, including
    // calls that send one indirectly, such as the first read of lines left out earlier.
    void Answer(std::string responses) { processor->QueueResponse(quadrel::testing::QbxmlResponse(responses)); }
    // Needs at least one request to have been sent; back() of an empty list is undefined.
    const std::string& LastRequest() const { return processor->Requests().back(); }
    std::size_t Sent() const { return processor->Requests().size(); }
    // A check QuickBooks holds, read from a record.
    std::shared_ptr<Check> ParsedCheck(std::string_view children =
                                           "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><AccountRef>"
                                           "<FullName>Checking</FullName></AccountRef><TxnDate>2024-03-12</TxnDate>"
                                           "<Memo>old</Memo>") {
        // Reads without lines and returns the last member. Positions start at 1, so Item(Count())
        // finds the new check also when the collection already holds others.
        Answer(Record("Check", children));
        checks->GetAll(false);
        return checks->Item(checks->Count());
    }
    // Fails when nothing is raised as well as when the number or source differs. An empty
    // description means the text is not compared.
    static void ExpectRaised(const std::function<void()>& call, std::uint32_t number, std::string_view source,
                             std::string_view description = {}) {
        try {
            call();
            ADD_FAILURE() << "nothing raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), number);
            EXPECT_EQ(e.Source(), source);
            if (!description.empty()) {
                EXPECT_EQ(e.Description(), description);
            }
        }
    }

    ScopedSessionForTesting session;
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    testing::SpendingTestCompany company;
    std::shared_ptr<Checks> checks = company.Checks();
};

// --- Check ------------------------------------------------------------------------------

TEST_F(SpendingTest, ACheckAccountMustBeABankAccountAndKeepsItsListID) {
    const auto check = checks->Add({.Account = "Checking"});
    EXPECT_EQ(check->Account(), "Checking");
    // The setter has to settle the account before it stores the name: after each refusal the check
    // must still say "Checking".
    for (const char* name : {"Sales", "Nowhere"}) {
        ExpectRaised([&] { check->SetAccount(name); }, 0x800407E3, "Quadrel:Check", "Invalid account specified");
        EXPECT_EQ(check->Account(), "Checking");
    }
    EXPECT_TRUE(check->IsToBePrinted());
    // Add applies the same account rule, and a refused Add must not leave a half-made check
    // behind, hence the count of 1.
    ExpectRaised([&] { checks->Add({.Account = "Visa"}); }, 0x800407E3, "Quadrel:Check");
    EXPECT_EQ(checks->Count(), 1);
}

TEST_F(SpendingTest, AParsedCheckRefusesItsRestrictedFieldsAtEveryVersion) {
    // The new-only guard does not depend on the version, so the same refusals are expected on both
    // sides of 6.0. Each round reads a check again because the last step of the round leaves it
    // Dirty.
    for (const double version : {2.0, 6.0, 8.0}) {
        session.Version(version);
        const auto check = ParsedCheck();
        ASSERT_EQ(check->ObjectState(), ywObjectStateClean);
        ExpectRaised([&] { check->SetTxnDate(OleDate::FromParts(2024, 1, 1)); }, 0x800403EA, "Check");
        ExpectRaised([&] { check->SetMemo("new"); }, 0x800403EA, "Check", "Field cannot be modified");
        ExpectRaised([&] { check->SetRefNumber("12"); }, 0x800403EA, "Check");
        ExpectRaised([&] { check->SetAccount("Checking"); }, 0x800403EA, "Check");
        // A refused setter must not have stored its value first.
        EXPECT_EQ(check->Memo(), "old");
        // This flag has the guard that marks dirty instead of the new-only one, so a stored check
        // accepts it and changes state.
        check->SetAmountIncludesVAT(true);
        EXPECT_EQ(check->ObjectState(), ywObjectStateDirty);
    }
    session.Version(5.0);
    const auto check = ParsedCheck();
    // The descriptor allows modify requests from 6.0, so asking for the modify body at 5.0 raises
    // before any XML is produced.
    ExpectRaised([&] { Body(*check, true); }, 0x800403EB, "Quadrel: Check", "ModRq not supported");
}

// A stored expense line tells its check of a changed amount as a new one
// does.
TEST_F(SpendingTest, AnEditedStoredExpenseLineMovesTheChecksAmountAtOnce) {
    const auto check = ParsedCheck("<TxnID>7-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking"
                                   "</FullName></AccountRef><TxnDate>2024-03-12</TxnDate><Amount>30.00</Amount>"
                                   "<ExpenseLineRet><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent</FullName>"
                                   "</AccountRef><Amount>30.00</Amount></ExpenseLineRet>");
    // At this point the amount is the one in the record. Changing the line then has to reach the
    // check without a commit or a Validate in between, and the new total is 45, not 30 plus 45.
    EXPECT_EQ(check->Amount(), Amount::FromWhole(30));
    check->ExpenseLines()->Item(1)->SetAmount(Amount::FromWhole(45));
    EXPECT_EQ(check->Amount(), Amount::FromWhole(45));
}

TEST_F(SpendingTest, CheckAddBodiesFollowTheHostAndTheVersion) {
    // From 8.0 with multicurrency on, a rate other than 0 goes before the lines. The sales tax
    // code is set as well, to show that a US host leaves it and IsTaxIncluded out even though the
    // form holds them.
    session.Version(8.0);
    company.MultiCurrency(true);
    const auto check = checks->Add({.Account = "Checking", .IsToBePrinted = false, .Memo = "m"});
    check->SetExchangeRate(1.25);
    check->SetSalesTaxCode("Tax");
    std::string body = Body(*check);
    // The rate is written with six decimals, so 1.25 becomes 1.250000.
    EXPECT_TRUE(Has(body, "<IsToBePrinted>0</IsToBePrinted><ExchangeRate>1.250000</ExchangeRate>")) << body;
    // A check writes its address block even when the lines are empty, while RefNumber stays out
    // until it has been set.
    EXPECT_TRUE(Has(body, "<Address><Addr1></Addr1>")) << body;
    EXPECT_FALSE(Has(body, "RefNumber")) << body;
    EXPECT_FALSE(Has(body, "IsTaxIncluded")) << body;

    // The same check under a Canadian host at 7.0: the tax fields now appear, since their
    // condition asks for a country other than the US and a version above 5.0.
    Session().Country = "CA";
    session.Version(7.0);
    body = Body(*check);
    EXPECT_TRUE(Has(body, "<IsToBePrinted>0</IsToBePrinted><IsTaxIncluded>0</IsTaxIncluded><SalesTaxCodeRef>"
                          "<FullName>Tax</FullName></SalesTaxCodeRef>")) << body;
    // The boundary is exclusive: 5.0 itself is not above 5.0, so both tax fields disappear again.
    session.Version(5.0);
    body = Body(*check);
    EXPECT_FALSE(Has(body, "IsTaxIncluded")) << body;
    EXPECT_FALSE(Has(body, "SalesTaxCodeRef")) << body;

    // At 3.0 the rate cannot stand before the lines, which needs 8.0, so it moves behind them,
    // after the tax total. Below 6.0 the tax flag is written under the name AmountIncludesVAT.
    session.Version(3.0, "UK");
    check->SetTax1TotalTotal(Amount::FromWhole(3));
    check->SetAmountIncludesVAT(true);
    check->ExpenseLines()->Add("Rent", Amount::FromWhole(10));
    body = Body(*check);
    EXPECT_TRUE(Has(body, "</ExpenseLineAdd><Tax1Total>3.00</Tax1Total><ExchangeRate>1.250000</ExchangeRate>"
                          "<AmountIncludesVAT>1</AmountIncludesVAT>")) << body;
    // Tax1Total is written because its setter was called. Tax2Total was not set, and its zero
    // value is not written in its place.
    EXPECT_FALSE(Has(body, "Tax2Total")) << body;
}

// The tax totals belong to the non-US editions' own qbXML, which ends at
// 6.0: a host outside the US speaking a later version is refused them at
// once, as a US session is, not at the commit.
TEST_F(SpendingTest, TaxTotalsAreTakenOnlyWhereANonUSEditionsRequestsHaveThem) {
    const auto check = checks->Add({.Account = "Checking"});
    const auto charge = company.Charges()->Add("Visa", "Hardware", {}, {}, "");
    // One session to try: the host's country, the qbXML version with its edition prefix, and
    // whether the tax totals may be used there.
    struct Case {
        std::string country;
        double version;
        std::string prefix;
        bool taken;
    };
    // The country alone does not decide. Canada at 3.0 with its own prefix takes the totals, while
    // Canada at 7.0 without a prefix is refused just as the US is.
    const Case cases[] = {
        {"CA", 3.0, "CA", true}, {"UK", 3.0, "UK", true}, {"CA", 7.0, "", false},
        {"UK", 13.0, "", false}, {"US", 7.0, "", false},  {"US", 3.0, "", false},
    };
    // Reads and writes are both listed because both go through RequireTaxTotal. The charge stands
    // beside the check to show that the rule belongs to the shared base.
    const std::function<void()> uses[] = {
        [&] { check->SetTax1TotalTotal(Amount::FromWhole(3)); }, [&] { check->SetTax2TotalTotal(Amount::FromWhole(3)); },
        [&] { (void)check->Tax1TotalTotal(); },                   [&] { (void)check->Tax2TotalTotal(); },
        [&] { charge->SetTax1TotalTotal(Amount::FromWhole(3)); }, [&] { (void)charge->Tax2TotalTotal(); },
    };
    for (const Case& c : cases) {
        Session().Country = c.country;
        session.Version(c.version, c.prefix);
        // Comes after country and version are in place, so that the flags suit the case being
        // tried and are not left over from the previous one.
        SetEditionFlags(Session());
        for (const auto& use : uses) {
            if (c.taken) {
                EXPECT_NO_THROW(use()) << c.country << " " << c.prefix << c.version;
            } else {
                ExpectRaised(use, 0x80040408u, "quadrel",
                             "This property is only supported for non-US versions of QuickBooks.");
            }
        }
    }
}

TEST_F(SpendingTest, CheckValidateKnowsTheAccountTheNumberAndTheLines) {
    // A check starts out as one to be printed, so giving it a number contradicts that. It has no
    // lines either, which makes two errors in a fixed order.
    const auto check = checks->Add({.Account = "Checking", .RefNumber = "101"});
    EXPECT_FALSE(check->Validate());
    ASSERT_EQ(check->Errors()->Count(), 2);
    EXPECT_EQ(check->Errors()->Item(1)->Number(), 0x800408FCu);
    EXPECT_EQ(check->Errors()->Item(1)->Field(), "Check");
    EXPECT_EQ(check->Errors()->Item(1)->Description(),
              "You cannot specify a check number for a check to be printed");
    EXPECT_EQ(check->Errors()->Item(2)->Number(), 0x800407E6u);
    // The field of the "no lines" error is the count of expense lines, here 0, not the name of the
    // kind.
    EXPECT_EQ(check->Errors()->Item(2)->Field(), "0");

    check->SetIsToBePrinted(false);
    check->ItemLines()->Add("Parts", 1);
    check->ItemLines()->Item(1)->SetAmount(Amount::FromWhole(20));
    // A line with neither item nor quantity: Validate drops it, so one line is left and the amount
    // stays 20.
    check->ItemLines()->Add("", 0);
    EXPECT_TRUE(check->Validate());
    EXPECT_EQ(check->ItemLines()->Count(), 1);
    EXPECT_EQ(check->Amount(), Amount::FromWhole(20));
    EXPECT_EQ(check->AmountAsString(), "Twenty  and 0/100");

    // SetAccount would refuse this account, so a record is the way to get a check that holds it.
    // Validate has to look at the account again and not trust that a setter has done so.
    const auto parsed = ParsedCheck("<TxnID>7-2</TxnID><AccountRef><FullName>Sales</FullName></AccountRef>");
    EXPECT_FALSE(parsed->Validate());
    ASSERT_EQ(parsed->Errors()->Count(), 1);
    EXPECT_EQ(parsed->Errors()->Item(1)->Number(), 0x800408FDu);
    EXPECT_EQ(parsed->Errors()->Item(1)->Description(), "Checks can only be written against bank accounts");
}

TEST_F(SpendingTest, BelowSixAChangedCheckStopsTheCommitBeforeAnythingIsSent) {
    session.Version(5.0);
    const auto added = checks->Add({.Account = "Checking", .IsToBePrinted = false});
    added->ExpenseLines()->Add("Rent", Amount::FromWhole(5));
    Answer(R"(<CheckAddRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"><CheckRet>)"
           "<TxnID>9-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName></AccountRef>"
           "<ExpenseLineRet><TxnLineID>9-2</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
           "<Amount>5.00</Amount></ExpenseLineRet></CheckRet></CheckAddRs>");
    // The answer gives the check its TxnID and its line a TxnLineID. The check counts as stored
    // from here on, so a later change to it would need a modify request.
    ASSERT_EQ(checks->Commit(), 0);
    EXPECT_TRUE(Has(LastRequest(), "<CheckAddRq requestID = \"1\">"));
    EXPECT_EQ(added->TxnId(), "9-1");

    // A Clean check read without lines is skipped, never reloaded.
    Answer(Record("Check", "<TxnID>7-1</TxnID><AccountRef><FullName>Checking</FullName></AccountRef>"));
    // Stays Clean and without lines; it is here to show that the commit passes over it.
    const auto unloaded = checks->GetByTxnID("7-1", false);
    ASSERT_EQ(checks->Count(), 2);
    const auto fresh = checks->Add({.Account = "Checking", .IsToBePrinted = false});
    fresh->ExpenseLines()->Add("Rent", Amount::FromWhole(7));
    // This edit makes the first check need a modify, which 5.0 does not have. The new check added
    // above could be sent on its own, yet the commit must stop before it.
    added->ExpenseLines()->Item(1)->SetAmount(Amount::FromWhole(6));
    const std::size_t sent = Sent();
    ExpectRaised([&] { checks->Commit(); }, 0x800403EB, "Quadrel: Check", "ModRq not supported");
    // Nothing was sent, so the new check is still New and can be committed later. Had the adds
    // gone out first, the raise would leave the collection half stored.
    EXPECT_EQ(Sent(), sent);
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(unloaded->ObjectState(), ywObjectStateClean);

    // A Dirty header stops it the same way.
    const auto stored = ParsedCheck();
    stored->SetAmountIncludesVAT(true);
    ASSERT_EQ(stored->ObjectState(), ywObjectStateDirty);
    const std::size_t before = Sent();
    ExpectRaised([&] { checks->Commit(); }, 0x800403EB, "Quadrel: Check", "ModRq not supported");
    EXPECT_EQ(Sent(), before);
    EXPECT_EQ(stored->ObjectState(), ywObjectStateDirty);
}

TEST_F(SpendingTest, ACommitNeverReloadsACheckReadWithoutLines) {
    // The clean check is member 1 and the new one member 2. The request carries the number 2
    // although it is the only one sent, so the id follows the position in the collection.
    Answer(Record("Check", "<TxnID>7-1</TxnID><AccountRef><FullName>Checking</FullName></AccountRef>"));
    checks->GetAll(false);
    const auto fresh = checks->Add({.Account = "Checking", .IsToBePrinted = false});
    fresh->ExpenseLines()->Add("Rent", Amount::FromWhole(7));
    Answer(R"(<CheckAddRs requestID="2" statusCode="0" statusSeverity="Info" statusMessage="OK"><CheckRet>)"
           "<TxnID>9-3</TxnID><EditSequence>1</EditSequence></CheckRet></CheckAddRs>");
    const std::size_t sent = Sent();
    ASSERT_EQ(checks->Commit(), 0);
    // Exactly one request: loading the missing lines of the clean check would show as a second
    // one.
    ASSERT_EQ(Sent(), sent + 1);
    EXPECT_TRUE(Has(LastRequest(), "<CheckAddRq requestID = \"2\">"));
    EXPECT_FALSE(Has(LastRequest(), "CheckQueryRq"));
    EXPECT_EQ(fresh->TxnId(), "9-3");
}

// A check read again replaces what the reading asked for and keeps what it
// did not: the late line load with custom fields, a record read into it
// without lines, and the late line load of a check with an unsaved change.
TEST_F(SpendingTest, ACheckReadAgainReplacesWhatTheReadingAskedFor) {
    Session().DataExtOwnerID = "{app}";
    company.ApplicationDefinitions()->Add("Code", qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(27);
    // With this set, the queries carry the application's owner id, so the answers may hold its
    // custom field values. The late line load further down has to ask for them again.
    checks->SetIncludeDataExtensions(true);
    // The header and the line are kept apart so that each answer can combine them as it needs,
    // with the same TxnID throughout.
    const std::string head = "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking"
                             "</FullName></AccountRef><TxnDate>2024-03-12</TxnDate>";
    const std::string lines = "<ExpenseLineRet><TxnLineID>E-1</TxnLineID><AccountRef><FullName>Rent</FullName>"
                              "</AccountRef><Amount>40.00</Amount></ExpenseLineRet>";
    const auto check = ParsedCheck(head +
                                   "<Memo>rent</Memo><Address><Addr1>1 Main St</Addr1><Addr2>Suite 5</Addr2>"
                                   "<City>Bayshore</City></Address><DataExtRet><OwnerID>{app}</OwnerID><DataExtName>"
                                   "Code</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>7"
                                   "</DataExtValue></DataExtRet>");
    EXPECT_TRUE(Has(LastRequest(), "<OwnerID>{app}</OwnerID>")) << LastRequest();
    ASSERT_EQ(check->Address()->Line2(), "Suite 5");
    ASSERT_EQ(std::get<std::string>(check->ApplicationFields()->Item("Code")->Value()), "7");

    // QuickBooks dropped the second address line, the memo and the value.
    Answer(Record("Check", head + "<Address><Addr1>1 Main St</Addr1><City>Bayshore</City></Address>" + lines));
    // Asking for the count sends the late line load, which takes the answer queued just above. The
    // check has no unsaved change, so the whole record replaces what it held.
    ASSERT_EQ(check->ExpenseLines()->Count(), 1);
    EXPECT_TRUE(Has(LastRequest(), "<OwnerID>{app}</OwnerID>")) << LastRequest();
    // What the new record lacks must be emptied and not kept: the second address line goes, while
    // the city that came again stays.
    EXPECT_EQ(check->Address()->Line2(), "");
    EXPECT_EQ(check->Address()->City(), "Bayshore");
    EXPECT_EQ(check->Memo(), "");
    // The field itself remains in the collection; monostate is its value when it holds none.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(check->ApplicationFields()->Item("Code")->Value()));
    EXPECT_EQ(check->ObjectState(), ywObjectStateClean);

    // A record without lines or custom fields replaces the header alone.
    check->ApplicationFields()->Item("Code")->SetValue(std::string("8"));
    platform::XmlDocument header_only;
    ASSERT_TRUE(header_only.LoadXml("<CheckRet>" + head + "<Memo>back</Memo></CheckRet>"));
    const std::size_t sent = Sent();
    // Reads the record straight into the check, with no request. It names neither lines nor custom
    // fields, so those keep what they had, including the unsaved "8", while the missing address is
    // emptied.
    check->FromDom(header_only.RootElement());
    EXPECT_EQ(check->Memo(), "back");
    EXPECT_TRUE(check->Address()->IsEmpty());
    ASSERT_EQ(check->ExpenseLines()->Count(), 1);
    EXPECT_EQ(check->ExpenseLines()->Item(1)->Account(), "Rent");
    EXPECT_EQ(std::get<std::string>(check->ApplicationFields()->Item("Code")->Value()), "8");
    EXPECT_EQ(Sent(), sent);

    // The late line load of a check with an unsaved change takes the lines
    // alone.
    const auto changed = ParsedCheck(head + "<Memo>rent</Memo><Address><Addr1>1 Main St</Addr1></Address>");
    // Changing the address makes its check Dirty, which is what switches the following load to
    // taking lines alone.
    changed->Address()->SetLine1("2 Side St");
    EXPECT_EQ(changed->ObjectState(), ywObjectStateDirty);
    Answer(Record("Check", "<TxnID>7-1</TxnID><EditSequence>2</EditSequence><Address><Addr1>1 Main St</Addr1>"
                           "</Address>" + lines));
    ASSERT_EQ(changed->ExpenseLines()->Count(), 1);
    EXPECT_EQ(changed->Address()->Line1(), "2 Side St");
    EXPECT_EQ(changed->Memo(), "rent");
    // The answer says 2, but the check keeps 1 together with the header it belongs to. Taking the
    // new number while keeping the old address and memo would pair it with data it was not read
    // with.
    EXPECT_EQ(changed->EditSequence(), "1");
    EXPECT_EQ(changed->ObjectState(), ywObjectStateDirty);
}

TEST_F(SpendingTest, CheckAndCardQueriesRefuseAPaidStatusAndWriteNoLinkedTransactions) {
    // QuickBooks keeps no paid status of checks and card charges: asking
    // for one sends nothing.
    for (const auto& query : std::initializer_list<std::function<void()>>{
             [&] { checks->GetAll(true, 0, qbPaidStatusPaidOnly); },
             [&] { company.Charges()->GetAll(true, 0, qbPaidStatusNotPaidOnly); }}) {
        // Written out instead of using ExpectRaised because just the beginning of the description
        // is compared.
        try {
            query();
            ADD_FAILURE() << "a paid status was not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
            EXPECT_TRUE(e.Description().starts_with("PaidStatus cannot be sent: QuickBooks' ")) << e.Description();
        }
    }
    // The refusal comes before the request is built and sent, and no answer was queued for these
    // calls.
    EXPECT_EQ(Sent(), 0u);
    Answer(R"(<CheckQueryRs requestID="1" statusCode="1" statusSeverity="Info" statusMessage="none"/>)");
    checks->GetAll(true);
    // The closing tag is part of the comparison, so a paid status or linked transactions between
    // the two tags would fail it.
    EXPECT_TRUE(Has(LastRequest(), "<CheckQueryRq><IncludeLineItems>true</IncludeLineItems></CheckQueryRq>"));
    Answer(R"(<CreditCardChargeQueryRs requestID="1" statusCode="1" statusSeverity="Info" statusMessage="none"/>)");
    company.Charges()->GetAll(true);
    EXPECT_TRUE(Has(LastRequest(), "<CreditCardChargeQueryRq><IncludeLineItems>true</IncludeLineItems>"));
    Answer(R"(<CheckQueryRs requestID="1" statusCode="1" statusSeverity="Info" statusMessage="none"/>)");
    checks->GetBySingleAccount("Checking", false);
    EXPECT_FALSE(Has(LastRequest(), "PaidStatus"));
    EXPECT_FALSE(Has(LastRequest(), "IncludeLinkedTxns"));

    Answer(R"(<TxnDelRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"/>)");
    // The credit was not read before; Delete works from the id alone, and the type in the request
    // comes from the kind of the collection.
    company.Credits()->Delete("4-1");
    EXPECT_TRUE(Has(LastRequest(), "<TxnDelType>CreditCardCredit</TxnDelType><TxnID>4-1</TxnID>"));
}

TEST_F(SpendingTest, NoRequestWritesANoneDate) {
    const auto check = checks->Add({.Account = "Checking"});
    const auto charge = company.Charges()->Add("Visa");
    const auto credit = company.Credits()->Add("Visa");
    // An empty date must leave the TxnDate element out altogether. Writing it as text would put
    // the word "None" into the request.
    check->SetTxnDate({});
    charge->SetTxnDate({});
    credit->SetTxnDate({});
    // The three forms have different types, so they are handled through their common base to share
    // one loop.
    for (yxBase* form : {static_cast<yxBase*>(check.get()), static_cast<yxBase*>(charge.get()),
                         static_cast<yxBase*>(credit.get())}) {
        const std::string body = Body(*form);
        EXPECT_FALSE(Has(body, "None")) << body;
        EXPECT_FALSE(Has(body, "TxnDate")) << body;
    }
}

// --- credit-card charges and credits ------------------------------------------------------

// qbXML has card modify requests from 6.0 only, as it has check modifies.
TEST_F(SpendingTest, CardModifiesAreRefusedBelowSixAsChecksAre) {
    session.Version(5.0);
    const auto charge = company.Charges()->Add("Visa", "Hardware");
    const auto credit = company.Credits()->Add("Visa", "Hardware");
    // The modify body is refused by version alone: these cards are new and hold no TxnID yet.
    ExpectRaised([&] { Body(*charge, true); }, 0x800403EB, "Quadrel: CreditCardCharge", "ModRq not supported");
    ExpectRaised([&] { Body(*credit, true); }, 0x800403EB, "Quadrel: CreditCardCredit", "ModRq not supported");
    // 6.0 itself is allowed, and the same charge then writes its TxnID element.
    session.Version(6.0);
    EXPECT_TRUE(Has(Body(*charge, true), "<TxnID>")) << Body(*charge, true);
}

TEST_F(SpendingTest, CardBodiesDifferAsTheKindsDo) {
    session.Version(8.0);
    company.MultiCurrency(true);
    const auto charge = company.Charges()->Add("Visa", "Hardware", {}, {}, "");
    charge->SetExchangeRate(1.25);
    charge->ExpenseLines()->Add("Rent", Amount::FromWhole(4));
    std::string body = Body(*charge);
    // With no address row for requests, a charge goes from its memo straight to the rate and the
    // lines. The empty memo is still written, while the number, which was not set, is left out.
    EXPECT_TRUE(Has(body, "<Memo></Memo><ExchangeRate>1.250000</ExchangeRate><ExpenseLineAdd>")) << body;
    EXPECT_FALSE(Has(body, "RefNumber")) << body;
    EXPECT_FALSE(Has(body, "Address")) << body;

    // The rate of 1.25 is still stored on the charge, but with multicurrency off it is no longer
    // written, so the tax fields follow the memo directly.
    company.MultiCurrency(false);
    Session().Country = "CA";
    session.Version(6.0);
    charge->SetSalesTaxCode("Tax");
    body = Body(*charge);
    EXPECT_TRUE(Has(body, "<Memo></Memo><IsTaxIncluded>0</IsTaxIncluded><SalesTaxCodeRef><FullName>Tax</FullName>"
                          "</SalesTaxCodeRef><ExpenseLineAdd>")) << body;
    const auto credit = company.Credits()->Add("Visa", "Hardware");
    body = Body(*credit);
    // Same country and version as the charge above; the difference is the kind, whose requests
    // have no such element.
    EXPECT_FALSE(Has(body, "IsTaxIncluded")) << body;

    session.Version(3.0, "UK");
    Session().Country = "UK";
    credit->SetAmountIncludesVAT(true);
    charge->SetAmountIncludesVAT(true);
    // Below 6.0 both kinds hold the flag, but only the charge's request has a place for it. The
    // credit shows it in its record form, which the query response writer below produces.
    EXPECT_TRUE(Has(Body(*charge), "<AmountIncludesVAT>1</AmountIncludesVAT>"));
    EXPECT_FALSE(Has(Body(*credit), "AmountIncludesVAT"));
    xmlBldr record;
    credit->XMLQueryRs(record);
    EXPECT_TRUE(Has(record.Text(), "<AmountIncludesVAT>1</AmountIncludesVAT>")) << record.Text();
}

// No card request carries the address a card record holds: a change is
// refused, not kept until a commit that would drop it.
TEST_F(SpendingTest, ACardAddressIsReadAndNeverChanged) {
    Answer(Record("CreditCardCharge", "<TxnID>3-1</TxnID><AccountRef><FullName>Visa</FullName></AccountRef>"
                                      "<Address><Addr1>1 Main</Addr1></Address>"));
    const auto charges = company.Charges();
    ASSERT_EQ(charges->GetAll(), 1);
    const auto stored = charges->Item(1);
    const auto added = charges->Add("Visa", "Hardware");
    const auto credit = company.Credits()->Add("Visa", "Hardware");
    // New cards are included on purpose: the address is closed for the whole kind, not just once
    // QuickBooks holds the form.
    for (const auto& address : {stored->Address(), added->Address(), credit->Address()}) {
        ExpectRaised([&] { address->SetLine1("2 Side"); }, 0x800403EA, "Address", "Field cannot be modified");
        ExpectRaised([&] { address->SetCity("Elsewhere"); }, 0x800403EA, "Address");
    }
    EXPECT_EQ(stored->Address()->Line1(), "1 Main");
    // The refused change must not have marked the charge Dirty, or the next commit would try to
    // modify it.
    EXPECT_EQ(stored->ObjectState(), ywObjectStateClean);
}

TEST_F(SpendingTest, CardValidateWantsACreditCardAccountAndStartsAfresh) {
    const auto charge = company.Charges()->Add("Checking", "Hardware");
    charge->ExpenseLines()->Add("Rent", Amount::FromWhole(4));
    // The second round must find one error again and not two, so Validate has to empty the list
    // before it starts.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(charge->Validate());
        ASSERT_EQ(charge->Errors()->Count(), 1);
        EXPECT_EQ(charge->Errors()->Item(1)->Number(), 0x800407DBu);
        EXPECT_EQ(charge->Errors()->Item(1)->Field(), "CreditCardCharge");
        EXPECT_EQ(charge->Errors()->Item(1)->Description(), "Account type must be Credit Card");
    }
    // Unlike a check, a card is created with an empty or unknown account, and the fault is
    // reported by Validate. An account that cannot be resolved has no type, so it fails the credit
    // card test too.
    for (const char* account : {"", "Nowhere"}) {
        const auto credit = company.Credits()->Add(account);
        credit->ExpenseLines()->Add("Rent", Amount::FromWhole(4));
        EXPECT_FALSE(credit->Validate());
        ASSERT_EQ(credit->Errors()->Count(), 1);
        EXPECT_EQ(credit->Errors()->Item(1)->Field(), "CreditCardCredit");
    }
    const auto good = company.Charges()->Add("Visa");
    good->ExpenseLines()->Add("Rent", Amount::FromWhole(4));
    EXPECT_TRUE(good->Validate());
}

TEST_F(SpendingTest, ACardCommitLeavesUnchangedMembersOut) {
    Answer(Record("CreditCardCharge", "<TxnID>3-1</TxnID><AccountRef><FullName>Visa</FullName></AccountRef>"
                                      "<ExpenseLineRet><TxnLineID>3-2</TxnLineID><AccountRef><FullName>Rent"
                                      "</FullName></AccountRef><Amount>4.00</Amount></ExpenseLineRet>"));
    const auto charges = company.Charges();
    ASSERT_EQ(charges->GetAll(), 1);
    // No answer is queued for the commit: a stored charge without changes must cause no request at
    // all, and the commit still reports 0 errors.
    const std::size_t sent = Sent();
    EXPECT_EQ(charges->Commit(), 0);
    EXPECT_EQ(Sent(), sent);
    ExpectRaised([&] { charges->Item(1)->SetMemo("x"); }, 0x800403EA, "CreditCardCharge");
}

// --- sales-tax payment checks ------------------------------------------------------------

constexpr std::string_view kTaxCheck =
    "<TxnID>8-1</TxnID><EditSequence>1</EditSequence><TxnDate>2024-04-15</TxnDate><BankAccountRef><FullName>"
    "Checking</FullName></BankAccountRef><PayeeEntityRef><FullName>State Board</FullName></PayeeEntityRef>"
    "<Memo>Q1</Memo><Address><Addr1>1 Capitol</Addr1></Address><Amount>1234.56</Amount>"
    "<SalesTaxPaymentCheckLineRet><TxnLineID>8-2</TxnLineID><ItemSalesTaxRef><FullName>State Tax</FullName>"
    "</ItemSalesTaxRef><Amount>1000.00</Amount><DataExtRet/></SalesTaxPaymentCheckLineRet>"
    "<SalesTaxPaymentCheckLineRet><TxnLineID>8-3</TxnLineID><ItemSalesTaxRef><FullName>County Tax</FullName>"
    "</ItemSalesTaxRef><Amount>234.56</Amount></SalesTaxPaymentCheckLineRet>";

TEST_F(SpendingTest, ASalesTaxPaymentCheckIsReadAndNeverChanged) {
    const auto tax_checks = company.TaxChecks();
    EXPECT_EQ(company.TaxChecks(), tax_checks);
    Answer(Record("SalesTaxPaymentCheck", kTaxCheck));
    ASSERT_EQ(tax_checks->GetAll(), 1);
    const auto check = tax_checks->Item(1);
    EXPECT_EQ(check->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(check->Account(), "Checking");
    EXPECT_EQ(check->PayeeEntity(), "State Board");
    EXPECT_EQ(check->Address()->Line1(), "1 Capitol");
    // The amount in words is built from the record's 1234.56, with the cents as a fraction of 100.
    EXPECT_EQ(check->AmountAsString(), "One thousand Two Hundred Thirty Four and 56/100");
    const std::size_t sent = Sent();
    const auto lines = check->Lines();
    // GetAll() asked for the lines with the checks, so this access finds them loaded.
    EXPECT_EQ(Sent(), sent);
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Item(1)->SalesTaxItem(), "State Tax");
    EXPECT_EQ(lines->Item(2)->TxnLineId(), "8-3");
    // 234.56 times 10,000 units gives 2,345,600.
    EXPECT_EQ(lines->Item(2)->Amount(), Amount::FromUnits(2345600));
    EXPECT_FALSE(lines->ItemExists(3));

    ExpectRaised([&] { check->SetMemo("x"); }, 0x800403EA, "SalesTaxPaymentCheck", "Field cannot be modified");
    // One entry for each remaining setter. The values differ from the stored ones in most cases,
    // so a setter that stores before it refuses would be seen in the reads that follow.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { check->SetTxnDate(OleDate::FromParts(2024, 1, 1)); }, [&] { check->SetRefNumber("9"); },
             [&] { check->SetAmount(Amount{}); }, [&] { check->SetIsToBePrinted(true); },
             [&] { check->SetAccount("Checking"); }, [&] { check->SetPayeeEntity("Other Board"); }}) {
        ExpectRaised(change, 0x800403EA, "SalesTaxPaymentCheck", "Field cannot be modified");
    }
    EXPECT_EQ(check->Memo(), "Q1");
    EXPECT_EQ(check->TxnDate(), OleDate::FromParts(2024, 4, 15));
    EXPECT_EQ(check->RefNumber(), "");
    EXPECT_EQ(check->Amount(), Amount::FromUnits(12345600));
    EXPECT_FALSE(check->IsToBePrinted());
    EXPECT_EQ(check->PayeeEntity(), "State Board");
    EXPECT_EQ(check->ObjectState(), ywObjectStateClean);
    ExpectRaised([&] { lines->Remove(1); }, 0x800403EA, "SalesTaxCheckLines");
    ExpectRaised([&] { check->Address()->SetLine1("2 Capitol"); }, 0x800403EA, "Address");
    EXPECT_EQ(check->Address()->Line1(), "1 Capitol");
    EXPECT_EQ(lines->Count(), 2);
    // The two bodies fail differently: the add body is simply empty, while the modify body raises.
    EXPECT_EQ(Body(*check), "");
    ExpectRaised([&] { Body(*check, true); }, 0x800403EB, "Quadrel: SalesTaxPaymentCheck", "ModRq not supported");
    // False without an entry in the list: the kind cannot be saved whatever it holds, so no single
    // field is to blame.
    EXPECT_FALSE(check->Validate());
    EXPECT_EQ(check->Errors()->Count(), 0);

    // A line asked to write itself refuses; the first line ends the call,
    // keyed by its position, and nothing is written.
    xmlBldr builder;
    // Each line gets its position as key just before it is written. The first refuses, so the
    // second is not reached and keeps an empty key.
    ExpectRaised([&] { lines->WriteLines(builder, false); }, 0x800403EB, "Quadrel: SalesTaxPaymentCheckLine",
                 "Insert not supported");
    EXPECT_EQ(lines->Item(1)->Key(), "1");
    EXPECT_EQ(lines->Item(2)->Key(), "");
    EXPECT_EQ(builder.Text(), "");
}

TEST_F(SpendingTest, ASalesTaxPaymentCheckKeepsAndSavesTheApplicationsFields) {
    session.ErrorMode(false);  // the refused save is answered, not raised
    Session().DataExtOwnerID = "{app}";
    const auto tax_checks = company.TaxChecks();
    // Owner id 0 marks public custom fields, which do not belong to the application, so the
    // record's one value must not appear among its fields.
    Answer(Record("SalesTaxPaymentCheck", std::string(kTaxCheck) +
                                              "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Public</DataExtName>"
                                              "<DataExtType>STR255TYPE</DataExtType><DataExtValue>p</DataExtValue>"
                                              "</DataExtRet>"));
    ASSERT_EQ(tax_checks->GetAll(), 1);
    const auto check = tax_checks->Item(1);
    const auto fields = check->ApplicationFields();
    EXPECT_EQ(fields->OwnerType(), 51);
    EXPECT_EQ(fields->OwnerId(), "{app}");
    // Public values have nowhere to go on this kind.
    EXPECT_EQ(fields->Count(), 0);

    // The application's values of a record land in ApplicationFields.
    const auto code = fields->Add("Code");
    code->SetDataType(qbDataExtTypeSTR255TYPE);
    platform::XmlDocument record;
    ASSERT_TRUE(record.LoadXml("<SalesTaxPaymentCheckRet>" + std::string(kTaxCheck) +
                               "<DataExtRet><OwnerID>{app}</OwnerID><DataExtName>Code</DataExtName>"
                               "<DataExtType>STR255TYPE</DataExtType><DataExtValue>7</DataExtValue></DataExtRet>"
                               "</SalesTaxPaymentCheckRet>"));
    check->FromDom(record.RootElement());
    EXPECT_EQ(std::get<std::string>(check->ApplicationFields()->Item("Code")->Value()), "7");
    // A value that came from QuickBooks is not a change. If it left the field Dirty, the next save
    // would send it back for nothing.
    EXPECT_EQ(code->ObjectState(), ywObjectStateClean);

    // A changed value is saved under the check's TxnID.
    code->SetValue(std::string("8"));
    Answer(R"(<DataExtModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<DataExtRet><OwnerID>{app}</OwnerID><DataExtName>Code</DataExtName><DataExtType>STR255TYPE"
           "</DataExtType><DataExtValue>8</DataExtValue></DataExtRet></DataExtModRs>");
    // False is the good result here: the return value tells whether errors were recorded, not
    // whether the save worked.
    EXPECT_FALSE(check->SaveDataExtensions(check->TxnId()));
    EXPECT_TRUE(Has(LastRequest(), "<TxnID>8-1</TxnID>")) << LastRequest();
    EXPECT_TRUE(Has(LastRequest(), "<DataExtValue>8</DataExtValue>")) << LastRequest();
    code->SetValue(std::string("9"));
    Answer(R"(<DataExtModRs requestID="1" statusCode="3120" statusSeverity="Error" statusMessage="no such field"/>)");
    // The same call with an error status in the answer. With error mode off it returns true
    // instead of raising.
    EXPECT_TRUE(check->SaveDataExtensions(check->TxnId()));
}

TEST_F(SpendingTest, SalesTaxPaymentChecksOnlyRead) {
    const auto tax_checks = company.TaxChecks();
    Answer("<SalesTaxPaymentCheckQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
           "statusMessage=\"OK\"><SalesTaxPaymentCheckRet><TxnID>8-1</TxnID></SalesTaxPaymentCheckRet>"
           "<SalesTaxPaymentCheckRet><TxnID>8-4</TxnID></SalesTaxPaymentCheckRet><SalesTaxPaymentCheckRet>"
           "<TxnID>8-5</TxnID></SalesTaxPaymentCheckRet></SalesTaxPaymentCheckQueryRs>");
    tax_checks->GetAll(false);
    // Without lines and without owner ids nothing is left to ask, so the query element is empty.
    EXPECT_TRUE(Has(LastRequest(), "<SalesTaxPaymentCheckQueryRq></SalesTaxPaymentCheckQueryRq>")) << LastRequest();
    ASSERT_EQ(tax_checks->Count(), 3);
    // Planted on one member to see whether validating the collection disturbs it.
    tax_checks->Item(1)->Errors()->Add(ErrorId::BadAccount, "kept");
    EXPECT_FALSE(tax_checks->Validate());
    // One entry for each of the three checks goes to the collection's own list. The first check's
    // list still holds just the planted error afterwards.
    ASSERT_EQ(tax_checks->Errors()->Count(), 3);
    EXPECT_EQ(tax_checks->Errors()->Item(3)->Number(), 0x800403F3u);
    EXPECT_EQ(tax_checks->Item(1)->Errors()->Count(), 1);

    // Read without lines: the first read of the lines is one query.
    Answer(Record("SalesTaxPaymentCheck", kTaxCheck));
    const std::size_t sent = Sent();
    // Loads one check by its TxnID and asks for lines, so the other two members stay without
    // theirs.
    EXPECT_EQ(tax_checks->Item(1)->Lines()->Count(), 2);
    EXPECT_EQ(Sent(), sent + 1);
    EXPECT_TRUE(Has(LastRequest(), "<TxnID>8-1</TxnID><IncludeLineItems>true</IncludeLineItems>"));
}

TEST_F(SpendingTest, SalesTaxPaymentCheckQueriesRefuseAPaidStatusWriteNoLinksAndEndWithTheOwnerTags) {
    const auto tax_checks = company.TaxChecks();
    try {
        // The refusal happens while the filter is being prepared, before a request exists.
        tax_checks->GetByEntity(std::vector<std::string>{"State Board"}, false, true, 0, qbPaidStatusNotPaidOnly);
        ADD_FAILURE() << "a paid status was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
        EXPECT_EQ(e.Source(), "SalesTaxPaymentCheck");
    }
    EXPECT_EQ(Sent(), 0u);
    // No application owner id is set in this test, so the queries ask for the public fields of
    // owner 0 alone.
    tax_checks->SetIncludeDataExtensions(true);
    const std::vector<std::string> names = {"State Board"};
    // Both pieces come at the end of a query when present, lines first and owner tags last, so the
    // cases append them in that order.
    const std::string lines = "<IncludeLineItems>true</IncludeLineItems>";
    const std::string tags = "<OwnerID>0</OwnerID>";
    // Each entry pairs a query with the exact children it should write. A limit comes before the
    // filter, and an open end of a date span writes no element, so a span from 2024-04-01 has
    // FromTxnDate alone.
    const struct {
        std::function<void()> query;
        std::string children;
    } cases[] = {
        {[&] { tax_checks->GetByDateMacro(1, true, 3); },
         "<MaxReturned>3</MaxReturned><TxnDateRangeFilter><DateMacro>ThisWeekToDate</DateMacro></TxnDateRangeFilter>" + lines +
             tags},
        {[&] { tax_checks->GetByDateSpan(OleDate::FromParts(2024, 4, 1), {}, false, false); },
         "<TxnDateRangeFilter><FromTxnDate>2024-04-01</FromTxnDate></TxnDateRangeFilter>" + tags},
        {[&] { tax_checks->GetByEntity(names, false, true); },
         "<EntityFilter><FullName>State Board</FullName></EntityFilter>" + lines + tags},
        {[&] { tax_checks->GetByRefNumber("1", "9", false); },
         "<RefNumberRangeFilter><FromRefNumber>1</FromRefNumber><ToRefNumber>9</ToRefNumber></RefNumberRangeFilter>" +
             tags},
        {[&] { tax_checks->GetByRefNumberMatch("Q", 2, false); },
         "<RefNumberFilter><MatchCriterion>Contains</MatchCriterion><RefNumber>Q</RefNumber></RefNumberFilter>" +
             tags},
        {[&] { tax_checks->GetAll(false); }, tags},
        {[&] { tax_checks->GetByTxnID("8-7"); }, "<TxnID>8-7</TxnID>" + lines + tags},
        {[&] { tax_checks->GetBySingleAccount("Checking", true, false); },
         "<AccountFilter><FullNameWithChildren>Checking</FullNameWithChildren></AccountFilter>" + tags},
    };
    for (const auto& c : cases) {
        // Every query consumes one answer, so a fresh one is queued on each pass. It reports that
        // nothing was found, which keeps the collection empty and leaves the request as the thing
        // to look at.
        Answer(R"(<SalesTaxPaymentCheckQueryRs requestID="1" statusCode="1" statusSeverity="Info" )"
               R"(statusMessage="none"/>)");
        c.query();
        // Start and end tags enclose the expected children, so an element too many or in another
        // order fails the comparison.
        EXPECT_TRUE(Has(LastRequest(), "<SalesTaxPaymentCheckQueryRq>" + c.children + "</SalesTaxPaymentCheckQueryRq>"))
            << LastRequest();
    }
}

}  // namespace
}  // namespace quadrel
