// The transaction engine: the line event relay, the query requests of the
// transaction collection template (their exact text), its answers from the
// sandbox host's sample company, Delete and Void, Add, and the object
// template's parse and Validate, its commit (warnings count as stored), on
// a test kind with the common invoice header fields and simple lines; then
// the invoice class (validated references, addresses, item lines, linked
// transactions, custom fields): its late line load, its request bodies, its
// custom-field save, and its round trip on the sandbox host; and a test
// kind with hooks of its own where a test watches the engine's calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnEventSink.h"
#include "library/engine/TxnObject.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/purchases/Bills.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/ItemLines.h"
#include "library/records/LineAccess.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/sales/ReceivePayments.h"
#include "library/sales/testing/SalesTestSupport.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// --- the line event relay ------------------------------------------------------------

TEST(TxnEventSink, HandlerSeesTheEventAndItsChangeReachesTheRaiser) {
    yxEventSink sink;
    std::vector<int> heard;
    // The handler gets both arguments by reference, so what it does to them is what the raiser
    // finds when Raise returns. Emptying param is how a handler turns down the tax code, and the
    // raiser's own string is then "".
    sink.Connect([&](ywEnumEventTypes& id, std::string& param) {
        heard.push_back(id);
        if (id == ywEventItemTaxCodeQuery) param.clear();  // refuse
    });
    ywEnumEventTypes id = ywEventItemTaxCodeQuery;
    std::string param = "State Tax";
    sink.Raise(id, param);
    EXPECT_EQ(param, "");
    sink.Raise(ywEventAmountChange);
    // The ids are kept in the order they were raised: the tax code query came first as 2, the
    // amount change second as 1. The second call passes an id alone and still reaches the handler.
    EXPECT_EQ(heard, (std::vector<int>{2, 1}));
}

TEST(TxnEventSink, DisabledRaisesNothingAndRaiseAlwaysRestoresTheSwitch) {
    yxEventSink sink;
    int calls = 0;
    sink.Connect([&](ywEnumEventTypes&, std::string& param) {
        ++calls;
        param = "changed";
    });
    sink.SetDisabled(true);
    ywEnumEventTypes id = ywEventNoQuantity;
    std::string param = "Widget";
    // With the sink disabled the handler must not run at all. Its change would have turned
    // "Widget" into "changed", so both the call count and the untouched text are checked.
    sink.Raise(id, param);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(param, "Widget");

    sink.RaiseAlways(id, param);  // the short-on-hand notice is always heard
    EXPECT_EQ(calls, 1);
    // RaiseAlways gets through a disabled sink but must leave it disabled. Otherwise one such
    // notice would let the ordinary events that follow be heard as well.
    EXPECT_TRUE(sink.Disabled());
}

// An error thrown by a handler has to reach whoever raised the event, through Raise and
// RaiseAlways alike. The switch is checked after the throw, because RaiseAlways must put it back
// on that path too and not only on a normal return.
TEST(TxnEventSink, AHandlerFailurePassesThroughAndTheSwitchIsKept) {
    yxEventSink sink;
    sink.Connect([](ywEnumEventTypes&, std::string&) { throw Error(0x800407E0, "Invoice", "refused"); });
    ywEnumEventTypes id = ywEventNoQuantity;
    std::string param;
    EXPECT_THROW(sink.Raise(id, param), Error);
    sink.SetDisabled(true);
    EXPECT_THROW(sink.RaiseAlways(id, param), Error);
    EXPECT_TRUE(sink.Disabled());
    {
        auto shared = std::make_shared<yxEventSink>();
        // The silence holds for the life of this object: while it is in scope the sink it was
        // given reports itself disabled.
        SinkSilence silence(shared);
        EXPECT_TRUE(shared->Disabled());
        RaiseTxnEvent(nullptr, ywEventAmountChange);  // no relay: nothing happens
    }
}

// A caller may hold a line (and with it the relay) after its transaction
// is gone; the relay must not call into the destroyed transaction.
TEST(TxnEventSink, ARelayThatOutlivesItsTransactionHasNoOwnerToCall) {
    Module();
    std::shared_ptr<txnItemLine> line;
    std::shared_ptr<yxEventSink> relay;
    {
        // The inner block ends the invoice's life while line and relay, declared outside it, keep
        // their shared pointers. That is the situation of a caller who holds on to a line after
        // dropping its transaction.
        testing::LinedInvoice invoice;
        relay = invoice.EventSink();
        EXPECT_EQ(relay->Listeners(), 1u);
        line = std::make_shared<txnItemLine>();
        // This line is made on its own and not through the invoice's line collection, so the owner
        // type and the relay are attached by hand. Without the relay the quantity set below would
        // not reach the invoice's amount_changes counter.
        LineAccess::SetOwnerType(*line, invoice.ObjectType());
        LineAccess::SetEventSink(*line, relay);
        line->SetQuantity(2);
        EXPECT_EQ(invoice.amount_changes, 1);
    }
    // The invoice's handler is gone from the relay as soon as the invoice is destroyed, so the
    // next SetQuantity raises its event to nobody. The line still takes the value 3.
    EXPECT_EQ(relay->Listeners(), 0u);
    line->SetQuantity(3);
    EXPECT_EQ(line->Quantity(), 3);
}

TEST(TxnEventSink, WarningTextsComeFromTheCatalogue) {
    Module();
    EXPECT_EQ(WarningText(ywWarningItemHasExpenseAccount), "This item is associated with an expense account");
    EXPECT_EQ(WarningText(ywWarningJournalEntryDebitCreditError),
              "This JournalEntryLine is out of order. All DebitLines must come first, followed by all CreditLines.");
}

// --- a test transaction kind -----------------------------------------------------------

// Simple lines: a description and an amount; a line with the description
// "bad" fails its own check.
class TestLines final : public TxnLineSet {
public:
    // The amount is kept as the text of the record and is not parsed, so the emptiness test below
    // compares text.
    struct Line {
        std::string desc;
        std::string amount;
    };
    std::vector<Line> lines;
    // Nothing in this class sets the flag. Changing lines directly leaves it false, and a test
    // that wants a Clean invoice to count as having changed lines must set it by hand.
    bool dirty = false;

    long LineCount() const override { return static_cast<long>(lines.size()); }
    void ClearLines() override { lines.clear(); }
    // The second argument is ignored, so a group line is stored like a simple one, from its Desc
    // and Amount. A missing child is stored as whatever text the empty node gives.
    void AddParsedLine(platform::XmlNode node, bool) override {
        lines.push_back({node.Child("Desc").Text(), node.Child("Amount").Text()});
    }
    // Line numbers start at 1 and are not range checked here or in the two methods below, so n
    // must lie between 1 and LineCount().
    bool ValidateLine(long n) override { return lines[n - 1].desc != "bad"; }
    // A line is empty when it has no description and its amount is either no text or exactly "0".
    // So {"", "0"} is empty, while {"first", ""} is not, and neither is a line with the amount
    // "0.00".
    bool IsLineEmpty(long n) const override {
        const Line& l = lines[n - 1];
        return l.desc.empty() && (l.amount.empty() || l.amount == "0");
    }
    void RemoveLine(long n) override { lines.erase(lines.begin() + (n - 1)); }
    void SetLinesClean() override { dirty = false; }
    bool LinesDirty() const override { return dirty; }
    // as_ret decides first, and mod_mode counts only when it is false. Just the description is
    // written, never the amount, which is why the bodies expected in the tests show lines with a
    // Desc alone.
    void WriteLines(xmlBldr& b, bool as_ret, bool mod_mode) override {
        for (const Line& l : lines) {
            const char* tag = as_ret ? "InvoiceLineRet" : (mod_mode ? "InvoiceLineMod" : "InvoiceLineAdd");
            b.OpenAggregateOnly(tag);
            b.CreateElement("Desc", l.desc);
            b.EndAggregate(tag);
        }
    }
};

