// The ledger's transactions against a recording processor and the test
// company's lists: the journal queries, Validate's rules of an entry, the
// order of its lines, the thread's temporary ids shared by entries and
// deposits, the commit of stored entries, the bodies a deposit writes, and
// the funds waiting for deposit completed from their sources, and the
// lines and commit of inventory adjustments, and assembly builds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/items/ItemAssembly.h"
#include "library/items/ItemPayment.h"
#include "library/ledger/AssemblyBuilds.h"
#include "library/ledger/Deposits.h"
#include "library/ledger/InventoryAdjustments.h"
#include "library/ledger/JournalEntries.h"
#include "library/ledger/UndepositedFunds.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {
namespace {

using platform::testing::RecordingProcessor;

// Gives the number of the Error the action raises, or 0 when it returns, so an expected 0 means
// that nothing was raised. An exception of another type passes through and fails the test.
std::uint32_t RaisedNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

template <class C>
constexpr CompanyCollectionRow LedgerRow(std::string_view getter) {
    return detail::CollectionRow<C>(getter, CollectionMade::Owned, true, {}, false, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

// The names here are the ones LedgerTest passes to CollectionNamed. A class changed in a row must
// be changed in the cast there too, because static_pointer_cast checks nothing at run time. The
// first row is taken over from the shared fake company.
const CompanyCollectionRow kLedgerRows[] = {
    testing::kFakeCompanyRows[0],
    LedgerRow<JournalEntries>("JournalEntries"),
    LedgerRow<Deposits>("Deposits"),
    LedgerRow<InventoryAdjustments>("InventoryAdjustments"),
    LedgerRow<AssemblyBuilds>("AssemblyBuilds"),
};

class LedgerTest : public testing::AnsweredSessionTest {
protected:
    LedgerTest() : AnsweredSessionTest("Quadrel ledger tests") {
        lists.accounts->Put(std::make_shared<testing::FakeListObject>("Checking", 0, 0));
        lists.accounts->Put(std::make_shared<testing::FakeListObject>("Sales", 0, 0));
        lists.accounts->Put(std::make_shared<testing::FakeListObject>("Rent", 0, 0));
    }

    // Members are set up in the order they are declared, and the four pointers below are fetched
    // from lists.company, so `lists` has to stay above them.
    testing::FakeCompanyLists lists{kLedgerRows};
    std::shared_ptr<JournalEntries> entries =
        std::static_pointer_cast<JournalEntries>(lists.company->CollectionNamed("JournalEntries"));
    std::shared_ptr<Deposits> deposits =
        std::static_pointer_cast<Deposits>(lists.company->CollectionNamed("Deposits"));
    std::shared_ptr<InventoryAdjustments> adjustments =
        std::static_pointer_cast<InventoryAdjustments>(lists.company->CollectionNamed("InventoryAdjustments"));
    std::shared_ptr<AssemblyBuilds> builds =
        std::static_pointer_cast<AssemblyBuilds>(lists.company->CollectionNamed("AssemblyBuilds"));
};

std::string Insert(yxBase& object) {
    xmlBldr builder;
    object.XMLInsert(builder);
    return builder.Text();
}

// --- journal entries ----------------------------------------------------------------------

TEST_F(LedgerTest, JournalQueriesWriteTheRangeFiltersAndLineItems) {
    entries->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 1, 31));
    EXPECT_EQ(LastBody(), "<JournalEntryQueryRq><TxnDateRangeFilter><FromTxnDate>2024-01-01</FromTxnDate><ToTxnDate>"
                          "2024-01-31</ToTxnDate></TxnDateRangeFilter><IncludeLineItems>true</IncludeLineItems>"
                          "</JournalEntryQueryRq>");
    // Two empty numbers still give a range filter with both ends present and empty; the query is
    // not widened to one with no filter.
    entries->GetByRefNumber("", "");
    EXPECT_TRUE(Has(LastBody(), "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber>"))
        << LastBody();
}

TEST_F(LedgerTest, ValidateWantsBalancedLinesAndKeepsOrDropsBlanksAsEntered) {
    struct Case {
        std::vector<std::pair<const char*, double>> lines;  // account, +debit / -credit, "" blank
        bool valid;
        long kept;
    };
    // The first case is out by a cent and fails. In the second, the two blank lines at the end are
    // dropped, so four lines become two; in the third, the blank line at the top stays and all
    // three are kept. With nothing but blanks, none is dropped and the entry is invalid.
    const Case cases[] = {
        {{{"Checking", 100.00}, {"Sales", -99.99}}, false, 2},
        {{{"Checking", 100}, {"Sales", -100}, {"", 0}, {"", 0}}, true, 2},
        {{{"", 0}, {"Checking", 100}, {"Sales", -100}}, true, 3},
        {{{"", 0}, {"", 0}}, false, 2},
    };
    for (const Case& c : cases) {
        // The entries stay in the shared collection, so positions 1 to 4 are the four cases in
        // order; the checks after the loop reach the first and the last that way.
        const auto entry = entries->Add();
        for (const auto& [account, value] : c.lines) {
            // The sign only chooses the side: -99.99 becomes a credit of 99.99. A blank's 0 is not
            // above zero, so blanks go in on the credit side.
            entry->Lines()->Add(account, Amount::FromDouble(value < 0 ? -value : value), value > 0);
        }
        EXPECT_EQ(entry->Validate(), c.valid);
        EXPECT_EQ(entry->Lines()->Count(), c.kept);
    }
    const auto unbalanced = entries->Item(1);
    ASSERT_EQ(unbalanced->Errors()->Count(), 1);
    EXPECT_EQ(unbalanced->Errors()->Item(1)->Number(), 0x80040709u);
    EXPECT_EQ(unbalanced->Errors()->Item(1)->Field(), "TotalBalance");
    EXPECT_EQ(unbalanced->RemainingAmount(), Amount::FromDouble(0.01));
    const auto blanks = entries->Item(4);
    ASSERT_EQ(blanks->Errors()->Count(), 1);
    EXPECT_EQ(blanks->Errors()->Item(1)->Number(), 0x800407E6u);
    EXPECT_EQ(blanks->Errors()->Item(1)->Field(), "JournalEntryLines");

    // Twelve characters, one more than allowed. The two lines balance, so the refusal comes from
    // the number and not from the amounts.
    const auto numbered = entries->Add({}, "123456789012");
    numbered->Lines()->Add("Checking", Amount::FromWhole(1), true);
    numbered->Lines()->Add("Sales", Amount::FromWhole(1), false);
    EXPECT_FALSE(numbered->Validate());
    EXPECT_EQ(numbered->Errors()->Item(1)->Number(), 0x80040708u);
    EXPECT_EQ(numbered->Errors()->Item(1)->Description(), "EntryNumber cannot exceed 11 characters");
}

// The adjusting flag travels from qbXML 3.0 (an add carries it when set),
// after the entry number; the header memo never does.
TEST_F(LedgerTest, LinesAreSentAsEnteredWithTheAdjustingFlagAndWithoutMemo) {
    const auto entry = entries->Add({}, "7", "kept, not sent");
    // An unset flag is not written as false; the element is left out.
    EXPECT_FALSE(Has(Insert(*entry), "IsAdjustment"));
    entry->SetIsAdjustment(true);
    // Debit, credit, debit: 5 + 3 against 8. The mixed order shows that lines are written as
    // entered and not gathered by side.
    entry->Lines()->Add("Checking", Amount::FromWhole(5), true, {}, {}, "A");
    entry->Lines()->Add("Sales", Amount::FromWhole(8), false, {}, {}, "B");
    entry->Lines()->Add("Rent", Amount::FromWhole(3), true, {}, {}, "C");
    const std::string body = Insert(*entry);
    EXPECT_LT(body.find("<Memo>A</Memo>"), body.find("<Memo>B</Memo>"));
    EXPECT_LT(body.find("<Memo>B</Memo>"), body.find("<Memo>C</Memo>"));
    EXPECT_FALSE(Has(body, "kept, not sent"));
    EXPECT_TRUE(Has(body, "<RefNumber>7</RefNumber><IsAdjustment>1</IsAdjustment><JournalDebitLine>")) << body;
    EXPECT_FALSE(Has(body, "ExchangeRate"));  // US 7.0

    // Below qbXML 3.0 no request has a place for the flag.
    session.Version(3.0);
    // 3.0 is the lowest version shown to take the flag, and 0 here means that the setter returned;
    // at 2.0 the same call raises.
    EXPECT_EQ(RaisedNumber([&] { entries->Add()->SetIsAdjustment(true); }), 0u);
    session.Version(2.0);
    EXPECT_EQ(RaisedNumber([&] { entries->Add()->SetIsAdjustment(true); }), 0x800403EDu);
}

TEST_F(LedgerTest, FromQbxml8WithMultiCurrencyAnEntryWithoutCurrencySendsItsRateAlone) {
    platform::XmlDocument preferences;
    ASSERT_TRUE(preferences.LoadXml("<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true"
                                    "</IsMultiCurrencyOn></MultiCurrencyPreferences></PreferencesRet>"));
    // The preferences are filled from this record, not from a query, and the currency gate reads
    // the multicurrency setting from them at its next call.
    SessionAccess::ParsePreferences(*lists.company->Preferences(), preferences.RootElement());
    session.Version(8.0);
    const auto entry = entries->Add();
    entry->SetExchangeRate(1.25);
    entry->Lines()->Add("Checking", Amount::FromWhole(1), true);
    const std::string body = Insert(*entry);
    EXPECT_TRUE(Has(body, "<ExchangeRate>1.250000</ExchangeRate>")) << body;
    // No currency was set, so no reference to one is written, though the rate goes out with six
    // decimals.
    EXPECT_FALSE(Has(body, "Currency")) << body;
}

TEST_F(LedgerTest, EntriesAndDepositsShareTheThreadsTemporaryIds) {
    const auto first = entries->Add();
    const auto deposit = deposits->Add();
    const auto third = entries->Add();
    // "JournalEntry" is twelve characters long, so the rest of the key is the number. It is taken
    // as the base and not assumed to be 1, because other objects made on the thread may have
    // advanced the counter. The deposit in between takes base + 1, which leaves base + 2 to the
    // next entry.
    const long base = std::stol(first->CollectionKey().substr(12));
    EXPECT_EQ(first->CollectionKey(), "JournalEntry" + std::to_string(base));
    EXPECT_EQ(deposit->CollectionKey(), "Deposit" + std::to_string(base + 1));
    EXPECT_EQ(third->CollectionKey(), "JournalEntry" + std::to_string(base + 2));
}

// A collection of the client's own refuses Add and Commit with 0x800403FD.
// Journal entries refuse an Add before clearing Errors and a Commit after;
// deposits the other way round.
TEST_F(LedgerTest, ARefusedAddOrCommitOfAnOwnCollectionClearsErrorsAsItsKindDoes) {
    JournalEntries own_entries;
    Deposits own_deposits;
    // `collection` is a reference, since the Add and the Commit case of a kind act on one and the
    // same collection. `errors_left` tells the order inside the refusal: starting from one error,
    // 1 means that it was raised before Errors was cleared and 0 means after.
    struct Case {
        std::string name;
        TxnCollectionBase& collection;
        std::function<void()> call;
        long errors_left;
    };
    const Case cases[] = {
        {"JournalEntries.Add", own_entries, [&] { own_entries.Add(); }, 1},
        {"JournalEntries.Commit", own_entries, [&] { own_entries.Commit(); }, 0},
        {"Deposits.Add", own_deposits, [&] { own_deposits.Add(); }, 0},
        {"Deposits.Commit", own_deposits, [&] { own_deposits.Commit(); }, 1},
    };
    for (const Case& c : cases) {
        c.collection.Errors()->Clear();
        c.collection.GetByEntity({}, false);  // an empty list: one entry, nothing sent
        ASSERT_EQ(c.collection.Errors()->Count(), 1) << c.name;
        EXPECT_EQ(RaisedNumber(c.call), 0x800403FDu) << c.name;
        EXPECT_EQ(c.collection.Errors()->Count(), c.errors_left) << c.name;
    }
}

TEST_F(LedgerTest, CommitAllSendsTheChangedEntriesAloneAndFilesQuickBooksText) {
    std::string records;
    for (const char* id : {"1-1", "2-2", "3-3"}) {
        // The three records differ in TxnID alone. Both kinds of line are present, 5.00 against
        // 5.00, so each entry balances.
        records += std::string("<JournalEntryRet><TxnID>") + id + "</TxnID><EditSequence>1</EditSequence>"
                   "<JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Checking</FullName></AccountRef>"
                   "<Amount>5.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L2</TxnLineID><AccountRef>"
                   "<FullName>Sales</FullName></AccountRef><Amount>5.00</Amount></JournalCreditLine>"
                   "</JournalEntryRet>";
    }
    // Answers are handed out in the order requests are sent, so one must be queued before the call
    // that needs it.
    answers.push_back(testing::QbxmlResponse("<JournalEntryQueryRs requestID=\"1\" statusCode=\"0\" "
                                             "statusSeverity=\"Info\" statusMessage=\"OK\">" + records +
                                             "</JournalEntryQueryRs>"));
    ASSERT_EQ(entries->GetAll(), 3);
    const std::size_t before = Sent();
    EXPECT_EQ(entries->CommitAll(), 0);
    EXPECT_EQ(Sent(), before) << "unchanged entries are not sent";

    entries->Item(2)->SetRefNumber("JE-2");
    // A change in a line marks the whole entry dirty, so it is sent like the one whose header
    // changed.
    entries->Item(3)->Lines()->Item(1)->SetMemo("moved");
    EXPECT_EQ(entries->Item(3)->ObjectState(), ywObjectStateDirty);
    answers.push_back(testing::QbxmlResponse(
        "<JournalEntryModRs requestID=\"2\" statusCode=\"3200\" statusSeverity=\"Error\" "
        "statusMessage=\"QuickBooks error message: T\"/>"));
    entries->CommitAll();
    ASSERT_EQ(Sent(), before + 1);
    const std::string sent = LastBody();
    std::vector<std::string> mods;
    // This collects the opening tag of each modify request, up to but without its closing bracket;
    // the search goes on one character after the last hit so that it moves forward.
    for (auto at = sent.find("<JournalEntryModRq"); at != std::string::npos; at = sent.find("<JournalEntryModRq", at + 1)) {
        mods.push_back(sent.substr(at, sent.find('>', at) - at));
    }
    // The request ids are the entries' positions in the collection, 2 and 3, and not a count of
    // what is sent; the unchanged first entry leaves a gap.
    EXPECT_EQ(mods, (std::vector<std::string>{"<JournalEntryModRq requestID = \"2\"",
                                               "<JournalEntryModRq requestID = \"3\""}))
        << sent;
    EXPECT_FALSE(Has(sent, "<TxnID>1-1</TxnID>")) << sent;
    const auto second = entries->Item(2);
    ASSERT_GE(second->Errors()->Count(), 1);
    EXPECT_EQ(second->Errors()->Item(1)->Number(), 0x800403E9u);
    // The leading words of the status message turn into the field "QuickBooks: ", and only what
    // follows them, "T", is the description.
    EXPECT_EQ(second->Errors()->Item(1)->Field(), "QuickBooks: ");
    EXPECT_EQ(second->Errors()->Item(1)->Description(), "T");
}

// --- deposits -------------------------------------------------------------------------------

TEST_F(LedgerTest, APaymentLineNamesItsPaymentAloneAndAFreeLineItsValues) {
    const auto deposit = deposits->Add({.DepositToAccount = "Checking", .Memo = "m"});
    // With a payment's id on the line, its account and amount are not written, though both were
    // given.
    deposit->DepositLines()->Add({.TxnId = "T1", .Account = "Sales", .Amount = Amount::FromWhole(4)});
    // A line without a payment writes its account and also empty memo and check number elements,
    // while the amount that was not given is left out.
    deposit->DepositLines()->Add({.Account = "Sales"});
    const std::string body = Insert(*deposit);
    EXPECT_TRUE(Has(body, "<DepositLineAdd><PaymentTxnID>T1</PaymentTxnID></DepositLineAdd>")) << body;
    EXPECT_TRUE(Has(body, "<DepositLineAdd><AccountRef><FullName>Sales</FullName></AccountRef><Memo></Memo>"
                          "<CheckNumber></CheckNumber></DepositLineAdd>"))
        << body;
    // qbXML fixes the sequence of elements in a request, so the order is checked: date, account,
    // memo, cash back, lines. The date is there though none was given.
    EXPECT_LT(body.find("<TxnDate>"), body.find("<DepositToAccountRef>"));
    EXPECT_LT(body.find("<DepositToAccountRef>"), body.find("<Memo>m</Memo>"));
    EXPECT_FALSE(Has(body, "CashBackInfoAdd"));
    deposit->SetCashBackTotal(Amount::FromWhole(1));
    const std::string with_cash_back = Insert(*deposit);
    EXPECT_LT(with_cash_back.find("<Memo>m</Memo>"), with_cash_back.find("<CashBackInfoAdd>"));
    EXPECT_LT(with_cash_back.find("<CashBackInfoAdd>"), with_cash_back.find("<DepositLineAdd>"));

    xmlBldr builder;
    // A deposit has no modify request here, so asking for one raises, as it does for a build
    // further down.
    EXPECT_EQ(RaisedNumber([&] { deposit->XMLModify(builder); }), 0x800403EBu);
}

TEST_F(LedgerTest, ALineAmountReadsAsMoneyAndTheTotalFollows) {
    const auto deposit = deposits->Add({.DepositToAccount = "Checking"});
    const auto line = deposit->DepositLines()->Add({.Account = "Sales"});
    line->SetAmountAsString("12.5");
    EXPECT_EQ(line->AmountAsString(), "12.50");
    // The total is worked out from the lines, so it follows the setter without a commit and falls
    // to zero once the lines are cleared.
    EXPECT_EQ(deposit->Total(), Amount::FromDouble(12.5));
    EXPECT_EQ(RaisedNumber([&] { line->SetAmountAsString("abc"); }), 0x80040404u);
    deposit->DepositLines()->Clear();
    EXPECT_TRUE(deposit->Total().IsZero());
}

TEST_F(LedgerTest, DepositValidateKeepsAPaymentLine) {
    const auto deposit = deposits->Add({.DepositToAccount = "Checking"});
    // A line with only a payment id has no account and no amount, yet it must not count as blank
    // and be dropped.
    deposit->DepositLines()->Add({.TxnId = "T1"});
    EXPECT_TRUE(deposit->Validate());
    EXPECT_EQ(deposit->DepositLines()->Count(), 1);
}

// --- funds waiting for deposit -----------------------------------------------------------

std::string Status0(std::string_view response, const std::string& records) {
    // `response` names both the opening and the closing element, so InvoiceQueryRs wraps `records`
    // in one InvoiceQueryRs element with status 0.
    return testing::QbxmlResponse("<" + std::string(response) +
                                  " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
                                  records + "</" + std::string(response) + ">");
}

std::string Fund(std::string_view id, std::string_view line, std::string_view type, std::string_view ref) {
    std::string fund = "<ReceivePaymentToDepositRet><TxnID>" + std::string(id) + "</TxnID>";
    // An empty `line` leaves TxnLineID out altogether, as for a payment waiting as a whole; an
    // invoice's fund names its line.
    if (!line.empty()) fund += "<TxnLineID>" + std::string(line) + "</TxnLineID>";
    return fund + "<TxnType>" + std::string(type) + "</TxnType><CustomerRef><FullName>Abe</FullName></CustomerRef>" +
           "<TxnDate>2024-01-30</TxnDate><RefNumber>" + std::string(ref) + "</RefNumber><Amount>10.00</Amount>" +
           "</ReceivePaymentToDepositRet>";
}

std::string InvoiceLine(std::string_view id, std::string_view item) {
    return "<InvoiceLineRet><TxnLineID>" + std::string(id) + "</TxnLineID><ItemRef><FullName>" + std::string(item) +
           "</FullName></ItemRef><Amount>-10.00</Amount></InvoiceLineRet>";
}

class FundsTest : public LedgerTest {
protected:
    FundsTest() {
        // The payment item carries the method Visa, and Widget is a plain list object without one.
        // An invoice line has no method in these answers, so the item it names decides what its
        // fund shows.
        auto item = std::make_shared<ItemPayment>();
        platform::XmlDocument record;
        // A constructor cannot use the ASSERT macros, since they return from the function; EXPECT
        // records the failure and goes on.
        EXPECT_TRUE(record.LoadXml("<ItemPaymentRet><ListID>IP</ListID><Name>Deposit Payment</Name><PaymentMethodRef>"
                                   "<FullName>Visa</FullName></PaymentMethodRef></ItemPaymentRet>"));
        item->FromDom(record.RootElement());
        lists.items->Put(item);
        lists.items->Put(std::make_shared<testing::FakeListObject>("Widget", 0, 0));
    }
    // The message sets sent from the `from`th request on, without envelopes.
    std::vector<std::string> BodiesFrom(std::size_t from) const {
        // The text between the opening tag and the last closing tag is the body. `open` has to
        // match the envelope to the letter, blanks around the equals sign included, or the cut
        // falls in the wrong place.
        std::vector<std::string> bodies;
        const std::string open = "<QBXMLMsgsRq onError = \"continueOnError\">";
        for (std::size_t i = from; i < processor->Requests().size(); ++i) {
            const std::string& r = processor->Requests()[i];
            const auto at = r.find(open) + open.size();
            bodies.push_back(r.substr(at, r.rfind("</QBXMLMsgsRq>") - at));
        }
        return bodies;
    }
    UndepositedFunds funds;
};

TEST_F(FundsTest, GetAllWithSourcesAsksEachKindOnceAndFillsNumbersAndMethods) {
    const std::size_t before = processor->Requests().size();
    // The answers stand in the order of the requests: the list first, then one query for each kind
    // of source. The five funds need only four requests, because the invoice's two lines share one
    // id and the credit memo causes no query.
    answers = {
        Status0("ReceivePaymentToDepositQueryRs", Fund("P1", "", "ReceivePayment", "") + Fund("S1", "", "SalesReceipt", "") +
                                                      Fund("I1", "L2", "Invoice", "") + Fund("I1", "L3", "Invoice", "") +
                                                      Fund("C1", "", "CreditMemo", "CM")),
        Status0("ReceivePaymentQueryRs",
                "<ReceivePaymentRet><TxnID>P1</TxnID><RefNumber>PMT-1</RefNumber><PaymentMethodRef><FullName>Check"
                "</FullName></PaymentMethodRef></ReceivePaymentRet>"),
        Status0("SalesReceiptQueryRs",
                "<SalesReceiptRet><TxnID>S1</TxnID><RefNumber>SR-1</RefNumber><PaymentMethodRef><FullName>Cash"
                "</FullName></PaymentMethodRef></SalesReceiptRet>"),
        Status0("InvoiceQueryRs", "<InvoiceRet><TxnID>I1</TxnID><RefNumber>INV-1</RefNumber>" +
                                      InvoiceLine("L1", "Widget") + InvoiceLine("L2", "Deposit Payment") +
                                      InvoiceLine("L3", "Widget") + "</InvoiceRet>"),
    };
    EXPECT_EQ(funds.GetAll(true), 5);
    const std::vector<std::string> sent = BodiesFrom(before);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "<ReceivePaymentToDepositQueryRq></ReceivePaymentToDepositQueryRq>");
    EXPECT_EQ(sent[1], "<ReceivePaymentQueryRq><TxnID>P1</TxnID></ReceivePaymentQueryRq>");
    EXPECT_EQ(sent[2], "<SalesReceiptQueryRq><TxnID>S1</TxnID></SalesReceiptQueryRq>");
    EXPECT_TRUE(Has(sent[3], "<InvoiceQueryRq><TxnID>I1</TxnID><IncludeLineItems>true</IncludeLineItems>")) << sent[3];