// The invoice kind's descriptor over lines the test fills by hand.
class TestInvoice final : public TxnObject<TestInvoice> {
public:
    // Taking over the descriptor of the real invoice makes this kind send InvoiceQueryRq,
    // InvoiceAddRq and InvoiceModRq and raise its errors with the source "Invoice", so canned
    // invoice responses can be used with it.
    static constexpr TxnDescriptor kDescriptor = Invoice::kDescriptor;
    static std::span<const Field<TestInvoice>> Fields() {
        // The order of the rows is the order of the elements in a written body, and the flags
        // choose the bodies. PONumber goes into the record, the add and the modify; Subtotal and
        // IsPaid are read from a record and written back only in record form. BodiesFollowTheTable
        // checks the resulting texts.
        static constexpr Field<TestInvoice> kRows[] = {
            TxnIdRow<TestInvoice>(),
            TimeCreatedRow<TestInvoice>(),
            TimeModifiedRow<TestInvoice>(),
            EditSequenceRow<TestInvoice>(),
            TxnDateRow<TestInvoice>(WriteWhen::NotEmpty),
            RefNumberRow<TestInvoice>(),
            {"PONumber", &TestInvoice::po_number_, kRecord | kAdd | kMod},
            {"Subtotal", &TestInvoice::subtotal_, kRecord},
            MemoRow<TestInvoice>(),
            {"IsPaid", &TestInvoice::is_paid_, kRecord, WriteWhen::Always, FlagText::TrueFalse},
        };
        return kRows;
    }
    static std::span<const TxnLineElement> LineKinds() {
        // Both line elements carry 0 because LineSets returns a single set: simple lines and group
        // lines of a record end up together in item_lines.
        static constexpr TxnLineElement kKinds[] = {{"InvoiceLineRet", 0}, {"InvoiceLineGroupRet", 0, true}};
        return kKinds;
    }

    // Set by the ValidateHeader hook and never reset, so a test can tell whether Validate got as
    // far as the header checks.
    bool header_checked = false;
    TestLines item_lines;
    Amount Subtotal() const { return subtotal_; }
    bool IsPaid() const { return is_paid_; }
    // The memo is stored without touching the object state. That suits Add, where the member is
    // New and has to stay so.
    void Set(std::string memo) { SetMemoValue(std::move(memo)); }
    // Only a Clean invoice becomes Dirty. A New one must stay New, since the commit picks the
    // request by this state and would otherwise send a modify for an invoice QuickBooks has never
    // stored.
    void SetRefNumber(std::string r) {
        if (ObjectState() == ywObjectStateClean) SetObjectState(ywObjectStateDirty);
        SetRefNumberValue(std::move(r));
    }
    using TxnObjectBase::SetObjectState;
    using TxnObjectBase::WriteModBody;

protected:
    // The pointer is filled in at each call, so it refers to the lines of this very object. The
    // span returned looks into the member array and is good for as long as the invoice lives.
    std::span<TxnLineSet* const> LineSets() override {
        sets_[0] = &item_lines;
        return sets_;
    }
    void ValidateHeader(yxErrors&) override { header_checked = true; }

private:
    std::string po_number_;
    Amount subtotal_;
    bool is_paid_ = false;
    TxnLineSet* sets_[1] = {};
};

class TestInvoices final : public TxnCollection<TestInvoice> {
public:
    // The values are set between the two calls, before FinishAdd completes the addition. On a
    // collection that is not the master the attempt raises an error and leaves no member behind,
    // which AddOnlyOnTheMaster checks.
    Pointer Add(std::string memo) {
        Pointer invoice = BeginAddTyped();
        invoice->Set(std::move(memo));
        FinishAdd(invoice);
        return invoice;
    }
    // Makes the inherited setter reachable for tests. Add and Commit both refuse to work on a
    // collection that is not the master.
    void MakeMaster() { SetMasterCollection(true); }
};

}  // namespace

// --- query requests --------------------------------------------------------------------

namespace {

// All days of these tests lie in November 2011, as do the dates in the canned records, so Nov(3)
// equals the TxnDate 2011-11-03 read from kTwoInvoices.
OleDate Nov(int day) { return OleDate::FromParts(2011, 11, day); }

// The fixture for tests without a QuickBooks host. The session's processor is a recorder: a test
// queues the answers first, then makes the calls, then looks at the requests recorded. A call that
// ought to send nothing is proved by the number of requests staying the same.
class TxnQueryTest : public ::testing::Test {
protected:
    TxnQueryTest() {
        Module();
        // With ErrorMode off, a failed query or commit is filed in Errors and shown by the return
        // value, which is what most tests read. Misuse is still thrown, such as an Add or a Commit
        // on a collection that is not the master, and so are refused deletes and voids.
        session.Version(6.0).Connected().ErrorMode(false);
        Session().RequestProcessor = processor;
    }
    // Queues one response, wrapped as a whole qbXML message. Responses are used up in the order
    // they were queued, one for each request, so a test that causes three requests queues three.
    void Answer(std::string responses) { processor->QueueResponse(testing::QbxmlResponse(responses)); }
    // Status 1 means that no record matched. It is not an error, so a test that looks only at the
    // request text can use it without leaving anything in Errors.
    void AnswerEmpty() { Answer(R"(<InvoiceQueryRs requestID="1" statusCode="1" statusSeverity="Info" statusMessage="none"/>)"); }
    // The request inside the message set.
    std::string LastBody() const {
        // Needs at least one recorded request, as back() has no meaning on an empty list. The
        // closing tag is searched from the end and the opening one from the start, so all requests
        // of a message set are returned together.
        const std::string& r = processor->Requests().back();
        const std::string open = "<QBXMLMsgsRq onError = \"continueOnError\">";
        const auto from = r.find(open) + open.size();
        return r.substr(from, r.rfind("</QBXMLMsgsRq>") - from);
    }

    ScopedSessionForTesting session;
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    TestInvoices invoices;
};

// The whole text is compared because qbXML prescribes the order of elements: MaxReturned comes
// first, then the date range, the entity, the paid status, and last the line items and linked
// transactions. An option at its default, such as a maximum of 0, writes no element.
TEST_F(TxnQueryTest, DateSpanRequests) {
    invoices.SetIncludeLinkedTxns(true);
    AnswerEmpty();
    invoices.GetByDateSpan(Nov(1), Nov(30), false, true, 0, qbPaidStatusNotPaidOnly);
    EXPECT_EQ(LastBody(),
              "<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2011-11-01</FromTxnDate><ToTxnDate>2011-11-30"
              "</ToTxnDate></TxnDateRangeFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true"
              "</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>");

    invoices.SetIncludeLinkedTxns(false);
    AnswerEmpty();
    // The third argument switches from transaction dates to modified dates. Those carry a time, so
    // November 1 becomes 2011-11-01T00:00:00, and the maximum of 5 now appears as the first
    // element.
    invoices.GetByDateSpan(Nov(1), Nov(30), true, false, 5);
    EXPECT_EQ(LastBody(),
              "<InvoiceQueryRq><MaxReturned>5</MaxReturned><ModifiedDateRangeFilter><FromModifiedDate>"
              "2011-11-01T00:00:00</FromModifiedDate><ToModifiedDate>2011-11-30T00:00:00</ToModifiedDate>"
              "</ModifiedDateRangeFilter></InvoiceQueryRq>");

    AnswerEmpty();
    // Two empty dates still write the range filter, only with nothing in it. The last argument
    // asks for the entity with its children and changes the inner element from FullName to
    // FullNameWithChildren.
    invoices.GetByDateSpan(OleDate(), OleDate(), false, true, 0, qbPaidStatusPaidOnly, {}, "Abercrombie", true);
    EXPECT_EQ(LastBody(),
              "<InvoiceQueryRq><TxnDateRangeFilter></TxnDateRangeFilter><EntityFilter><FullNameWithChildren>"
              "Abercrombie</FullNameWithChildren></EntityFilter><PaidStatus>PaidOnly</PaidStatus>"
              "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
}

TEST_F(TxnQueryTest, OtherQueryRequests) {
    struct Case {
        const char* name;
        std::function<void()> query;
        const char* body;
    };
    // The ampersand is there to show that names are escaped on their way into the request: "A & B"
    // has to be sent as "A &amp; B".
    const std::vector<std::string> names = {"A & B", "C"};
    const std::vector<std::string> ids = {"1-1", "2-2"};
    // The bare numbers select qbXML words: match type 2 gives Contains, paid status 2 gives
    // PaidOnly and 3 gives NotPaidOnly, date macro 1 gives ThisWeekToDate. An empty reference
    // number bound is sent as an empty element and not dropped, so the range filter keeps both its
    // ends.
    const Case cases[] = {
        {"ref range, empty bounds", [&] { invoices.GetByRefNumber("", "", false); },
         "<InvoiceQueryRq><RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber>"
         "</RefNumberRangeFilter></InvoiceQueryRq>"},
        {"ref match", [&] { invoices.GetByRefNumberMatch("10", 2, true, 3); },
         "<InvoiceQueryRq><MaxReturned>3</MaxReturned><RefNumberFilter><MatchCriterion>Contains</MatchCriterion>"
         "<RefNumber>10</RefNumber></RefNumberFilter><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"},
        {"entities, max first", [&] { invoices.GetByEntity(names, false, false, 9); },
         "<InvoiceQueryRq><MaxReturned>9</MaxReturned><EntityFilter><FullName>A &amp; B</FullName><FullName>C"
         "</FullName></EntityFilter></InvoiceQueryRq>"},
        {"account", [&] { invoices.GetByAccount(std::span(names).first(1), true, false, 0, 2); },
         "<InvoiceQueryRq><AccountFilter><FullNameWithChildren>A &amp; B</FullNameWithChildren></AccountFilter>"
         "<PaidStatus>PaidOnly</PaidStatus></InvoiceQueryRq>"},
        {"multiple", [&] { invoices.GetMultiple(ids, false); },
         "<InvoiceQueryRq><TxnID>1-1</TxnID><TxnID>2-2</TxnID></InvoiceQueryRq>"},
        {"all", [&] { invoices.GetAll(true, 0, 3); },
         "<InvoiceQueryRq><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems>"
         "</InvoiceQueryRq>"},
        {"date macro", [&] { invoices.GetByDateMacro(1, false); },
         "<InvoiceQueryRq><TxnDateRangeFilter><DateMacro>ThisWeekToDate</DateMacro></TxnDateRangeFilter></InvoiceQueryRq>"},
        {"single entity", [&] { invoices.GetBySingleEntity("C", false, false); },
         "<InvoiceQueryRq><EntityFilter><FullName>C</FullName></EntityFilter></InvoiceQueryRq>"},
    };
    for (const Case& c : cases) {
        AnswerEmpty();
        c.query();
        EXPECT_EQ(LastBody(), c.body) << c.name;
    }
}

TEST_F(TxnQueryTest, CustomFieldOwnersFollowTheTail) {
    invoices.SetIncludeDataExtensions(true);
    AnswerEmpty();
    invoices.GetAll(false);
    EXPECT_EQ(LastBody(), "<InvoiceQueryRq><OwnerID>0</OwnerID></InvoiceQueryRq>");
    // At version 1.0 the setter itself raises. The caller hears of it when choosing the option and
    // not later, at some query.
    session.Version(1.0);
    EXPECT_THROW(invoices.SetIncludeDataExtensions(true), Error);
}

TEST_F(TxnQueryTest, NameListChecksSendNothing) {
    const std::vector<std::string> two = {"A", "B"};
    // The return value is the error number as a signed 32-bit integer, hence the cast before
    // comparing it with 0x80040640. The same number is filed in Errors.
    EXPECT_EQ(static_cast<std::uint32_t>(invoices.GetByEntity(two, true)), 0x80040640u);
    ASSERT_EQ(invoices.Errors()->Count(), 1);
    EXPECT_EQ(invoices.Errors()->Item(1)->Number(), 0x80040640u);
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "Invoice");
    EXPECT_EQ(invoices.Errors()->Item(1)->Description(), "If WithChildren is specified only one name is allowed");

    EXPECT_EQ(static_cast<std::uint32_t>(invoices.GetByAccount({}, false)), 0x800403FBu);
    // The count is 1 and not 2, so each query starts by clearing the errors of the one before. The
    // field differs too: the first refusal names the class, this one the method that got the empty
    // list.
    ASSERT_EQ(invoices.Errors()->Count(), 1);
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "GetByAccount");
    EXPECT_EQ(invoices.Errors()->Item(1)->Description(), "Empty array passed to GetBy... call");
    EXPECT_TRUE(processor->Requests().empty());
    EXPECT_EQ(invoices.Count(), 0);
}

// The first invoice has a line and two elements without a row in TestInvoice's table,
// BillAddressBlock and Newer, which the parse must pass over. The second has no lines and leaves
// out most fields, so it shows what absent elements yield.
constexpr const char* kTwoInvoices =
    R"(<InvoiceQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="Status OK">)"
    "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>7</EditSequence><TxnNumber>12</TxnNumber><TxnDate>2011-11-03"
    "</TxnDate><RefNumber>1001</RefNumber><Subtotal>12.50</Subtotal><IsPaid>false</IsPaid>"
    "<BillAddressBlock><Addr1>x</Addr1></BillAddressBlock><Newer>later</Newer>"
    "<InvoiceLineRet><Desc>one</Desc><Amount>12.50</Amount></InvoiceLineRet></InvoiceRet>"
    "<InvoiceRet><TxnID>2-2</TxnID><IsPaid>true</IsPaid></InvoiceRet></InvoiceQueryRs>";

// No id selects no transaction: whatever the kind, nothing is sent, and
// the members a query left do not stand for the selection.
TEST_F(TxnQueryTest, AnEmptySelectionSendsNothingAndHoldsNothing) {
    // The two members loaded here are what makes the test sharp: had GetMultiple merely returned
    // early on an empty list, they would still be counted as its result.
    Answer(kTwoInvoices);
    ASSERT_EQ(invoices.GetAll(), 2);
    Invoices real_invoices;
    Bills bills;
    ReceivePayments payments;
    const std::vector<std::string> none;
    const auto sent = processor->Requests().size();
    invoices.GetMultiple(none);
    real_invoices.GetMultiple(none);
    bills.GetMultiple(none);
    payments.GetMultiple(none);
    EXPECT_EQ(processor->Requests().size(), sent);
    // Counts cannot be negative, so a sum of zero means that each of the four collections is
    // empty.
    EXPECT_EQ(invoices.Count() + real_invoices.Count() + bills.Count() + payments.Count(), 0);
    EXPECT_EQ(invoices.Errors()->Count(), 0);
}