    struct Expect {
        long position;
        const char* ref_number;
        const char* payment_method;
    };
    // Funds 1 to 3 get their number and method through their source. Fund 4 is the line for
    // Widget, which gives no method, so only the number is filled in. Fund 5, the credit memo,
    // keeps the number that came with it.
    for (const Expect& e : {Expect{1, "PMT-1", "Check"}, Expect{2, "SR-1", "Cash"}, Expect{3, "INV-1", "Visa"},
                            Expect{4, "INV-1", ""}, Expect{5, "CM", ""}}) {
        EXPECT_EQ(funds.Item(e.position)->RefNumber(), e.ref_number) << e.position;
        EXPECT_EQ(funds.Item(e.position)->PaymentMethod(), e.payment_method) << e.position;
    }
    // Both payment lines of the invoice are kept; its id finds the first.
    EXPECT_EQ(funds.Item("I1")->TxnLineId(), "L2");
    EXPECT_EQ(funds.Item(4)->TxnLineId(), "L3");
    EXPECT_EQ(funds.Item(3)->TxnType(), 13);
    EXPECT_EQ(funds.Item(1)->Customer(), "Abe");
    EXPECT_EQ(funds.Item(1)->GetAmount(), Amount::FromWhole(10));
    EXPECT_EQ(funds.Errors()->Count(), 0);
}