TEST_F(TxnQueryTest, QueryLoadsMembersKeyedByTxnIdAndGetByTxnIdAnswersFromThem) {
    Answer(kTwoInvoices);
    EXPECT_EQ(invoices.GetAll(), 2);
    const auto first = invoices.Item("1-1");
    EXPECT_EQ(first->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(first->RefNumber(), "1001");
    // A number read from a record does not count as set by the caller. The difference matters when
    // a body is written: RefNumber goes out only after a setter call, as BodiesFollowTheTable
    // shows.
    EXPECT_FALSE(first->RefNumberSet());
    // An Amount counts ten-thousandths, so 12.50 is 125000 units.
    EXPECT_EQ(first->Subtotal(), Amount::FromUnits(125000));
    EXPECT_EQ(first->TxnDate(), Nov(3));
    EXPECT_EQ(first->item_lines.LineCount(), 1);
    EXPECT_TRUE(invoices.Item(2)->IsPaid());
    EXPECT_FALSE(TxnObjectAccess::LinesNotLoaded(*invoices.Item(2)));  // asked for, none held

    const auto sent = processor->Requests().size();
    // The id belongs to a member already held, so that same object is returned and the request
    // count stays as it was.
    EXPECT_EQ(invoices.GetByTxnID("2-2"), invoices.Item(2));
    EXPECT_EQ(processor->Requests().size(), sent);
}

TEST_F(TxnQueryTest, GetByTxnIdTwiceSendsOneRequest) {
    Answer(R"(<InvoiceQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<InvoiceRet><TxnID>9-9</TxnID></InvoiceRet></InvoiceQueryRs>");
    const auto once = invoices.GetByTxnID("9-9");
    ASSERT_NE(once, nullptr);
    // The first call stored its result in the collection under the TxnID, so the second finds it
    // there. No second answer is queued, and the single recorded request asked for the lines as
    // well.
    EXPECT_EQ(invoices.GetByTxnID("9-9"), once);
    EXPECT_EQ(processor->Requests().size(), 1u);
    EXPECT_EQ(LastBody(), "<InvoiceQueryRq><TxnID>9-9</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
    EXPECT_EQ(invoices.Count(), 1);
}

TEST_F(TxnQueryTest, ARefusedQueryIsRecordedNotNoRecords) {
    // Members are loaded first so that the result 0 of the refused query means something: it must
    // not leave the earlier two standing as its answer.
    Answer(kTwoInvoices);
    invoices.GetAll();
    Answer(R"(<InvoiceQueryRs requestID="1" statusCode="3120" statusSeverity="Error" statusMessage="Bad &amp; worse"/>)");
    EXPECT_EQ(invoices.GetAll(), 0);
    ASSERT_EQ(invoices.Errors()->Count(), 1);
    // A refused query files QuickBooks' own status code, 3120, and not a library number, with an
    // empty field. The escaped ampersand of the message arrives as a plain one.
    EXPECT_EQ(invoices.Errors()->Item(1)->Number(), 3120u);
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "");
    EXPECT_EQ(invoices.Errors()->Item(1)->Description(), "Bad & worse");

    AnswerEmpty();  // status 1: no records, no error
    EXPECT_EQ(invoices.GetAll(), 0);
    EXPECT_EQ(invoices.Errors()->Count(), 0);

    Answer(R"(<InvoiceQueryRs requestID="1" statusCode="500" statusSeverity="Error" statusMessage="gone"/>)");
    // An id that cannot be fetched gives a null pointer, with the reason in Errors. Callers have
    // to test the pointer even though ErrorMode is off and nothing is thrown.
    EXPECT_EQ(invoices.GetByTxnID("7-7"), nullptr);
    EXPECT_EQ(invoices.Errors()->Count(), 1);
}

TEST_F(TxnQueryTest, DeleteAndVoid) {
    Answer(kTwoInvoices);
    invoices.GetAll();
    Answer(R"(<TxnDelRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"/>)");
    // A delete that QuickBooks accepts also drops the member from the collection, so two members
    // become one without another query.
    EXPECT_EQ(invoices.Delete("1-1"), 0);
    EXPECT_EQ(LastBody(), "<TxnDelRq requestID = \"1\"><TxnDelType>Invoice</TxnDelType><TxnID>1-1</TxnID></TxnDelRq>");
    EXPECT_EQ(invoices.Count(), 1);

    Answer(R"(<TxnVoidRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"/>)");
    // Passing false keeps the voided invoice in the collection, so the count stays at 1. With the
    // argument left out, a successful Void removes the member, as the round trip on the sandbox
    // host shows.
    invoices.Void("2-2", false);
    EXPECT_EQ(LastBody(),
              "<TxnVoidRq requestID = \"1\"><TxnVoidType>Invoice</TxnVoidType><TxnID>2-2</TxnID></TxnVoidRq>");
    EXPECT_EQ(invoices.Count(), 1);

    const struct {
        bool void_it;
        std::uint32_t number;
    } refusals[] = {{false, 0x80040402u}, {true, 0x80040403u}};
    for (const auto& r : refusals) {
        // One canned response serves both calls. The error number follows from the method called,
        // 0x80040402 for Delete and 0x80040403 for Void, and not from the element that came back.
        // The member stays, since QuickBooks still has the transaction.
        Answer(R"(<TxnDelRs requestID="1" statusCode="3120" statusSeverity="Error" statusMessage="In use"/>)");
        try {
            r.void_it ? invoices.Void("2-2") : invoices.Delete("2-2");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), r.number);
            EXPECT_EQ(e.Source(), "Invoice");
            EXPECT_EQ(e.Description(), "In use");
        }
        EXPECT_EQ(invoices.Count(), 1);
    }
}

TEST_F(TxnQueryTest, AddOnlyOnTheMaster) {
    try {
        invoices.Add("memo");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "Invoice");
    }
    EXPECT_EQ(invoices.Count(), 0);
    invoices.MakeMaster();
    const auto added = invoices.Add("memo");
    EXPECT_EQ(added->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(invoices.Count(), 1);
    // A new invoice has no TxnID yet. It must not be found under the empty key, or every unsaved
    // member would seem to be the same transaction.
    EXPECT_FALSE(invoices.ItemExists(""));
}

// --- the object template -----------------------------------------------------------------

TEST_F(TxnQueryTest, ValidatePrunesTrailingEmptyLinesAndNeedsOne) {
    invoices.MakeMaster();
    const auto invoice = invoices.Add("memo");
    // An invoice without lines fails with one error. The cases below show that only empty lines at
    // the end are removed before the rest are checked.
    EXPECT_FALSE(invoice->Validate());
    ASSERT_EQ(invoice->Errors()->Count(), 1);
    EXPECT_EQ(invoice->Errors()->Item(1)->Number(), 0x800407E6u);
    EXPECT_EQ(invoice->Errors()->Item(1)->Description(), "Transactions must have at least one line item");

    // The second line has the amount "0" and the third has nothing, so both count as empty and are
    // cut from the end. One line is left, which is enough to pass.
    invoice->item_lines.lines = {{"first", ""}, {"", "0"}, {"", ""}};
    EXPECT_TRUE(invoice->Validate());
    EXPECT_EQ(invoice->item_lines.LineCount(), 1);

    invoice->item_lines.lines = {{"first", ""}, {"bad", ""}, {"", ""}};
    EXPECT_FALSE(invoice->Validate());
    EXPECT_EQ(invoice->item_lines.LineCount(), 2);
    EXPECT_EQ(invoice->Errors()->Item(1)->Field(), "2");

    EXPECT_FALSE(invoices.Validate());
    EXPECT_EQ(invoices.Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "1");
}

TEST_F(TxnQueryTest, ACleanObjectRunsNoChecks) {
    Answer(kTwoInvoices);
    invoices.GetAll();
    const auto bare = invoices.Item(2);  // no lines at all
    // Two empty lines would be pruned and then refused on a New invoice. Here both stay and
    // Validate answers true, because a Clean object returns before pruning and before the header
    // hook.
    bare->item_lines.lines = {{"", ""}, {"", ""}};
    EXPECT_TRUE(bare->Validate());
    EXPECT_FALSE(bare->header_checked);
    EXPECT_EQ(bare->item_lines.LineCount(), 2);
}

TEST_F(TxnQueryTest, BodiesFollowTheTable) {
    Answer(kTwoInvoices);
    invoices.GetAll();
    const auto invoice = invoices.Item(1);
    xmlBldr b;
    // The add body leaves out the reference number 1001, since it was read and never set, and also
    // the id, the edit sequence and the two record-only fields. PONumber and Memo are written even
    // when empty.
    invoice->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<TxnDate>2011-11-03</TxnDate><PONumber></PONumber><Memo></Memo>"
                        "<InvoiceLineAdd><Desc>one</Desc></InvoiceLineAdd>");
    // One setter call does two things the next body depends on: it makes the Clean invoice Dirty,
    // and it marks the number as set, so that RefNumber now appears in the modify.
    invoice->SetRefNumber("A-7");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty);
    b.Clear();
    invoice->XMLModify(b);
    EXPECT_EQ(b.Text(), "<TxnID>1-1</TxnID><EditSequence>7</EditSequence><TxnDate>2011-11-03</TxnDate>"
                        "<RefNumber>A-7</RefNumber><PONumber></PONumber><Memo></Memo>"
                        "<InvoiceLineMod><Desc>one</Desc></InvoiceLineMod>");
    b.Clear();
    // The record form shows the fields an add or modify leaves out, Subtotal and IsPaid among
    // them. Times the record did not give are written as None.
    invoice->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<TxnID>1-1</TxnID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
                        "<EditSequence>7</EditSequence><TxnNumber>12</TxnNumber><TxnDate>2011-11-03</TxnDate>"
                        "<RefNumber>A-7</RefNumber><PONumber></PONumber><Subtotal>12.50</Subtotal><Memo></Memo>"
                        "<IsPaid>false</IsPaid><InvoiceLineRet><Desc>one</Desc></InvoiceLineRet>");
}