TEST_F(FundsTest, AFundOfAnUnknownSourceStopsTheFillBeforeAnyChange) {
    const std::size_t before = processor->Requests().size();
    // P1 comes first and could be completed, yet it keeps "old" and no payment query goes out: the
    // unknown kind of D1 is noticed before the first source is asked for.
    answers = {Status0("ReceivePaymentToDepositQueryRs",
                       Fund("P1", "", "ReceivePayment", "old") + Fund("D1", "", "Deposit", "d"))};
    EXPECT_EQ(RaisedNumber([&] { funds.GetAll(true); }), 0x800403F1u);
    EXPECT_EQ(BodiesFrom(before).size(), 1u);
    EXPECT_EQ(funds.Item("P1")->RefNumber(), "old");
    EXPECT_EQ(funds.Item("P1")->PaymentMethod(), "");
}

TEST_F(FundsTest, RefusedQueriesAreRecordedInTheFundsErrors) {
    answers = {testing::QbxmlResponse("<ReceivePaymentToDepositQueryRs requestID=\"1\" statusCode=\"3250\" "
                                      "statusSeverity=\"Error\" statusMessage=\"Not now\"/>")};
    EXPECT_EQ(funds.GetAll(true), 0);
    ASSERT_EQ(funds.Errors()->Count(), 1);
    EXPECT_EQ(funds.Errors()->Item(1)->Description(), "Not now");

    answers = {Status0("ReceivePaymentToDepositQueryRs", Fund("P1", "", "ReceivePayment", "old")),
               testing::QbxmlResponse("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"3250\" "
                                      "statusSeverity=\"Error\" statusMessage=\"No payments\"/>")};
    // The list arrives and only the payment query is refused, so the fund is kept with its own
    // number. A count of one error shows that the refusal of the first call was cleared.
    EXPECT_EQ(funds.GetAll(true), 1);
    ASSERT_EQ(funds.Errors()->Count(), 1);
    EXPECT_EQ(funds.Errors()->Item(1)->Description(), "No payments");
    EXPECT_EQ(funds.Item(1)->RefNumber(), "old");
}