TEST_F(TxnQueryTest, CommitSendsAddsModifiesAndChangedLinesByPosition) {
    // The master holds 1-1, 2-2 and a new invoice at positions 1, 2 and 3. The position is the
    // requestID, so the message set has 1 and 3 with a gap where the unchanged member stands, and
    // each response finds its member by that number.
    invoices.MakeMaster();
    Answer(kTwoInvoices);
    invoices.GetAll();
    invoices.Item(1)->SetRefNumber("A-7");             // Dirty: a modify
    const auto added = invoices.Add("new one");       // New: an add
    added->item_lines.lines = {{"line", "1.00"}};
    Answer(R"(<InvoiceModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>8</EditSequence></InvoiceRet></InvoiceModRs>"
           R"(<InvoiceAddRs requestID="3" statusCode="3120" statusSeverity="Error" statusMessage="Bad customer"/>)");
    // Commit returns the number of errors filed, not of transactions saved. The modify succeeds
    // and the add fails, so the result is 1.
    EXPECT_EQ(invoices.Commit(), 1);
    const std::string body = LastBody();
    EXPECT_NE(body.find("<InvoiceModRq requestID = \"1\"><InvoiceMod><TxnID>1-1</TxnID><EditSequence>7</EditSequence>"),
              std::string::npos);
    EXPECT_EQ(body.find("requestID = \"2\""), std::string::npos);  // Clean, lines unchanged
    EXPECT_NE(body.find("<InvoiceAddRq requestID = \"3\"><InvoiceAdd>"), std::string::npos);
    EXPECT_EQ(invoices.Item(1)->EditSequence(), "8");
    EXPECT_EQ(invoices.Item(1)->ObjectState(), ywObjectStateClean);
    // The failure is recorded twice: in the collection under the library's number with position 3
    // as its field, and in the member's own Errors with the message from QuickBooks. The member
    // stays New and would be sent as an add again.
    EXPECT_EQ(invoices.Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "3");
    EXPECT_EQ(added->Errors()->Item(1)->Description(), "Bad customer");
    EXPECT_EQ(added->ObjectState(), ywObjectStateNew);

    // A Clean member whose loaded lines changed is sent as a modify; one
    // whose lines were never loaded is not.
    invoices.Item(1)->item_lines.lines = {{"x", "1"}};
    // Assigning lines does not mark them as changed, so the flag is set by hand. The invoice
    // itself is still Clean after the first commit, and only this flag makes the commit send it.
    invoices.Item(1)->item_lines.dirty = true;
    invoices.Item(3)->item_lines.lines = {{"y", "1"}};
    // Takes out the invoice whose add was refused. Left in place it would be New and produce a
    // second request, for which no answer is queued.
    invoices.Remove(3);
    Answer(R"(<InvoiceModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>9</EditSequence></InvoiceRet></InvoiceModRs>");
    EXPECT_EQ(invoices.Commit(), 0);
    EXPECT_NE(LastBody().find("<InvoiceModRq requestID = \"1\">"), std::string::npos);
    EXPECT_EQ(LastBody().find("requestID = \"2\""), std::string::npos);

    // A collection made on its own is not the master. Its Commit throws even though ErrorMode is
    // off.
    TestInvoices own;
    EXPECT_THROW(own.Commit(), Error);
}

// The collection's one builder serves its queries and its commits: a
// commit with nothing to send must not raise the status of a query that
// QuickBooks refused before it.
TEST_F(TxnQueryTest, ACommitThatSendsNothingRaisesNoStatusOfARefusedQuery) {
    session.ErrorMode(true);  // commit failures are raised
    invoices.MakeMaster();
    // Leaves status 3120 on the builder the commit is going to use. The commit ends by raising an
    // outcome from the builder's error number, so it must clear the builder first, even when it
    // has no request to write.
    Answer(R"(<InvoiceQueryRs requestID="1" statusCode="3120" statusSeverity="Error" statusMessage="Refused"/>)");
    EXPECT_EQ(invoices.GetAll(), 0);
    ASSERT_EQ(invoices.Errors()->Count(), 1);
    const auto sent = processor->Requests().size();
    try {
        EXPECT_EQ(invoices.Commit(), 0);
    } catch (const Error& e) {
        ADD_FAILURE() << "the commit raised " << e.Number() << " " << e.Description();
    }
    EXPECT_EQ(processor->Requests().size(), sent);
    EXPECT_EQ(invoices.Errors()->Count(), 0);
}

TEST_F(TxnQueryTest, AWarningStoresTheMemberAndTheNextCommitDoesNotAddItAgain) {
    invoices.MakeMaster();
    const auto added = invoices.Add("warned");
    added->item_lines.lines = {{"line", "1.00"}};
    Answer(R"(<InvoiceAddRs requestID="1" statusCode="3250" statusSeverity="Warn" statusMessage="Feature off">)"
           "<InvoiceRet><TxnID>5-1</TxnID><EditSequence>3</EditSequence></InvoiceRet></InvoiceAddRs>");
    // Status 3250 is not zero, but the severity is a warning and the response holds the record.
    // The member therefore takes the TxnID and edit sequence from it, becomes Clean, and nothing
    // is filed as an error.
    EXPECT_EQ(invoices.Commit(), 0);
    EXPECT_EQ(added->TxnId(), "5-1");
    EXPECT_EQ(added->EditSequence(), "3");
    EXPECT_EQ(added->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(added->Errors()->Count(), 0);

    // Nothing left to store: no second add is sent.
    const std::size_t sent = processor->Requests().size();
    EXPECT_EQ(invoices.Commit(), 0);
    EXPECT_EQ(processor->Requests().size(), sent);

    // A warning without the stored record is no proof of a save.
    const auto other = invoices.Add("no record");
    other->item_lines.lines = {{"line", "1.00"}};
    // The requestID is 2 because the warned invoice still holds position 1. With no record there
    // is no TxnID to take over, so the commit counts a failure and the member stays New.
    Answer(R"(<InvoiceAddRs requestID="2" statusCode="3250" statusSeverity="Warn" statusMessage="Odd"/>)");
    EXPECT_EQ(invoices.Commit(), 1);
    EXPECT_EQ(other->ObjectState(), ywObjectStateNew);
}

// --- against the sandbox host --------------------------------------------------------------

class TxnSandboxTest : public testing::SessionTest {
protected:
    // The base fixture is set up first, then the sandbox processors are registered, and only then
    // is the connection opened, since QBConnect needs a processor to answer it. The assertion
    // stops the test if connecting fails.
    void SetUp() override {
        SessionTest::SetUp();
        qbsandbox::RegisterSandboxProcessors();
        ASSERT_EQ(QuadrelGlobals::QBConnect("quadrel-test", "Quadrel tests", 2), 0);
    }
};

// The figures are facts of the sandbox host's sample company: three invoices in the first quarter
// of 2024, four not paid in full, and the numbers 1002 to 1004 in use. A change to that company's
// data changes them.
TEST_F(TxnSandboxTest, QueriesOfTheSampleCompany) {
    TestInvoices invoices;
    EXPECT_EQ(invoices.GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 3, 31)), 3);
    EXPECT_EQ(invoices.Errors()->Count(), 0);
    EXPECT_EQ(invoices.Item("103-1698938100")->RefNumber(), "1002");
    EXPECT_GT(invoices.Item(1)->item_lines.LineCount(), 0);

    EXPECT_EQ(invoices.GetAll(false, 0, qbPaidStatusNotPaidOnly), 4);
    // GetAll was called with false for the lines, so the invoice is marked as not loaded. That is
    // different from an invoice without lines, and only the mark allows a later load.
    EXPECT_TRUE(TxnObjectAccess::LinesNotLoaded(*invoices.Item(1)));
    EXPECT_EQ(invoices.GetByRefNumber("1002", "1004"), 3);
    // Match type 1 is "starts with". The maximum of 2 limits the result, as the range query just
    // above already found three numbers beginning with 100.
    EXPECT_EQ(invoices.GetByRefNumberMatch("100", 1, false, 2), 2);

    const std::vector<std::string> ids = {"100-1698938100", "10D-1698938100"};
    invoices.GetMultiple(ids, false);
    EXPECT_EQ(invoices.Count(), 2);

    const auto found = invoices.GetByTxnID("10B-1698938100");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->RefNumber(), "1004");
    // An invoice fetched by id is added to the two that GetMultiple loaded and does not replace
    // them.
    EXPECT_EQ(invoices.Count(), 3);
    EXPECT_EQ(invoices.GetByTxnID("nope-1"), nullptr);
    EXPECT_EQ(invoices.Errors()->Count(), 1);
}

TEST_F(TxnSandboxTest, AnInvoiceWithItemLinesRoundTrips) {
    const OleDate day = OleDate::FromParts(2025, 6, 14);
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = "Abercrombie & Kent", .TxnDate = day});
    invoice->ItemLines()->Add("Consulting", 2, "first");
    invoice->ItemLines()->Add("Consulting", 3, "second");
    invoice->ShipTo()->SetCity("Bayshore");
    // The texts after the assertion are evaluated only if it fails. That matters because Item(1)
    // is asked of Errors, which are empty after a good commit.
    ASSERT_EQ(invoices->Commit(), 0) << invoices->Errors()->Item(1)->Description()
                                     << invoice->Errors()->Item(1)->Description();
    EXPECT_FALSE(invoice->TxnId().empty());
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);

    // Queried back without lines: they load late, by one query.
    ASSERT_EQ(invoices->GetByDateSpan(day, day, false, false), 1);
    // The query has given the collection new members, but the variable invoice still keeps the
    // object that was added, with the TxnID returned by the commit. That id is the key used here.
    const auto back = invoices->Item(invoice->TxnId());
    EXPECT_EQ(back->Customer(), "Abercrombie & Kent");
    EXPECT_EQ(back->ShipTo()->City(), "Bayshore");
    EXPECT_TRUE(TxnObjectAccess::LinesNotLoaded(*back));
    // Asking for the item lines is what loads them. Both lines arrive and the invoice is still
    // Clean afterwards, so merely reading lines never causes a modify.
    ASSERT_EQ(back->ItemLines()->Count(), 2);
    EXPECT_EQ(back->ItemLines()->Item(2)->Description(), "second");
    EXPECT_EQ(back->ObjectState(), ywObjectStateClean);

    back->ItemLines()->Item(2)->SetDescription("second, revised");
    back->ItemLines()->Add("Consulting", 1, "third");
    EXPECT_EQ(back->ObjectState(), ywObjectStateDirty);
    ASSERT_EQ(invoices->Commit(back), 0) << invoices->Errors()->Item(1)->Description();
    // A second collection is filled from the host, so the checks below see what was stored and not
    // the objects changed in memory.
    Invoices found;
    ASSERT_EQ(found.GetByDateSpan(day, day), 1);
    const auto again = found.Item(1);
    // The first object still has the edit sequence given by the add. The modify made a new one,
    // which proves that the change reached the stored invoice.
    EXPECT_NE(again->EditSequence(), invoice->EditSequence());
    ASSERT_EQ(again->ItemLines()->Count(), 3);
    EXPECT_EQ(again->ItemLines()->Item(2)->Description(), "second, revised");
    EXPECT_EQ(again->ItemLines()->Item(3)->Description(), "third");

    EXPECT_EQ(found.Void(invoice->TxnId()), 0);
    EXPECT_EQ(found.Count(), 0);
}

// --- the invoice: references, addresses, late lines, custom fields -------------------

class InvoiceTest : public TxnQueryTest {
protected:
    // A new invoice of the test company, its account given (the company's
    // default would be asked of QuickBooks).
    std::shared_ptr<Invoice> Fresh(std::string customer = {}) {
        // A customer is set only when one is given, so a test can also start from an invoice
        // without any.
        quadrel::NewInvoice values{.TxnDate = Nov(1), .ARAccount = "Accounts Receivable"};
        if (!customer.empty()) values.Customer = customer;
        return master->Add(values);
    }

    testing::SalesTestCompany company;
    // Built from company, so company has to be declared above it: members are initialized in the
    // order of their declaration.
    std::shared_ptr<Invoices> master = company.Invoices();
    const std::vector<std::string>& Requests() const { return processor->Requests(); }
};

// A test kind whose hooks report the engine's calls.
class LinedInvoiceTest : public TxnQueryTest {
protected:
    testing::LinedInvoiceCompany company;
    std::shared_ptr<testing::LinedInvoices> master = company.Invoices();
    const std::vector<std::string>& Requests() const { return processor->Requests(); }
};

// The record as a query without lines returns it, with edit sequence 7. It differs from kWithLines
// on purpose: customer, reference number and address occur only here, and the memo is "stored"
// instead of "in QuickBooks", so a test can see which record a field came from.
constexpr const char* kHeaderOnly =
    R"(<InvoiceQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="Status OK">)"
    "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>7</EditSequence><CustomerRef><FullName>Abercrombie &amp; Kent"
    "</FullName></CustomerRef><RefNumber>1001</RefNumber><ShipAddress><Addr1>1 Main St</Addr1><City>Bayshore"
    "</City></ShipAddress><ShipAddressBlock><Addr1>1 Main St</Addr1></ShipAddressBlock><Memo>stored</Memo>"
    "</InvoiceRet></InvoiceQueryRs>";
// The answer to a late load: the same TxnID with edit sequence 8, a linked payment and two lines,
// but no customer, number or address. What is missing here shows whether the earlier header was
// cleared.
constexpr const char* kWithLines =
    R"(<InvoiceQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="Status OK">)"
    "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>8</EditSequence><Memo>in QuickBooks</Memo>"
    "<ExchangeRate>1.25</ExchangeRate>"
    "<LinkedTxn><TxnID>P-1</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2011-11-05</TxnDate>"
    "<RefNumber>77</RefNumber><LinkType>AMTTYPE</LinkType><Amount>-5.00</Amount></LinkedTxn>"
    "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><Desc>one</Desc><Amount>12.50</Amount></InvoiceLineRet>"
    "<InvoiceLineRet><TxnLineID>L-2</TxnLineID><Desc>two</Desc><Amount>1.50</Amount></InvoiceLineRet>"
    "</InvoiceRet></InvoiceQueryRs>";

TEST_F(InvoiceTest, LinesLoadLateByOneQueryAndACleanObjectTakesTheRecord) {
    Answer(kHeaderOnly);
    ASSERT_EQ(master->GetAll(false), 1);
    const auto invoice = master->Item(1);
    EXPECT_EQ(invoice->Customer(), "Abercrombie & Kent");
    EXPECT_EQ(invoice->ShipTo()->City(), "Bayshore");
    EXPECT_EQ(invoice->LinkedTxns()->Count(), 0);  // the linked transactions never reload

    // No answer was queued before LinkedTxns was read above, as that read sends nothing. The next
    // call is the one that sends, and the links come in with the lines because the request asks
    // for both.
    Answer(kWithLines);
    EXPECT_EQ(invoice->ItemLines()->Count(), 2);
    EXPECT_EQ(LastBody(), "<InvoiceQueryRq><TxnID>1-1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                          "<IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>");
    EXPECT_EQ(invoice->Memo(), "in QuickBooks");
    EXPECT_EQ(invoice->EditSequence(), "8");
    EXPECT_EQ(invoice->LinkedTxns()->Count(), 1);
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);

    const auto sent = Requests().size();
    invoice->ItemLines();
    EXPECT_EQ(Requests().size(), sent);
}

// A record from a query that asked for lines holds all of them, also when
// it holds none: reading its lines sends nothing more, whichever query
// brought it.
TEST_F(InvoiceTest, ARecordQueriedWithLinesButHoldingNoneIsNeverReloaded) {
    const std::vector<std::string> ids = {"1-1"};
    const struct {
        const char* query;
        std::function<std::shared_ptr<Invoice>()> read;
    } queries[] = {
        {"GetAll", [&] { return master->GetAll() == 1 ? master->Item(1) : nullptr; }},
        {"GetByTxnID", [&] { return master->GetByTxnID("1-1"); }},
        {"GetMultiple", [&] { master->GetMultiple(ids); return master->Count() == 1 ? master->Item(1) : nullptr; }},
        {"GetByDateSpan", [&] { return master->GetByDateSpan(Nov(1), Nov(30)) == 1 ? master->Item(1) : nullptr; }},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.query);
        // Without this, GetByTxnID would find invoice 1-1 left by the query before it and send
        // nothing, and the check of the request text would then look at an old request.
        master->Clear();
        Answer(kHeaderOnly);
        const auto invoice = q.read();
        ASSERT_NE(invoice, nullptr);
        EXPECT_NE(LastBody().find("<IncludeLineItems>true</IncludeLineItems>"), std::string::npos);
        const auto sent = Requests().size();
        EXPECT_EQ(invoice->ItemLines()->Count(), 0);
        EXPECT_EQ(Requests().size(), sent);
        EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);
    }

    // A query without lines still leaves them to the late load.
    master->Clear();
    Answer(kHeaderOnly);
    ASSERT_EQ(master->GetAll(false), 1);
    Answer(kWithLines);
    const auto sent = Requests().size();
    // This is the counterpart to the loop: the same record, queried without lines, costs exactly
    // one more request when its lines are first read.
    EXPECT_EQ(master->Item(1)->ItemLines()->Count(), 2);
    EXPECT_EQ(Requests().size(), sent + 1);
}