// --- inventory adjustments ---------------------------------------------------------------

// The answer to a lookup of one item.
std::string ItemAnswer(std::string_view kind, std::string_view name, std::string_view figures) {
    // `kind` becomes the record's element, so ItemInventory gives ItemInventoryRet, and `figures`
    // is put in as it stands, for fields such as the quantity and the average cost.
    return Status0("ItemQueryRs", "<" + std::string(kind) + "Ret><ListID>" + std::string(name) + "-ID</ListID><Name>" +
                                      std::string(name) + "</Name><FullName>" + std::string(name) + "</FullName>" +
                                      std::string(figures) + "</" + std::string(kind) + "Ret>");
}

TEST_F(LedgerTest, AnAdjustmentLineSendsAQuantityOrAValueAdjustment) {
    // A zero difference or quantity stands for one that is not given. `adjustment` is the one
    // element expected in the line after its item.
    struct Case {
        double version;
        const char* cost;
        double quantity_difference;
        double value_difference;
        double new_quantity;
        const char* adjustment;
    };
    // Ten on hand at 4.00 are worth 40.00. A value change of 50 alone sends the new worth, 90.00.
    // With a quantity of 2, a value of 8 is just 2 x 4.00, so the quantity says it all; 8.20 at
    // 4.10 is the same case with cents. A value of 10 differs from 8, so the new worth of 50.00 is
    // sent, and at 10.0 the quantity goes with it, which 7.0 leaves out.
    const Case cases[] = {
        {7.0, "4.00", 2, 0, 0, "<QuantityAdjustment><QuantityDifference>0000002.00000</QuantityDifference></QuantityAdjustment>"},
        {7.0, "4.00", 0, 0, 15, "<QuantityAdjustment><NewQuantity>0000015.00000</NewQuantity></QuantityAdjustment>"},
        {7.0, "4.00", 0, 50, 0, "<ValueAdjustment><NewValue>90.00</NewValue></ValueAdjustment>"},
        {7.0, "4.00", 2, 8, 0, "<QuantityAdjustment><QuantityDifference>0000002.00000</QuantityDifference></QuantityAdjustment>"},
        {7.0, "4.10", 2, 8.20, 0, "<QuantityAdjustment><QuantityDifference>0000002.00000</QuantityDifference></QuantityAdjustment>"},
        {7.0, "4.00", 2, 10, 0, "<ValueAdjustment><NewValue>50.00</NewValue></ValueAdjustment>"},
        {10.0, "4.00", 2, 10, 0,
         "<ValueAdjustment><QuantityDifference>0000002.00000</QuantityDifference><NewValue>50.00</NewValue></ValueAdjustment>"},
    };
    for (const Case& c : cases) {
        session.Version(c.version);
        // The line looks its item up while it is being added, so the answer has to be set before;
        // assigning replaces what an earlier round left.
        answers = {ItemAnswer("ItemInventory", "Widget",
                              "<QuantityOnHand>10</QuantityOnHand><AverageCost>" + std::string(c.cost) + "</AverageCost>")};
        const auto adjustment = adjustments->Add({.Account = "Rent"});
        adjustment->Lines()->Add("Widget", c.quantity_difference, Amount::FromDouble(c.value_difference), c.new_quantity);
        const std::string body = Insert(*adjustment);
        EXPECT_TRUE(Has(body, "<InventoryAdjustmentLineAdd><ItemRef><FullName>Widget</FullName></ItemRef>" +
                                  std::string(c.adjustment) + "</InventoryAdjustmentLineAdd>"))
            << c.version << " " << c.quantity_difference << "/" << c.value_difference << ": " << body;
    }
}