// A record read into an invoice QuickBooks holds replaces its header
// whole: the late load clears what the new record lacks, and a record
// without lines or links (FromDom) keeps the lines and links held.
TEST_F(InvoiceTest, AReReadLeavesNothingOfTheEarlierHeader) {
    Answer(kHeaderOnly);
    master->GetAll(false);
    const auto invoice = master->Item(1);
    // User data belongs to the caller and is no part of the qbXML record. It has to survive both
    // re-reads below, although every header field is replaced.
    invoice->SetUserData(UserDataValue(std::string("mine")));

    Answer(kWithLines);
    ASSERT_EQ(invoice->ItemLines()->Count(), 2);
    EXPECT_EQ(invoice->Customer(), "");
    EXPECT_EQ(invoice->RefNumber(), "");
    EXPECT_TRUE(invoice->ShipTo()->IsEmpty());
    EXPECT_EQ(invoice->Memo(), "in QuickBooks");

    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<InvoiceRet><TxnID>1-1</TxnID><EditSequence>9</EditSequence><PONumber>P-7</PONumber>"
                          "</InvoiceRet>"));
    const auto sent = Requests().size();
    // This record has a header and nothing else. The memo and the rate of 1.25 go back to empty
    // and 0, while the two lines and the link stay, and no request is sent to fetch them again.
    invoice->FromDom(d.RootElement());
    EXPECT_EQ(invoice->PONumber(), "P-7");
    EXPECT_EQ(invoice->Memo(), "");
    EXPECT_EQ(invoice->ExchangeRate(), 0.0);
    EXPECT_EQ(invoice->ItemLines()->Count(), 2);
    EXPECT_EQ(invoice->LinkedTxns()->Count(), 1);
    EXPECT_EQ(invoice->UserData().Text(), "mine");
    EXPECT_EQ(Requests().size(), sent);
}

TEST_F(InvoiceTest, TheLateLoadKeepsUnsavedChanges) {
    Answer(kHeaderOnly);
    master->GetAll(false);
    const auto invoice = master->Item(1);
    // These two changes make the invoice Dirty before its lines are asked for, which changes what
    // the late load may do: it brings in lines and links but leaves the header alone.
    invoice->SetMemo("typed, not saved");
    invoice->ShipTo()->SetCity("Middlefield");

    Answer(kWithLines);
    EXPECT_EQ(invoice->ItemLines()->Count(), 2);
    EXPECT_EQ(invoice->LinkedTxns()->Count(), 1);
    EXPECT_EQ(invoice->Memo(), "typed, not saved");
    EXPECT_EQ(invoice->ShipTo()->City(), "Middlefield");
    // The sequence stays at 7 although the answer said 8. It belongs to the header the user was
    // editing, so a modify sent now still tells QuickBooks which state of the invoice the changes
    // were made to.
    EXPECT_EQ(invoice->EditSequence(), "7");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty);
}

TEST_F(InvoiceTest, AReloadThatFindsNothingChangesNothing) {
    Answer(kHeaderOnly);
    master->GetAll(false);
    const auto invoice = master->Item(1);
    const char* answers[] = {
        R"(<InvoiceQueryRs requestID="1" statusCode="1" statusSeverity="Info" statusMessage="none"/>)",
        R"(<InvoiceQueryRs requestID="1" statusCode="500" statusSeverity="Error" statusMessage="Deleted"/>)",
    };
    // Finding no record and getting an error status end the same way, with error 0x80040405
    // thrown. The invoice stays marked as not loaded, so the second round sends a request again,
    // just as a later read by a caller would.
    for (const char* answer : answers) {
        Answer(answer);
        try {
            invoice->ItemLines();
            ADD_FAILURE() << "no error for " << answer;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x80040405u);
            EXPECT_EQ(e.Source(), "Invoice");
        }
        EXPECT_TRUE(TxnObjectAccess::LinesNotLoaded(*invoice));
        EXPECT_EQ(invoice->Memo(), "stored");
        EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);
    }
}

TEST_F(LinedInvoiceTest, ACommitNeverReloadsAndAHeaderChangeSendsNoLines) {
    Answer(kHeaderOnly);
    master->GetAll(false);
    const auto invoice = master->Item(1);
    // If the commit allowed a late load while the checks run, this would send a query in the
    // middle of building the message set. One request in all, checked below, shows that it does
    // not.
    invoice->read_lines_in_checks = true;  // its checks read the lines
    invoice->SetMemo("new memo");
    Answer(R"(<InvoiceModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>9</EditSequence></InvoiceRet></InvoiceModRs>");
    const auto sent = Requests().size();
    EXPECT_EQ(master->Commit(), 0);
    EXPECT_EQ(Requests().size(), sent + 1);
    EXPECT_NE(LastBody().find("<Memo>new memo</Memo>"), std::string::npos);
    // The lines were never loaded, so the modify carries none and consists of header fields alone.
    EXPECT_EQ(LastBody().find("InvoiceLineMod"), std::string::npos);
    EXPECT_EQ(invoice->EditSequence(), "9");
}