TEST_F(LedgerTest, AnAdjustmentLineTakesOnlyAStockItemThatExists) {
    const auto adjustment = adjustments->Add({.Account = "Rent"});
    struct Case {
        std::string answer;
        std::uint32_t raised;
    };
    // A service is found but is no stock item, and status 500 means that nothing was found. A
    // refusal of the query itself passes on QuickBooks' own status, 3250, as the number.
    const Case cases[] = {
        {ItemAnswer("ItemService", "Labour", ""), 0x800407D2u},
        {testing::QbxmlResponse("<ItemQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                                "statusMessage=\"no such item\"/>"),
         0x800407D1u},
        {testing::QbxmlResponse("<ItemQueryRs requestID=\"1\" statusCode=\"3250\" statusSeverity=\"Error\" "
                                "statusMessage=\"not now\"/>"),
         3250u},
    };
    for (const Case& c : cases) {
        answers = {c.answer};
        EXPECT_EQ(RaisedNumber([&] { adjustment->Lines()->Add("Labour", 1); }), c.raised);
    }
    EXPECT_EQ(adjustment->Lines()->Count(), 0);
    EXPECT_FALSE(adjustment->Validate());
    ASSERT_EQ(adjustment->Errors()->Count(), 1);
    EXPECT_EQ(adjustment->Errors()->Item(1)->Number(), 0x800407E6u);
    EXPECT_EQ(adjustment->Errors()->Item(1)->Field(), "Lines");
    // Without an account the add itself is refused; it does not wait for Validate or a commit.
    EXPECT_EQ(RaisedNumber([&] { adjustments->Add({}); }), 0x800407E3u);
}

TEST_F(LedgerTest, AdjustmentCommitSendsTheNewMembersByPositionAndNamesARefusalByItsKey) {
    // Two new members take positions 1 and 2, and the queried one below becomes the third. Each
    // round needs an answer of its own for the line's item lookup.
    for (int i = 0; i < 2; ++i) {
        answers = {ItemAnswer("ItemInventory", "Widget", "<QuantityOnHand>10</QuantityOnHand><AverageCost>4</AverageCost>")};
        adjustments->Add({.Account = "Rent"})->Lines()->Add("Widget", 1);
    }
    answers = {Status0("InventoryAdjustmentQueryRs",
                       "<InventoryAdjustmentRet><TxnID>Q3</TxnID><AccountRef><FullName>Rent</FullName></AccountRef>"
                       "<InventoryAdjustmentLineRet><TxnLineID>L</TxnLineID><ItemRef><FullName>Widget</FullName>"
                       "</ItemRef><QuantityDifference>3</QuantityDifference><ValueDifference>12.00</ValueDifference>"
                       "</InventoryAdjustmentLineRet></InventoryAdjustmentRet>")};
    const auto queried = adjustments->GetByTxnID("Q3");
    ASSERT_NE(queried, nullptr);
    EXPECT_EQ(queried->Lines()->Item(1)->QuantityDifference(), 3);
    // A stored adjustment refuses a new date and the loss of a line. The memo is let through, but
    // it does not get the member sent, as the check for request 3 shows.
    EXPECT_EQ(RaisedNumber([&] { queried->SetTxnDate(OleDate::FromParts(2024, 1, 1)); }), 0x800403EAu);
    EXPECT_EQ(RaisedNumber([&] { queried->Lines()->Remove(1); }), 0x800403EAu);
    queried->SetMemo("kept");  // plain, never sent

    // One commit, two answers: the first accepted, the second refused. They are matched by
    // requestID, which here again is the member's position.
    answers = {testing::QbxmlResponse(
        "<InventoryAdjustmentAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
        "<InventoryAdjustmentRet><TxnID>N1</TxnID></InventoryAdjustmentRet></InventoryAdjustmentAddRs>"
        "<InventoryAdjustmentAddRs requestID=\"2\" statusCode=\"3180\" statusSeverity=\"Error\" "
        "statusMessage=\"refused\"/>")};
    adjustments->Commit();
    const std::string sent = LastBody();
    EXPECT_TRUE(Has(sent, "<InventoryAdjustmentAddRq requestID = \"1\">")) << sent;
    EXPECT_TRUE(Has(sent, "<InventoryAdjustmentAddRq requestID = \"2\">")) << sent;
    EXPECT_FALSE(Has(sent, "requestID = \"3\"")) << sent;
    ASSERT_EQ(adjustments->Errors()->Count(), 1);
    // The refusal is filed twice: in the collection, where the field "2" tells which member it
    // was, and on the member itself under another number.
    EXPECT_EQ(adjustments->Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(adjustments->Errors()->Item(1)->Field(), "2");
    EXPECT_EQ(adjustments->Item(1)->TxnId(), "N1");
    EXPECT_EQ(adjustments->Item(1)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(adjustments->Item(2)->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(adjustments->Item(2)->Errors()->Item(1)->Number(), 0x800403E9u);
}

// A parsed adjustment's key is its TxnID: the one GetByTxnID fetches is
// found by it; those a query loads are held unkeyed all the same.
TEST_F(LedgerTest, AParsedAdjustmentIsKeyedByItsTxnId) {
    const auto record = [](std::string_view id) {
        return "<InventoryAdjustmentRet><TxnID>" + std::string(id) + "</TxnID></InventoryAdjustmentRet>";
    };
    answers = {Status0("InventoryAdjustmentQueryRs", record("Q1") + record("Q2"))};
    ASSERT_EQ(adjustments->GetAll(), 2);
    EXPECT_EQ(adjustments->Item(2)->CollectionKey(), "Q2");
    EXPECT_FALSE(adjustments->ItemExists("Q2"));

    answers = {Status0("InventoryAdjustmentQueryRs", record("Q3"))};
    const auto fetched = adjustments->GetByTxnID("Q3");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->CollectionKey(), "Q3");
    ASSERT_TRUE(adjustments->ItemExists("Q3"));
    EXPECT_EQ(adjustments->Item("Q3"), fetched);

    // Its own add brings the TxnID QuickBooks gave it.
    answers = {ItemAnswer("ItemInventory", "Widget", "<QuantityOnHand>1</QuantityOnHand><AverageCost>4</AverageCost>")};
    const auto added = adjustments->Add({.Account = "Rent"});
    added->Lines()->Add("Widget", 1);
    // The request id is 4 because Q1, Q2 and Q3 hold the first three positions, and the answer has
    // to name the new member by its own.
    answers = {testing::QbxmlResponse(
        "<InventoryAdjustmentAddRs requestID=\"4\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
        record("N4") + "</InventoryAdjustmentAddRs>")};
    adjustments->Commit();
    EXPECT_EQ(added->TxnId(), "N4");
    EXPECT_EQ(added->CollectionKey(), "N4");
}

// --- assembly builds ------------------------------------------------------------------------

TEST_F(LedgerTest, BuildsQueryTheWholeTableAndSendTheQuantityInThePriceMask) {
    // The limit of 5 is not written when the whole table is asked for, while the date query below
    // carries it as MaxReturned.
    builds->GetAll(5);
    EXPECT_EQ(LastBody(), "<BuildAssemblyQueryRq requestID = \"1\"></BuildAssemblyQueryRq>");
    builds->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 1, 31), false, 5);
    EXPECT_EQ(LastBody(), "<BuildAssemblyQueryRq><MaxReturned>5</MaxReturned><TxnDateRangeFilter><FromTxnDate>"
                          "2024-01-01</FromTxnDate><ToTxnDate>2024-01-31</ToTxnDate></TxnDateRangeFilter>"
                          "</BuildAssemblyQueryRq>");

    auto gadget = std::make_shared<ItemAssembly>();
    platform::XmlDocument record;
    ASSERT_TRUE(record.LoadXml("<ItemInventoryAssemblyRet><ListID>G</ListID><Name>Gadget</Name><FullName>Gadget"
                               "</FullName></ItemInventoryAssemblyRet>"));
    gadget->FromDom(record.RootElement());
    lists.items->Put(gadget);
    // Widget exists in the item list but is not an assembly, which is the case the refused SetItem
    // needs.
    lists.items->Put(std::make_shared<testing::FakeListObject>("Widget", 0, 0));
    const auto build = builds->Add({.Item = "Gadget", .TxnDate = OleDate::FromParts(2024, 5, 1), .QuantityToBuild = 2.5});
    // The number and memo that were not given are written as empty elements. The quantity is
    // padded to seven digits with five decimals, so 2.5 becomes 0000002.50000.
    EXPECT_EQ(Insert(*build), "<ItemInventoryAssemblyRef><FullName>Gadget</FullName></ItemInventoryAssemblyRef>"
                              "<TxnDate>2024-05-01</TxnDate><RefNumber></RefNumber><Memo></Memo>"
                              "<QuantityToBuild>0000002.50000</QuantityToBuild>");
    EXPECT_EQ(RaisedNumber([&] { build->SetItem("Widget"); }), 0x800407DEu);
    EXPECT_EQ(build->Item(), "Gadget");
    // Validate starts from no errors.
    build->Errors()->Add(ErrorId::CommitFailed);
    EXPECT_TRUE(build->Validate());
    EXPECT_EQ(build->Errors()->Count(), 0);
}