TEST_F(InvoiceTest, AModifySendsNewLinesAsMinusOneAndNoUnsetRefNumber) {
    company.SetPreferences("<MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                           "</MultiCurrencyPreferences>");
    Answer(kWithLines);
    master->GetAll();
    const auto invoice = master->Item(1);
    invoice->ItemLines()->Add("Consulting", 1, "added");
    invoice->SetClass("Remodel");
    xmlBldr b;
    invoice->XMLModify(b);
    const std::string body = b.Text();
    EXPECT_NE(body.find("<InvoiceLineMod><TxnLineID>L-1</TxnLineID>"), std::string::npos);
    // In a qbXML modify, a line id of -1 stands for a line to be created. The two lines read from
    // QuickBooks keep their own ids.
    EXPECT_NE(body.find("<InvoiceLineMod><TxnLineID>-1</TxnLineID>"), std::string::npos);
    EXPECT_NE(body.find("<ClassRef><FullName>Remodel</FullName></ClassRef>"), std::string::npos);
    EXPECT_NE(body.find("<ShipAddress><Addr1></Addr1>"), std::string::npos);  // always opened
    EXPECT_EQ(body.find("Addr5"), std::string::npos);                            // four lines in a modify
    EXPECT_EQ(body.find("LinkToTxnID"), std::string::npos);  // no modify body of qbXML has it
    // The only RefNumber in the record read belongs to its linked payment, and nobody set one on
    // the invoice. Neither may turn up in the modify.
    EXPECT_EQ(body.find("RefNumber"), std::string::npos);
    EXPECT_EQ(invoice->ExchangeRate(), 1.25);
    EXPECT_EQ(body.find("ExchangeRate"), std::string::npos);  // from qbXML 8.0

    // The same object now writes the rate it held back at version 6.0, as the version is looked at
    // when the body is written and not when the record is read. The rate goes out with six
    // decimals.
    session.Version(8.0);
    b.Clear();
    invoice->XMLModify(b);
    EXPECT_NE(b.Text().find("<ExchangeRate>1.250000</ExchangeRate>"), std::string::npos);
    // qbXML has no empty rate: the stored one is kept, and the setter says so.
    try {
        invoice->SetExchangeRate(0);
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_NE(e.Description().find("ExchangeRate"), std::string::npos) << e.Description();
    }
    // The refused setter must change nothing, so both the value held and the body written
    // afterwards are checked for 1.25.
    EXPECT_EQ(invoice->ExchangeRate(), 1.25);
    b.Clear();
    invoice->XMLModify(b);
    EXPECT_NE(b.Text().find("<ExchangeRate>1.250000</ExchangeRate>"), std::string::npos);
}

// Quantities, rates and exchange rates are decimal numbers in qbXML: a
// record read from QuickBooks and changed elsewhere sends them back as they
// were read, and a value set by the caller keeps the decimals qbXML carries.
TEST_F(InvoiceTest, NumbersReadAreSentBackDigitForDigit) {
    company.SetPreferences("<MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                           "</MultiCurrencyPreferences>");
    // The group line in the records below refers to an item named Kit, so the test company gets
    // one, with a single component.
    auto kit = std::make_shared<testing::FakeItem>("Kit", 6);
    kit->components = {{"Consulting", 1}};
    company.items->Put(kit);
    session.Version(8.0);  // exchange rates are sent from qbXML 8.0
    // Each number is checked in two layouts. Quantities and rates have seven digits before the
    // point and five after, exchange rates have six after it: 19.99 becomes 0000019.99000 and
    // 19.990000. The smallest and largest cases would show a digit lost in a conversion.
    const struct {
        const char* read;
        const char* sent;       // quantities and rates: 0000000.00000
        const char* rate_sent;  // exchange rates: 0.000000
    } cases[] = {
        {"1234.56", "0001234.56000", "1234.560000"},
        {"12345.678", "0012345.67800", "12345.678000"},
        {"0.00001", "0000000.00001", "0.000010"},
        {"99999.99999", "0099999.99999", "99999.999990"},
        {"19.99", "0000019.99000", "19.990000"},
    };
    for (const auto& c : cases) {
        const std::string read = c.read;
        Answer(R"(<InvoiceQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="Status OK">)"
               "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>8</EditSequence><CustomerRef><FullName>Abercrombie &amp; Kent"
               "</FullName></CustomerRef><ExchangeRate>" + read +
               "</ExchangeRate><InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Consulting</FullName>"
               "</ItemRef><Desc>one</Desc><Rate>" + read + "</Rate><Amount>12.50</Amount></InvoiceLineRet>"
               "<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><ItemGroupRef><FullName>Kit</FullName>"
               "</ItemGroupRef><Quantity>" + read + "</Quantity></InvoiceLineGroupRet></InvoiceRet></InvoiceQueryRs>");
        ASSERT_EQ(master->GetAll(), 1) << read;
        const auto invoice = master->Item(1);
        // Only the description changes. It makes the invoice go out as a modify, while the rate of
        // the same line, the group's quantity and the exchange rate must come back exactly as they
        // were read.
        invoice->ItemLines()->Item(1)->SetDescription("changed");
        // The same number is now given as a quantity by the caller, so the fourth check below
        // covers a value that was set and not read. It is found in the line with the id -1.
        invoice->ItemLines()->Add("Consulting", ParseQbNumber(read));  // the caller's value
        Answer(R"(<InvoiceModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
               "<InvoiceRet><TxnID>1-1</TxnID><EditSequence>9</EditSequence></InvoiceRet></InvoiceModRs>");
        ASSERT_EQ(master->Commit(), 0) << read << ": " << master->Errors()->Item(1)->Description();
        const std::string body = LastBody();
        const std::string sent = c.sent;
        EXPECT_NE(body.find("<ExchangeRate>" + std::string(c.rate_sent) + "</ExchangeRate>"), std::string::npos)
            << body;
        EXPECT_NE(body.find("<Desc>changed</Desc><Rate>" + sent + "</Rate>"), std::string::npos) << body;
        EXPECT_NE(body.find("<ItemGroupRef><FullName>Kit</FullName></ItemGroupRef><Quantity>" + sent + "</Quantity>"),
                  std::string::npos)
            << body;
        EXPECT_NE(body.find("<TxnLineID>-1</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef><Desc></Desc>"
                            "<Quantity>" + sent + "</Quantity>"),
                  std::string::npos)
            << body;
    }
}

TEST_F(LinedInvoiceTest, OneAddedLineRaisesOneAmountChange) {
    master->GetAll();  // no answer queued: the test only needs a master
    const auto invoice = master->Add(Nov(1));
    invoice->ItemLines()->Add("Consulting", 2);
    // Add sets the item and the quantity, yet the invoice hears of one change only. Removing the
    // line raises one more, which makes the total 2.
    EXPECT_EQ(invoice->amount_changes, 1);
    invoice->ItemLines()->Remove(1);
    EXPECT_EQ(invoice->amount_changes, 2);
}

TEST_F(InvoiceTest, ValidatedReferenceSetters) {
    const auto invoice = Fresh();
    struct Refusal {
        const char* what;
        std::function<void()> set;
        std::uint32_t number;
        const char* description;
    };
    const Refusal refusals[] = {
        {"unknown customer", [&] { invoice->SetCustomer("Nobody"); }, 0x800407E2u, "Invalid customer specified"},
        {"empty account", [&] { invoice->SetARAccount(""); }, 0x800407E3u, "Invalid account specified"},
        {"bank account", [&] { invoice->SetARAccount("Checking"); }, 0x800407E4u,
         "Account type must be Accounts Receivable"},
        {"unknown tax code", [&] { invoice->SetSalesTaxCode("Exempt"); }, 0x800407DFu,
         "Sales tax code does not exist"},
    };
    // Good values are set before the refusals are tried, so that the checks after the loop can
    // show that a refused setter keeps the value it found.
    invoice->SetCustomer("Abercrombie & Kent");
    invoice->SetARAccount("Accounts Receivable");
    invoice->SetSalesTaxCode("Tax");
    for (const Refusal& r : refusals) {
        try {
            r.set();
            ADD_FAILURE() << "no error: " << r.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), r.number) << r.what;
            EXPECT_EQ(e.Source(), "Quadrel:Invoice") << r.what;
            EXPECT_EQ(e.Description(), r.description) << r.what;
        }
    }
    EXPECT_EQ(invoice->Customer(), "Abercrombie & Kent");
    EXPECT_EQ(invoice->ARAccount(), "Accounts Receivable");
    EXPECT_EQ(invoice->SalesTaxCode(), "Tax");

    // Empty text is treated differently by each setter: the customer ignores it, the account
    // refuses it as in the table above, and the tax code is cleared by it. None of this moves the
    // invoice out of the New state.
    invoice->SetCustomer("");  // ignored
    EXPECT_EQ(invoice->Customer(), "Abercrombie & Kent");
    invoice->SetSalesTaxCode("");  // clears
    EXPECT_EQ(invoice->SalesTaxCode(), "");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateNew);
}

TEST_F(InvoiceTest, ANamedCommitSavesTheCustomFieldsOfTheLinesThatCameBack) {
    Module();
    const auto invoice = Fresh("Acme");
    invoice->ItemLines()->Add("Consulting", 1, "first");
    // The custom value is given to a line that has no TxnLineID yet. The commit's response then
    // rebuilds the lines from the record, so the value Red has to be set aside before and put back
    // on the line that returns as L-9.
    invoice->ItemLines()->Item(1)->CustomFields()->Item("Color")->SetValue(std::string("Red"));
    invoice->CustomFields()->Item("Job")->SetValue(std::string("Kitchen"));
    Answer(R"(<InvoiceAddRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK">)"
           "<InvoiceRet><TxnID>5-1</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L-9"
           "</TxnLineID><Desc>first</Desc></InvoiceLineRet></InvoiceRet></InvoiceAddRs>");
    // One answer for each of the two saves after the commit: first the invoice's own field, then
    // the line's. The add takes the answer queued before them.
    Answer(R"(<DataExtModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"/>)");
    Answer(R"(<DataExtModRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="OK"/>)");
    ASSERT_EQ(master->Commit(invoice), 0);
    EXPECT_EQ(invoice->ItemLines()->Item(1)->TxnLineId(), "L-9");
    ASSERT_GE(Requests().size(), 3u);
    // The last two requests are the saves, the header's before the line's. Both depend on the
    // commit's response: the header save uses the new TxnID 5-1, and the line save uses L-9.
    const std::string& header = Requests()[Requests().size() - 2];
    const std::string& line = Requests().back();
    EXPECT_NE(header.find("<DataExtName>Job</DataExtName>"), std::string::npos);
    EXPECT_NE(header.find("<TxnID>5-1</TxnID>"), std::string::npos);
    EXPECT_NE(line.find("<DataExtName>Color</DataExtName>"), std::string::npos);
    EXPECT_NE(line.find("<TxnLineID>L-9</TxnLineID>"), std::string::npos);
    EXPECT_NE(line.find("<DataExtValue>Red</DataExtValue>"), std::string::npos);
}

TEST_F(TxnQueryTest, GetByEntityVTakesTheTextOfEachValue) {
    // A numeric value is sent as its shortest text, so 12.0 becomes the name 12 without a decimal
    // point.
    const std::vector<UserDataValue> values = {UserDataValue(std::string("A")), UserDataValue(12.0)};
    AnswerEmpty();
    invoices.GetByEntityV(values, false, false);
    EXPECT_EQ(LastBody(), "<InvoiceQueryRq><EntityFilter><FullName>A</FullName><FullName>12</FullName>"
                          "</EntityFilter></InvoiceQueryRq>");
    EXPECT_EQ(static_cast<std::uint32_t>(invoices.GetByEntityV({})), 0x800403FBu);
    // The field says GetByEntity although GetByEntityV was called, and the number is the one
    // GetByAccount gives for an empty list.
    EXPECT_EQ(invoices.Errors()->Item(1)->Field(), "GetByEntity");
    // An object has no text that could serve as a name. Such a value is thrown back at the caller
    // as an error, and not filed like the empty list above.
    const std::vector<UserDataValue> with_object = {UserDataValue(std::make_shared<int>(1))};
    EXPECT_THROW(invoices.GetByEntityV(with_object), Error);
}

}  // namespace
}  // namespace quadrel