TEST_F(LedgerTest, AStoredBuildRefusesEveryChange) {
    answers = {Status0("BuildAssemblyQueryRs",
                       "<BuildAssemblyRet><TxnID>B1</TxnID><ItemInventoryAssemblyRef><ListID>G</ListID><FullName>Gadget"
                       "</FullName></ItemInventoryAssemblyRef><TxnDate>2024-05-01</TxnDate><IsPending>true</IsPending>"
                       "<QuantityToBuild>2</QuantityToBuild><QuantityCanBuild>4</QuantityCanBuild><QuantityOnHand>14"
                       "</QuantityOnHand><QuantityOnSalesOrder>1</QuantityOnSalesOrder></BuildAssemblyRet>")};
    ASSERT_EQ(builds->GetAll(), 1);
    const auto build = builds->Item(1);
    EXPECT_TRUE(build->IsPending());
    EXPECT_EQ(build->QuantityCanBuild(), 4);
    EXPECT_EQ(build->QuantityOnHand(), 14);
    // The four setters raise one by one, and the state checked after the loop is still clean, so a
    // refusal comes before the build is marked as changed.
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&] { build->SetMemo("m"); }, [&] { build->SetRefNumber("r"); },
             [&] { build->SetQuantityToBuild(3); }, [&] { build->SetTxnDate(OleDate::FromParts(2024, 1, 1)); }}) {
        EXPECT_EQ(RaisedNumber(change), 0x800403EAu);
    }
    EXPECT_EQ(build->ObjectState(), ywObjectStateClean);
    xmlBldr builder;
    EXPECT_EQ(RaisedNumber([&] { build->XMLModify(builder); }), 0x800403EBu);
}

TEST_F(LedgerTest, ACommitThatSendsNothingRaisesNoStatusOfAnEarlierRequest) {
    // The failed query leaves status 3250 behind it. Since `builds` holds no members, the commit
    // sends nothing, and with error mode on it must not take that older status for its own; it
    // still clears Errors.
    session.ErrorMode(true);
    answers = {testing::QbxmlResponse("<BuildAssemblyQueryRs requestID=\"1\" statusCode=\"3250\" "
                                      "statusSeverity=\"Error\" statusMessage=\"not now\"/>")};
    EXPECT_EQ(builds->GetByTxnID("B1"), nullptr);
    ASSERT_EQ(builds->Errors()->Count(), 1);
    const std::size_t sent = processor->Requests().size();
    EXPECT_EQ(RaisedNumber([&] { builds->Commit(); }), 0u);
    EXPECT_EQ(processor->Requests().size(), sent);
    EXPECT_EQ(builds->Errors()->Count(), 0);
}

}  // namespace
}  // namespace quadrel
