// The purchase forms against a recording processor and the test company's
// lists: a bill's due dates and discount from its terms, its add body per
// host country, its looked-up setters, Validate's rules, the queries of the
// collections and the late line load; a purchase order's add body, what its
// vendor, ship-to entity and Add bring along, its state and the two passes
// of its numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/purchases/Checks.h"
#include "library/purchases/CreditCards.h"
#include "library/purchases/testing/PurchasesTestSupport.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/Estimates.h"
#include "library/sales/Invoices.h"
#include "library/sales/SalesReceipts.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "library/session/testing/NumberingTest.h"
#include "library/session/testing/SessionTestSupport.h"

namespace quadrel {
namespace {

// Takes year, month, day, so Day(2024, 3, 1) is 1 March 2024 and the tables below read in the same
// order as the qbXML dates they are compared with.
OleDate Day(int year, int month, int day) { return OleDate::FromParts(year, month, day); }

using testing::Body;
using testing::CommitAnswer;
using testing::ElementsOf;
using testing::Has;
using testing::QueryAnswer;
using testing::Raised;
using testing::RaisedBy;

// Shared ground of the tests: a session that records what is sent and returns the replies a test
// prepares. The usual order is Answer first, then the call that reads, then a look at LastBody or
// Sent. Session settings such as the version and the country are changed in mid-test on purpose,
// because forms and collections consult them at each call. googletest builds the fixture anew for
// each test, so such a change does not reach the next one.
class PurchasesTest : public testing::AnsweredSessionTest {
protected:
    PurchasesTest() : AnsweredSessionTest("Quadrel purchases tests") {}
    // Must stay above the four collections: members are initialised in the order of declaration,
    // and each collection is fetched from this company.
    testing::PurchasesTestCompany company;
    std::shared_ptr<Bills> bills = company.Bills();
    std::shared_ptr<VendorCredits> credits = company.VendorCredits();
    std::shared_ptr<ItemReceipts> receipts = company.ItemReceipts();
    std::shared_ptr<PurchaseOrders> orders = company.PurchaseOrders();
};

// --- a bill's due date and discount --------------------------------------------------------

TEST_F(PurchasesTest, ABillsDueDateFollowsItsTerms) {
    // One row adds a bill with these terms, then dates it; the expected due date is the terms'
    // rule applied to that date.
    struct Case {
        std::string terms;
        OleDate txn_date, due_date;
    };
    // Without terms a bill falls due ten days on, 1 March giving 11 March. Net 30 counts days: 31
    // January 2024 plus 29 reaches 29 February, plus one more is 1 March. A day-of-month rule
    // takes this month's 15th from 1 January but next month's from 10 January, although the 15th
    // is still ahead then, and it crosses the year from 31 December. The 31st of a 28-day February
    // runs on three days, to 3 March.
    const Case cases[] = {
        {"", Day(2024, 3, 1), Day(2024, 3, 11)},
        {"Net 30", Day(2024, 1, 31), Day(2024, 3, 1)},
        {"15th", Day(2024, 1, 1), Day(2024, 1, 15)},
        {"15th", Day(2024, 1, 10), Day(2024, 2, 15)},
        {"15th", Day(2024, 1, 20), Day(2024, 2, 15)},
        {"15th", Day(2024, 12, 31), Day(2025, 1, 15)},
        {"31st", Day(2023, 2, 10), Day(2023, 3, 3)},
    };
    for (const Case& c : cases) {
        const auto bill = bills->Add({.Terms = c.terms});
        // The date is set after the add so that the setter has to recompute the due date; a date
        // handed to Add would test only the first calculation.
        bill->SetTxnDate(c.txn_date);
        // Dates are compared as text so that a failing row prints them readably, along with the
        // terms and the transaction date.
        EXPECT_EQ(FormatQbDate(bill->DueDate()), FormatQbDate(c.due_date)) << c.terms << " " << FormatQbDate(c.txn_date);
    }
}

// A due date given survives the add, which sets it last; a transaction
// date set after a due date gives the terms' due date instead, and a due
// date set after the transaction date stays.
TEST_F(PurchasesTest, ATxnDateSetAfterTheDueDateGivesTheTermsDueDate) {
    // The vendor brings Net 30, which from 1 February would give 2 March; the 20 February asked
    // for must win over it.
    const auto bill = bills->Add({.Vendor = "Hardware & Co", .TxnDate = Day(2024, 2, 1), .DueDate = Day(2024, 2, 20)});
    EXPECT_EQ(bill->Terms(), "Net 30");  // the vendor's own
    EXPECT_EQ(FormatQbDate(bill->DueDate()), "2024-02-20");
    // 5 February 2024 plus 30 days is 6 March: 24 days to the 29th, then six more. The due date
    // given to Add is overwritten.
    bill->SetTxnDate(Day(2024, 2, 5));
    EXPECT_EQ(FormatQbDate(bill->DueDate()), "2024-03-06");
    // Set last, a due date stands against the terms until the terms or the transaction date are
    // set again.
    bill->SetDueDate(Day(2024, 2, 25));
    EXPECT_EQ(FormatQbDate(bill->DueDate()), "2024-02-25");
    // Terms set anew give their due date.
    bill->SetTerms("Net 30");
    EXPECT_EQ(FormatQbDate(bill->DueDate()), "2024-03-06");
    // A vendor without terms keeps the bill's.
    bill->SetVendor("Plain Vendor");
    EXPECT_EQ(bill->Terms(), "Net 30");
    // An empty terms name changes nothing, an unknown one raises.
    bill->SetTerms("");
    EXPECT_EQ(bill->Terms(), "Net 30");
    // A lookup by name decides here: a name the company's terms do not include is an error,
    // whereas the empty name just above is simply ignored.
    EXPECT_EQ(RaisedBy([&] { bill->SetTerms("Net 99"); }).number, 0x800407D4u);
}

// An order treats a due date set by hand differently from a bill. While the date still comes from
// the vendor's terms it follows the transaction date: 17 June gives 17 July, 1 July gives 31 July.
// Once SetDueDate has been called, a later SetTxnDate leaves it alone, where a bill would
// recompute it. Code shared by the two forms has to keep this difference.
TEST_F(PurchasesTest, AnOrdersDueDateFromItsVendorsTermsFollowsALaterTxnDate) {
    const auto order = orders->Add({.Vendor = "Hardware & Co", .TxnDate = Day(2024, 6, 17)});
    EXPECT_EQ(order->Terms(), "Net 30");
    EXPECT_EQ(FormatQbDate(order->DueDate()), "2024-07-17");
    order->SetTxnDate(Day(2024, 7, 1));
    EXPECT_EQ(FormatQbDate(order->DueDate()), "2024-07-31");
    // 1 September is no result of Net 30 from either date used here, so finding it unchanged after
    // the next SetTxnDate shows that nothing was recomputed.
    order->SetDueDate(Day(2024, 9, 1));
    order->SetTxnDate(Day(2024, 6, 17));
    EXPECT_EQ(FormatQbDate(order->DueDate()), "2024-09-01");
}

// A bill without terms has neither a discount date nor a discount, and both getters then give
// their empty values instead of raising. With terms, the date is counted from the transaction date
// and the amount is taken from the bill's current amount due.
TEST_F(PurchasesTest, TheDiscountIsTheTermsPercentageOfTheAmountDue) {
    const auto bill = bills->Add({.TxnDate = Day(2024, 1, 1)});
    EXPECT_EQ(bill->DiscountDate(), OleDate{});
    EXPECT_EQ(bill->DiscountAmount(), Amount{});
    // The percentage of the amount is worked out to the ten-thousandth
    // before it is rounded to cents: 3 % of 0.80 is 0.0240, so 0.02.
    struct Case {
        std::string terms;
        double amount_due, discount;
    };
    // Net 30 carries a discount of 2 % here: 1234.56 times 0.02 is 24.6912, so 24.69. In both rows
    // the discount runs ten days, from 1 to 11 January.
    const Case cases[] = {{"Net 30", 1234.56, 24.69}, {"3% 10 Net 30", 0.80, 0.02}};
    for (const Case& c : cases) {
        const auto discounted = bills->Add({.TxnDate = Day(2024, 1, 1), .Terms = c.terms});
        // The amount due is never set directly; adding the expense line is enough to move it, and
        // the discount is read after that.
        discounted->ExpenseLines()->Add("Rent Expense", Amount::FromDouble(c.amount_due));
        EXPECT_EQ(discounted->AmountDue(), Amount::FromDouble(c.amount_due));
        EXPECT_EQ(discounted->DiscountAmount(), Amount::FromDouble(c.discount)) << c.terms;
        EXPECT_EQ(FormatQbDate(discounted->DiscountDate()), "2024-01-11");
    }
}

// --- the add body ------------------------------------------------------------------------------

TEST_F(PurchasesTest, ABillsAddBodyOutsideTheUSCarriesItsTaxCodeBeforeTheLinks) {
    // The element list depends on both the qbXML version and the country, so both are fixed before
    // the bill is made.
    session.Version(6.0);
    Session().Country = "CA";
    const auto bill = bills->Add({.Vendor = "Hardware & Co", .Memo = "parts"});
    bill->SetAPAccount("Accounts Payable");
    bill->SetSalesTaxCode("G");
    bill->LinkedTxns()->Add("PO-1");
    bill->LinkedTxns()->Add("PO-2");
    bill->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(500));
    bill->ItemLines()->Add("Widget", 2);
    // Some elements come without a setter in this test: TermsRef and DueDate follow from the
    // vendor's Net 30, TxnDate from the new bill's default, and IsTaxIncluded from the non-US
    // body. qbXML prescribes the order of elements in a request, which is why the whole sequence
    // is compared and not only the presence of its parts.
    EXPECT_EQ(ElementsOf(Body(*bill)),
              (std::vector<std::string>{"VendorRef", "APAccountRef", "TxnDate", "DueDate", "TermsRef", "Memo",
                                        "IsTaxIncluded", "SalesTaxCodeRef", "LinkToTxnID", "LinkToTxnID",
                                        "ExpenseLineAdd", "ItemLineAdd"}));
    // Each link becomes an element of its own, in the order in which the links were added.
    EXPECT_TRUE(Has(Body(*bill), "<LinkToTxnID>PO-1</LinkToTxnID><LinkToTxnID>PO-2</LinkToTxnID>"));

    // The same bill, untouched, gives another body once the country changes. The body is built
    // afresh at each call: the tax code is still held by the bill but is left out for the US,
    // together with IsTaxIncluded.
    Session().Country = "US";
    EXPECT_EQ(ElementsOf(Body(*bill)),
              (std::vector<std::string>{"VendorRef", "APAccountRef", "TxnDate", "DueDate", "TermsRef", "Memo",
                                        "LinkToTxnID", "LinkToTxnID", "ExpenseLineAdd", "ItemLineAdd"}));
    // Set once, also empty, RefNumber travels.
    bill->SetRefNumber("");
    EXPECT_TRUE(Has(Body(*bill), "<RefNumber></RefNumber>"));
}

// Each looked-up setter asks the company's lists before it stores anything, so a refused name
// leaves the field as it was. The error numbers tell the cases apart: vendor, account and tax code
// each have their own for an unknown name, and an account that exists but is of the wrong type has
// another.
TEST_F(PurchasesTest, TheLookedUpSettersRefuseWhatTheCompanyDoesNotHold) {
    const auto bill = bills->Add();
    const Raised vendor = RaisedBy([&] { bill->SetVendor("Nobody"); });
    EXPECT_EQ(vendor.number, 0x800407D3u);
    EXPECT_EQ(vendor.source, "Quadrel:Bill");
    EXPECT_EQ(vendor.description, "Vendor does not exist");
    // Unlike SetTerms, which ignores an empty name, SetVendor treats it as a vendor that does not
    // exist.
    EXPECT_EQ(RaisedBy([&] { bill->SetVendor(""); }).number, 0x800407D3u);
    // Sales is found in the chart of accounts but is not of type Accounts Payable, hence the type
    // error; Nowhere is not found at all and gives a different number.
    const Raised income = RaisedBy([&] { bill->SetAPAccount("Sales"); });
    EXPECT_EQ(income.number, 0x800407F1u);
    EXPECT_EQ(income.description, "Account type must be Accounts Payable");
    EXPECT_EQ(RaisedBy([&] { bill->SetAPAccount("Nowhere"); }).number, 0x800403F6u);
    EXPECT_EQ(RaisedBy([&] { bill->SetSalesTaxCode("Q"); }).number, 0x800407DFu);
    // The refusals above must have stored nothing, not even the name that failed.
    EXPECT_TRUE(bill->Vendor().empty());
    EXPECT_TRUE(bill->APAccount().empty());
}

TEST_F(PurchasesTest, AStoredBillRefusesFlaggedChangesUpToQbxml2) {
    // The reply is prepared before GetByTxnID asks for it. The bill parsed from it counts as
    // stored, and only stored forms are held to the rule on changes checked below.
    Answer(QueryAnswer("Bill", "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Plain Vendor"
                               "</FullName></VendorRef><TxnDate>2024-01-01</TxnDate><AmountDue>10.00</AmountDue>"
                               "<ExpenseLineRet><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent Expense"
                               "</FullName></AccountRef><Amount>10.00</Amount></ExpenseLineRet>"));
    const auto bill = bills->GetByTxnID("7-1");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->AmountDue(), Amount::FromWhole(10));
    // The version is lowered after the bill has been read. The setter looks at the session at the
    // moment of the call, so the same object refuses a change at 2.0 and accepts it at 3.0.
    session.Version(2.0);
    const Raised refused = RaisedBy([&] { bill->SetMemo("changed"); });
    EXPECT_EQ(refused.number, 0x800403EAu);
    // The source is the bare form name here, while a failed vendor lookup on a bill reports
    // Quadrel:Bill. Callers may compare these texts, so the two spellings are pinned separately.
    EXPECT_EQ(refused.source, "Bill");
    // A refusal must come before the state changes; otherwise a later commit would try to send a
    // bill on which nothing was altered.
    EXPECT_EQ(bill->ObjectState(), ywObjectStateClean);
    session.Version(3.0);
    bill->SetMemo("changed");
    EXPECT_EQ(bill->ObjectState(), ywObjectStateDirty);
    // With true as its second argument Body gives the modify request. It leads with the TxnID and
    // the EditSequence, by which QuickBooks knows the record and the revision that was edited.
    EXPECT_TRUE(Has(Body(*bill, true), "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><VendorRef>"));
}

// A stored line tells its bill of a changed amount as a new one does: the
// amount due follows at once, before any commit.
TEST_F(PurchasesTest, AnEditedStoredExpenseLineMovesTheAmountDueAtOnce) {
    // The stored amount due of 21.00 is the sum of an expense line of 10.00 and an item line of
    // 11.00, so an edit to one line can be told apart from the share of the other.
    Answer(QueryAnswer("Bill", "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Plain Vendor"
                               "</FullName></VendorRef><TxnDate>2024-01-01</TxnDate><AmountDue>21.00</AmountDue>"
                               "<ExpenseLineRet><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent Expense"
                               "</FullName></AccountRef><Amount>10.00</Amount></ExpenseLineRet><ItemLineRet>"
                               "<TxnLineID>9-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
                               "<Amount>11.00</Amount></ItemLineRet>"));
    const auto bill = bills->GetByTxnID("7-1");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->AmountDue(), Amount::FromWhole(21));
    // 25 plus the untouched item line's 11 makes 36. The stored total of 21 must give way to the
    // sum of the lines without another query.
    bill->ExpenseLines()->Item(1)->SetAmount(Amount::FromWhole(25));
    EXPECT_EQ(bill->AmountDue(), Amount::FromWhole(36));
    // The text setter has to notify the bill just as the Amount setter does: 4 plus 11 is 15.
    bill->ExpenseLines()->Item(1)->SetAmountAsString("4");
    EXPECT_EQ(bill->AmountDue(), Amount::FromWhole(15));
    EXPECT_TRUE(Has(Body(*bill, true), "<ExpenseLineMod><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent Expense"
                                       "</FullName></AccountRef><Amount>4.00</Amount>"));
}

// The library's own record of a form: a bill's holds the transactions
// linked to it, an order's and a credit's do not, and an order's addresses
// keep four lines there, as in its modify body.
TEST_F(PurchasesTest, OfThePurchaseFormsOnlyABillsRecordHoldsItsLinkedTransactions) {
    // Set for all three forms so that what differs between their records comes from the form and
    // not from the version.
    session.Version(13.0);
    const std::string link = "<LinkedTxn><TxnID>9-9</TxnID><TxnType>ItemReceipt</TxnType><TxnDate>2024-01-02"
                             "</TxnDate><RefNumber>5</RefNumber><LinkType>QUANTYPE</LinkType><Amount>3.00</Amount>"
                             "</LinkedTxn>";
    const std::string header = "<EditSequence>1</EditSequence><VendorRef><FullName>Plain Vendor</FullName>"
                               "</VendorRef><TxnDate>2024-01-01</TxnDate>";
    // The collections have no common type for GetByTxnID, so each row wraps its own call and hands
    // the form back as yxBase, which is all that XMLQueryRs needs.
    struct Case {
        std::string kind;
        std::function<std::shared_ptr<yxBase>()> read;
        bool holds_links;
    };
    const Case cases[] = {
        {"Bill", [&] { return std::shared_ptr<yxBase>(bills->GetByTxnID("1-1")); }, true},
        {"PurchaseOrder", [&] { return std::shared_ptr<yxBase>(orders->GetByTxnID("1-1")); }, false},
        {"VendorCredit", [&] { return std::shared_ptr<yxBase>(credits->GetByTxnID("1-1")); }, false},
    };
    for (const Case& c : cases) {
        // Every form gets the same record under its own name, with a first and a fifth address
        // line and one linked transaction. What is missing from the output was therefore dropped
        // by the form, not absent from the reply.
        Answer(QueryAnswer(c.kind, "<TxnID>1-1</TxnID>" + header + "<VendorAddress><Addr1>1 Forge Lane</Addr1>"
                                   "<Addr5>Unit 5</Addr5></VendorAddress>" + link));
        const std::shared_ptr<yxBase> form = c.read();
        ASSERT_NE(form, nullptr) << c.kind;
        xmlBldr builder;
        // Writes the form back out as a query response, the format of the library's own record,
        // and not as a request.
        form->XMLQueryRs(builder);
        EXPECT_EQ(Has(builder.Text(), "<LinkedTxn><TxnID>9-9</TxnID>"), c.holds_links) << c.kind;
        EXPECT_FALSE(Has(builder.Text(), "Addr5")) << c.kind;
    }
    // The order's add body names the fifth line.
    EXPECT_TRUE(Has(Body(*orders->Item(1)), "<Addr5>Unit 5</Addr5>"));
}

// --- Validate ----------------------------------------------------------------------------------------

TEST_F(PurchasesTest, ValidateNeedsAVendorAndALineOrALink) {
    // Blank lines of both kinds are added so that the rule on lines fails although the collections
    // are not empty at the start.
    const auto bill = bills->Add();
    bill->ExpenseLines()->Add();
    bill->ExpenseLines()->Add();
    bill->ItemLines()->Add();
    EXPECT_FALSE(bill->Validate());
    // Validate does not stop at the first failure: the missing vendor is listed first, the missing
    // lines second.
    ASSERT_EQ(bill->Errors()->Count(), 2);
    EXPECT_EQ(bill->Errors()->Item(1)->Number(), 0x800407E8u);
    EXPECT_EQ(bill->Errors()->Item(1)->Field(), "Vendor");
    EXPECT_EQ(bill->Errors()->Item(2)->Number(), 0x800407E6u);
    EXPECT_EQ(bill->Errors()->Item(2)->Field(), "2");  // the expense lines walked
    // Blank lines are removed even when Validate returns false. A caller that holds on to a line's
    // position must not expect it to be valid afterwards.
    EXPECT_EQ(bill->ExpenseLines()->Count(), 0);

    bill->SetVendor("Plain Vendor");
    // The link alone satisfies the rule on lines: all the blank ones were removed by the first
    // run, and none has been added since.
    bill->LinkedTxns()->Add("PO-1");
    EXPECT_TRUE(bill->Validate());

    // A line without item that a kept line follows stays.
    const auto second = bills->Add({.Vendor = "Plain Vendor"});
    second->ItemLines()->Add();
    second->ItemLines()->Add("Widget", 1);
    second->ItemLines()->Add();
    EXPECT_TRUE(second->Validate());
    // Of blank, Widget, blank only the trailing blank goes, which leaves two. A loop that removed
    // every blank line would give one and fail here.
    EXPECT_EQ(second->ItemLines()->Count(), 2);
}

// --- queries and the late line load --------------------------------------------------------------------

TEST_F(PurchasesTest, TheQueriesWriteTheirFiltersAndTail) {
    // Exact text is compared to hold the order of the query: the row limit first, then the date
    // filter and the paid status, with the line switch at the end. The linked-transaction element
    // is absent because its switch has not been turned on yet.
    bills->GetByDateSpan(Day(2024, 1, 1), Day(2024, 1, 31), false, true, 25, qbPaidStatusNotPaidOnly);
    EXPECT_EQ(LastBody(), "<BillQueryRq><MaxReturned>25</MaxReturned><TxnDateRangeFilter><FromTxnDate>2024-01-01"
                          "</FromTxnDate><ToTxnDate>2024-01-31</ToTxnDate></TxnDateRangeFilter><PaidStatus>"
                          "NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems></BillQueryRq>");
    const std::vector<std::string> vendors{"Plain Vendor"};
    // This is a setting of the collection, not an argument, so it shows up in the next query
    // although the flags of that call are all false.
    bills->SetIncludeLinkedTxns(true);
    bills->GetByEntity(vendors, false, false, 5);
    EXPECT_EQ(LastBody(), "<BillQueryRq><MaxReturned>5</MaxReturned><EntityFilter><FullName>Plain Vendor</FullName>"
                          "</EntityFilter><IncludeLinkedTxns>true</IncludeLinkedTxns></BillQueryRq>");
}

// GetAll(false) reads headers only. The lines are fetched when somebody first asks for either set,
// and one reply fills both. Loading each set by itself would double the requests for every bill
// walked through.
TEST_F(PurchasesTest, ABillReadWithoutLinesLoadsBothLineSetsWithOneQuery) {
    Answer(QueryAnswer("Bill", "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Plain Vendor"
                               "</FullName></VendorRef><TxnDate>2024-01-01</TxnDate>"));
    bills->GetAll(false);
    ASSERT_EQ(bills->Count(), 1);
    const auto bill = bills->Item(1);
    // Prepared only after GetAll has been served, so that it answers the follow-up query for this
    // one bill.
    Answer(QueryAnswer("Bill", "<TxnID>7-1</TxnID><EditSequence>1</EditSequence><TxnDate>2024-01-01</TxnDate>"
                               "<ExpenseLineRet><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent Expense"
                               "</FullName></AccountRef><Amount>10.00</Amount></ExpenseLineRet><ItemLineRet>"
                               "<TxnLineID>9-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
                               "<Amount>11.00</Amount></ItemLineRet>"));
    const std::size_t before = Sent();
    // Asking for the count is what triggers the load; the test makes no explicit call to fetch the
    // lines.
    EXPECT_EQ(bill->ItemLines()->Count(), 1);
    EXPECT_EQ(Sent(), before + 1);
    EXPECT_TRUE(Has(LastBody(), "<BillQueryRq><TxnID>7-1</TxnID><IncludeLineItems>true</IncludeLineItems>"));
    // The expense lines are already there from the query made for the item lines, so the number of
    // requests sent stays where it was.
    EXPECT_EQ(bill->ExpenseLines()->Count(), 1);
    EXPECT_EQ(Sent(), before + 1);
}

// --- vendor credits ------------------------------------------------------------------------------------

constexpr std::string_view kStoredCredit =
    "<TxnID>5-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Plain Vendor</FullName></VendorRef>"
    "<TxnDate>2024-01-01</TxnDate><CreditAmount>10.00</CreditAmount>"
    "<ExpenseLineRet><TxnLineID>8-1</TxnLineID><AccountRef><FullName>Rent Expense</FullName></AccountRef>"
    "<Amount>10.00</Amount></ExpenseLineRet>";

// A stored vendor credit is stricter than a stored bill: the bill opens up at 3.0, whereas the
// credit still refuses its flagged fields at 13.0. The version is raised after the read to show
// that no later session lifts the rule.
TEST_F(PurchasesTest, AStoredVendorCreditRefusesItsFlaggedFieldsAtEveryVersion) {
    Answer(QueryAnswer("VendorCredit", kStoredCredit));
    const auto credit = credits->GetByTxnID("5-1");
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->Amount(), Amount::FromWhole(10));
    session.Version(13.0);
    // Six setters of different argument types, wrapped so that one loop can hold them all to the
    // same number and source.
    const std::function<void()> flagged[] = {
        [&] { credit->SetMemo("m"); },
        [&] { credit->SetRefNumber("r"); },
        [&] { credit->SetTxnDate(Day(2024, 2, 1)); },
        [&] { credit->SetVendor("Hardware & Co"); },
        [&] { credit->SetAPAccount("Accounts Payable"); },
        [&] { credit->SetExchangeRate(1.5); },
    };
    for (const auto& set : flagged) {
        const Raised refused = RaisedBy(set);
        EXPECT_EQ(refused.number, 0x800403EAu);
        EXPECT_EQ(refused.source, "VendorCredit");
    }
    // Checked after the whole loop: one setter that marked the credit before refusing would show
    // up as Dirty.
    EXPECT_EQ(credit->ObjectState(), ywObjectStateClean);
    // The VAT switch is not among the flagged fields, so it does change a stored credit. That is
    // how a credit can become Dirty at all, which the commit below depends on.
    credit->SetAmountIncludesVAT(true);
    EXPECT_EQ(credit->ObjectState(), ywObjectStateDirty);

    // A commit with a New member and that Dirty one refuses before it sends.
    credits->Add({.Vendor = "Plain Vendor"})->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(5));
    // Counted just before the commit, because the read at the top has already sent a request.
    const std::size_t before = Sent();
    const Raised refused = RaisedBy([&] { credits->Commit2(); });
    EXPECT_EQ(refused.number, 0x800403EBu);
    // Here the source has a space after the colon, unlike Quadrel:Bill in the vendor lookup.
    EXPECT_EQ(refused.source, "Quadrel: VendorCredit");
    EXPECT_EQ(refused.description, "ModRq not supported");
    // The whole commit is turned down, the New credit included. If the additions went first, the
    // caller would get an error after part of the work had been done.
    EXPECT_EQ(Sent(), before);
}

// Blank lines count for nothing: the first credit is valid through its single Widget line and
// loses the other four. The second has only blanks, and its error names the expense lines walked,
// as a bill's does.
TEST_F(PurchasesTest, AVendorCreditKeepsItemLinesWithAnItemAndNamesTheExpenseLinesWalked) {
    const auto credit = credits->Add({.Vendor = "Plain Vendor"});
    credit->ItemLines()->Add("Widget", 1);
    credit->ItemLines()->Add();
    credit->ItemLines()->Add();
    credit->ExpenseLines()->Add();
    credit->ExpenseLines()->Add();
    EXPECT_TRUE(credit->Validate());
    EXPECT_EQ(credit->ItemLines()->Count() + credit->ExpenseLines()->Count(), 1);

    const auto empty = credits->Add({.Vendor = "Plain Vendor"});
    // Three item lines against two expense lines, so that the 2 in the error's field can only be
    // the expense count and neither 3 nor 5.
    for (int n = 0; n < 3; ++n) empty->ItemLines()->Add();
    for (int n = 0; n < 2; ++n) empty->ExpenseLines()->Add();
    EXPECT_FALSE(empty->Validate());
    ASSERT_EQ(empty->Errors()->Count(), 1);
    EXPECT_EQ(empty->Errors()->Item(1)->Number(), 0x800407E6u);
    EXPECT_EQ(empty->Errors()->Item(1)->Field(), "2");
    // As with a bill, a failed Validate has still cleared out the blank lines.
    EXPECT_EQ(empty->ItemLines()->Count() + empty->ExpenseLines()->Count(), 0);
}

TEST_F(PurchasesTest, TheNameQueriesOfVendorCreditsSendTheirMaxReturned) {
    const std::vector<std::string> vendors{"Plain Vendor"};
    // The bill's query serves as the yardstick: the same arguments must send the same limit for a
    // vendor credit.
    bills->GetByEntity(vendors, false, false, 5);
    EXPECT_TRUE(Has(LastBody(), "<MaxReturned>5</MaxReturned>"));
    credits->GetByEntity(vendors, false, false, 5);
    EXPECT_EQ(LastBody(), "<VendorCreditQueryRq><MaxReturned>5</MaxReturned><EntityFilter><FullName>Plain Vendor"
                          "</FullName></EntityFilter></VendorCreditQueryRq>");
    // The vendor's name passes as an account name here, since only the limit and the kind of
    // filter are looked at.
    credits->GetByAccount(vendors, false, false, 5);
    EXPECT_TRUE(Has(LastBody(), "<VendorCreditQueryRq><MaxReturned>5</MaxReturned><AccountFilter>")) << LastBody();
}

// --- item receipts -------------------------------------------------------------------------------------

TEST_F(PurchasesTest, AnItemReceiptNamesItsPurchaseOrdersBeforeItsLines) {
    // Compared with a bill of the same vendor, a receipt's body has neither terms nor a due date,
    // so the list below is short; its links still have to stand before the lines.
    const auto receipt = receipts->Add({.Vendor = "Plain Vendor", .Memo = "dock 2", .APAccount = "Accounts Payable"});
    receipt->LinkedTxns()->Add("PO-1");
    receipt->LinkedTxns()->Add("PO-2");
    receipt->ItemLines()->Add("Widget", 3);
    EXPECT_EQ(ElementsOf(Body(*receipt)),
              (std::vector<std::string>{"VendorRef", "APAccountRef", "TxnDate", "Memo", "LinkToTxnID", "LinkToTxnID",
                                        "ItemLineAdd"}));
    session.Version(3.0);
    // At 3.0 the refusal comes from Add itself, before there is a receipt to fill in and long
    // before a commit.
    EXPECT_EQ(RaisedBy([&] { receipts->Add(); }).number, 0x800403EDu);
    // A receipt of the client's own belongs to no collection.
    ItemReceipt own;
    EXPECT_EQ(own.ObjectState(), ywObjectStateNew);
}

// The switch is set once and has to reach every way of querying, by date, by number, without a
// filter and by entity. Each method puts its request together with a different filter, so each is
// checked on its own.
TEST_F(PurchasesTest, EveryItemReceiptRequestAsksForLinkedTransactionsWhileSwitchedOn) {
    receipts->SetIncludeLinkedTxns(true);
    receipts->GetByDateSpan(Day(2024, 1, 1), Day(2024, 1, 31));
    EXPECT_TRUE(
        Has(LastBody(), "</TxnDateRangeFilter><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"));
    receipts->GetByRefNumber("1", "9");
    EXPECT_TRUE(Has(LastBody(), "<IncludeLinkedTxns>true</IncludeLinkedTxns>"));
    receipts->GetAll();
    // With no filter at all, the two include elements make up the whole request, line items first.
    EXPECT_EQ(LastBody(), "<ItemReceiptQueryRq><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
                          "</IncludeLinkedTxns></ItemReceiptQueryRq>");
    // The false given here is not the line-item flag: line items are still asked for by default.
    receipts->GetBySingleEntity("Plain Vendor", false);
    EXPECT_TRUE(Has(LastBody(), "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"));
}

// Which fields are closed differs from form to form. A stored receipt refuses only the date among
// the three setters tried here, where a stored vendor credit also refuses its vendor and memo.
TEST_F(PurchasesTest, AStoredItemReceiptKeepsItsDateAndLetsItsMemoChange) {
    Answer(QueryAnswer("ItemReceipt", "<TxnID>6-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>"
                                      "Plain Vendor</FullName></VendorRef><TxnDate>2024-01-01</TxnDate>"));
    const auto receipt = receipts->GetByTxnID("6-1");
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(RaisedBy([&] { receipt->SetTxnDate(Day(2024, 2, 1)); }).number, 0x800403EAu);
    receipt->SetVendor("Hardware & Co");
    receipt->SetMemo("changed");
    EXPECT_EQ(receipt->ObjectState(), ywObjectStateDirty);
}

// A member committed alone that QuickBooks refuses is named in the
// collection's entry by its key (a new one has none), not by its place in
// the request.
TEST_F(PurchasesTest, ARefusedMemberCommittedAloneIsNamedByItsKey) {
    const std::shared_ptr<BillPayments> payments = company.BillPayments();
    // The three collections share no base with typed Add and Commit, so a row wraps the calls: add
    // makes a member worth sending, commit sends that one member, errors fetches the list of its
    // collection.
    struct Case {
        std::string_view response;
        std::function<std::shared_ptr<TxnObjectBase>()> add;
        std::function<void(const std::shared_ptr<TxnObjectBase>&)> commit;
        std::function<std::shared_ptr<yxErrors>()> errors;
    };
    // The static casts are sound only because each row's commit receives what the add of the same
    // row returned; mixing rows would cast to the wrong form.
    const Case cases[] = {
        {"BillAddRs",
         [&] {
             const auto bill = bills->Add({.Vendor = "Plain Vendor"});
             bill->ItemLines()->Add("Widget", 1);
             return bill;
         },
         [&](const auto& m) { bills->Commit(std::static_pointer_cast<Bill>(m)); }, [&] { return bills->Errors(); }},
        {"ItemReceiptAddRs",
         [&] {
             const auto receipt = receipts->Add({.Vendor = "Plain Vendor"});
             receipt->ItemLines()->Add("Widget", 1);
             return receipt;
         },
         [&](const auto& m) { receipts->Commit(std::static_pointer_cast<ItemReceipt>(m)); },
         [&] { return receipts->Errors(); }},
        {"BillPaymentCheckAddRs",
         [&] {
             const auto payment = payments->Add({.Payee = "Hardware & Co", .BankAccount = "Checking",
                                                 .PaymentMethod = qbBillPaymentMethodCheck});
             payment->AppliedToTxns()->Add("B-1", Amount::FromWhole(400));
             return payment;
         },
         [&](const auto& m) { payments->Commit(std::static_pointer_cast<BillPayment>(m)); },
         [&] { return payments->Errors(); }},
    };
    for (const Case& c : cases) {
        // Puts another member in front, so that the one committed is second in the collection and
        // its place cannot be mistaken for an empty or missing name.
        c.add();
        const auto second = c.add();
        // The empty key stands for a new member that has none, and the error's field must then be
        // empty too; with a key of its own, the member is named by it.
        for (const std::string key : {"", "mine"}) {
            second->SetCollectionKey(key);
            Answer(testing::QbxmlResponse(CommitAnswer(c.response, 2, 3180)));
            c.commit(second);
            const auto errors = c.errors();
            // Two refused commits run on the same collection, yet one entry is found each time: a
            // commit starts with a fresh error list.
            ASSERT_EQ(errors->Count(), 1) << c.response;
            EXPECT_EQ(errors->Item(1)->Number(), 0x800403FAu) << c.response;
            EXPECT_EQ(errors->Item(1)->Field(), key) << c.response;
        }
    }
}

// --- purchase orders -----------------------------------------------------------------------------------

TEST_F(PurchasesTest, APurchaseOrdersAddBodyNamesEveryReferenceInQbxmlOrder) {
    // 6.0 is high enough for every optional element set below, so the full sequence can be
    // compared once before the version is lowered step by step.
    session.Version(6.0);
    const auto order = orders->Add({.Vendor = "Hardware & Co", .Class = "East", .TxnDate = Day(2024, 1, 31),
                                    .RefNumber = "PO-9", .ShipToEntity = "Acme", .ShipMethod = "UPS",
                                    .VendorMessage = "rush", .Memo = "parts", .Terms = "Net 30", .FOB = "dock"});
    order->SetTemplate("Custom PO");
    order->SetIsToBeEmailed(true);
    order->SetOther1("first");
    order->SetOther2("second");
    order->ItemLines()->Add("Widget", 2);
    const std::string body = Body(*order);
    // Besides what is given, the list holds things that came along: VendorAddress through the
    // vendor, ShipAddress through the ship-to entity, DueDate through the terms and IsToBePrinted
    // by default.
    EXPECT_EQ(ElementsOf(body),
              (std::vector<std::string>{"VendorRef", "ClassRef", "ShipToEntityRef", "TemplateRef", "TxnDate",
                                        "RefNumber", "VendorAddress", "ShipAddress", "TermsRef", "DueDate",
                                        "ShipMethodRef", "FOB", "Memo", "VendorMsg", "IsToBePrinted",
                                        "IsToBeEmailed", "Other1", "Other2", "PurchaseOrderLineAdd"}));
    // The terms given recompute the due date from the transaction date;
    // the vendor's address and the customer's ship-to address come along,
    // five lines each.
    EXPECT_TRUE(Has(body, "<DueDate>2024-03-01</DueDate>"));
    // Empty lines are written out and not skipped, so the address sent always shows its five
    // positions.
    EXPECT_TRUE(Has(body, "<VendorAddress><Addr1>1 Forge Lane</Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4>"
                          "<Addr5></Addr5><City>Portland</City>"));
    EXPECT_TRUE(Has(body, "<ShipAddress><Addr1>Acme dock</Addr1>"));
    EXPECT_TRUE(Has(body, "<City>Salem</City>"));
    // No expected date was set, and unlike an empty address line it is left out altogether.
    EXPECT_FALSE(Has(body, "ExpectedDate"));

    // Below 6.0 the later elements stay out; below 3.0 the template too.
    session.Version(5.0);
    // Nothing on the order has changed; the body builder leaves out what the session's version
    // does not know, and raises nothing.
    EXPECT_FALSE(Has(Body(*order), "Other1"));
    EXPECT_FALSE(Has(Body(*order), "Addr5"));
    session.Version(2.1);
    EXPECT_FALSE(Has(Body(*order), "TemplateRef"));
    // The setter is stricter than the body: Other1 was accepted at 6.0 and is now silently left
    // out, but setting it again at 2.1 raises.
    EXPECT_EQ(RaisedBy([&] { order->SetOther1("x"); }).number, 0x800403EDu);
}

TEST_F(PurchasesTest, OutsideTheUSBillsAndOrdersNameTheirTaxTotalsAndRateAfterTheirLinesBelowQbxml8) {
    platform::XmlDocument preferences;
    preferences.LoadXml("<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                        "</MultiCurrencyPreferences></PreferencesRet>");
    // Switches multi-currency on by feeding a preferences record to the company, as a query's
    // reply would, before any exchange rate is set.
    SessionAccess::ParsePreferences(*company.company->Preferences(), preferences.RootElement());
    // The prefix selects the Canadian edition's own qbXML. It is needed before the setters run,
    // because a tax total is refused on a session whose requests cannot hold it.
    session.Version(3.0, "CA");
    Session().Country = "CA";
    const auto bill = bills->Add({.Vendor = "Plain Vendor"});
    bill->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(5));
    bill->SetTax1TotalTotal(Amount::FromWhole(5));
    bill->SetExchangeRate(1.25);
    const auto order = orders->Add({.Vendor = "Plain Vendor"});
    order->ItemLines()->Add("Widget", 1);
    order->SetTax1TotalTotal(Amount::FromWhole(5));
    order->SetExchangeRate(1.25);
    struct Case {
        // A reference, so the bill and the order made above have to outlive the table; both bodies
        // are built from these same two objects throughout.
        yxBase& form;
        std::string before_lines, line;  // the last element before the lines, a line
    };
    const Case cases[] = {{*bill, "Memo", "ExpenseLineAdd"}, {*order, "IsToBePrinted", "PurchaseOrderLineAdd"}};
    for (const Case& c : cases) {
        // Set again for each form, because the previous round ended at 8.0.
        session.Version(3.0, "CA");
        std::vector<std::string> elements = ElementsOf(Body(c.form));
        // The tail at 3.0 shows the totals and the rate behind the lines; the element before the
        // line is included to show that no rate stands there as well.
        EXPECT_EQ(std::vector<std::string>(elements.end() - 4, elements.end()),
                  (std::vector<std::string>{c.before_lines, c.line, "Tax1Total", "ExchangeRate"}));
        // From 8.0 the rate stands once, before the lines.
        session.Version(8.0, "CA");
        elements = ElementsOf(Body(c.form));
        // Moving the rate must not leave a second one behind at the old place, which a check of
        // the tail alone could miss.
        EXPECT_EQ(std::count(elements.begin(), elements.end(), "ExchangeRate"), 1);
        EXPECT_EQ(std::vector<std::string>(elements.end() - 3, elements.end()),
                  (std::vector<std::string>{"ExchangeRate", c.line, "Tax1Total"}));
    }
}

// The two tax totals of one form, reached through its own members.
struct FormTaxTotals {
    // Names the form in the trace of a failing check.
    std::string kind;
    std::shared_ptr<yxBase> form;
    // The setters and getters are wrapped because the forms are handled here as yxBase, while
    // these members are called on the concrete class.
    std::function<void(Amount)> set1, set2;
    std::function<Amount()> get1, get2;
};
template <class Form>
FormTaxTotals TaxTotalsOf(std::string kind) {
    // Made outside any collection. Each lambda copies the shared pointer, so the form lives as
    // long as any part of the returned record does.
    const auto form = std::make_shared<Form>();
    return {std::move(kind), form, [form](Amount a) { form->SetTax1TotalTotal(a); },
            [form](Amount a) { form->SetTax2TotalTotal(a); }, [form] { return form->Tax1TotalTotal(); },
            [form] { return form->Tax2TotalTotal(); }};
}

// Every form with the two tax totals, purchase, spending and sales alike,
// sets them where its session's requests hold them, and sends them then;
// reads them on every session of a non-US edition's own qbXML; and is
// refused them elsewhere before anything is stored.
TEST_F(PurchasesTest, EveryFormTakesItsTaxTotalsWhereItsSessionsRequestsHoldThem) {
    // Taken means that nothing is raised. The two refusals share one error number and differ only
    // in their text, so the text has to be compared as well.
    enum class Outcome { Taken, NonUSOnly, NotInEdition };
    // What a set or a read of `element` raises: nothing, or 0x80040408 with this text.
    const auto said = [](Outcome outcome, std::string_view element) -> std::string {
        switch (outcome) {
            case Outcome::Taken: return "";
            case Outcome::NonUSOnly: return "This property is only supported for non-US versions of QuickBooks.";
            case Outcome::NotInEdition: return std::string(element) + " is not supported by this edition of QuickBooks.";
        }
        // Not reached for the three enumerators, all of which return inside the switch; it only
        // gives every path of the lambda a value.
        return "";
    };
    struct Case {
        double version;
        const char* prefix;
        const char* country;
        Outcome set, read;
    };
    // The qbXML prefix decides, not the country alone: at 5.0 a Canadian company on plain qbXML is
    // refused just like a US one. UK at 13.0 is the split case, where reading works but setting is
    // refused because the requests of that session have no place for the totals.
    const Case cases[] = {
        {3.0, "CA", "CA", Outcome::Taken, Outcome::Taken},
        {13.0, "UK", "UK", Outcome::NotInEdition, Outcome::Taken},
        {5.0, "", "CA", Outcome::NonUSOnly, Outcome::NonUSOnly},
        {7.0, "", "UK", Outcome::NonUSOnly, Outcome::NonUSOnly},
        {3.0, "", "US", Outcome::NonUSOnly, Outcome::NonUSOnly},
    };
    for (const Case& c : cases) {
        session.Version(c.version, c.prefix);
        // Country and version are both in place before SetEditionFlags runs, since the flags have
        // to fit the session of this row and not the one before.
        Session().Country = c.country;
        SetEditionFlags(Session());
        // New forms for every row, so a total accepted in the first row cannot turn up in a later
        // one where setting is refused.
        for (FormTaxTotals forms : {TaxTotalsOf<Bill>("Bill"), TaxTotalsOf<PurchaseOrder>("PurchaseOrder"),
                                    TaxTotalsOf<VendorCredit>("VendorCredit"), TaxTotalsOf<Check>("Check"),
                                    TaxTotalsOf<CreditCardCharge>("CreditCardCharge"),
                                    TaxTotalsOf<CreditCardCredit>("CreditCardCredit"), TaxTotalsOf<Invoice>("Invoice"),
                                    TaxTotalsOf<Estimate>("Estimate"), TaxTotalsOf<CreditMemo>("CreditMemo"),
                                    TaxTotalsOf<SalesReceipt>("SalesReceipt")}) {
            SCOPED_TRACE(forms.kind + " " + c.prefix + std::to_string(c.version) + " " + c.country);
            // Sets come before reads in this list, so the reads run on a form that has had its
            // chance to store something. The explicit std::function gives the four lambdas, each
            // of a type of its own, one common tuple type.
            for (const auto& [use, outcome, element] : {
                     std::tuple{std::function<void()>([&] { forms.set1(Amount::FromWhole(3)); }), c.set, "Tax1Total"},
                     std::tuple{std::function<void()>([&] { forms.set2(Amount::FromWhole(2)); }), c.set, "Tax2Total"},
                     std::tuple{std::function<void()>([&] { (void)forms.get1(); }), c.read, "Tax1Total"},
                     std::tuple{std::function<void()>([&] { (void)forms.get2(); }), c.read, "Tax2Total"},
                 }) {
                const Raised raised = RaisedBy(use);
                EXPECT_EQ(raised.description, said(outcome, element));
                // RaisedBy reports number 0 and an empty text when nothing is raised, so the
                // accepted case goes through the same two comparisons.
                EXPECT_EQ(raised.number, outcome == Outcome::Taken ? 0u : 0x80040408u);
            }
            // A total set is the request's; one refused is nowhere.
            if (c.read == Outcome::Taken) {
                // Guarded by the read outcome, because the getter itself raises on the other
                // sessions. In the UK row it must give a zero amount: the refused 3 was not kept.
                EXPECT_EQ(forms.get1(), c.set == Outcome::Taken ? Amount::FromWhole(3) : Amount());
            }
            // Checks both directions: accepted totals reach the request side by side as 3.00 and
            // 2.00, and refused ones do not.
            EXPECT_EQ(Has(Body(*forms.form), "<Tax1Total>3.00</Tax1Total><Tax2Total>2.00</Tax2Total>"),
                      c.set == Outcome::Taken);
        }
    }
}

// An entity is looked up among several kinds of names, and its kind decides what happens: a vendor
// or a customer brings an address along, an employee is known but turned down, and an unknown name
// has an error of its own.
TEST_F(PurchasesTest, AShipToEntityBringsItsAddressAndAnEmployeeIsRefused) {
    const auto order = orders->Add();
    EXPECT_EQ(order->ShipTo()->City(), "Eugene");  // the company's, for a new order
    const Raised employee = RaisedBy([&] { order->SetShipToEntity("Pat Employee"); });
    EXPECT_EQ(employee.number, 0x800403EBu);
    EXPECT_EQ(employee.source, "Quadrel: PurchaseOrder");
    EXPECT_EQ(employee.description, "Unknown entity type");
    EXPECT_EQ(RaisedBy([&] { order->SetShipToEntity("Nobody"); }).number, 0x800407DAu);
    EXPECT_TRUE(order->ShipToEntity().empty());
    // A refused entity must leave the address alone too; copying it before checking the kind would
    // replace the company's.
    EXPECT_EQ(order->ShipTo()->City(), "Eugene");

    // A vendor is accepted as ship-to as well and brings the vendor's address, which the
    // customer's then replaces completely.
    order->SetShipToEntity("Hardware & Co");
    EXPECT_EQ(order->ShipTo()->Line1(), "1 Forge Lane");
    order->SetShipToEntity("Acme");
    EXPECT_EQ(order->ShipTo()->Line1(), "Acme dock");
    // An empty name clears the entity and keeps the address.
    order->SetShipToEntity("");
    EXPECT_TRUE(order->ShipToEntity().empty());
    EXPECT_EQ(order->ShipTo()->Line1(), "Acme dock");
}

TEST_F(PurchasesTest, AddSetsAllSevenPartsOfAnAddressOneOfWhichIsGiven) {
    // Only the city is given, yet the vendor's own street, 1 Forge Lane, is emptied along with the
    // rest. Keeping it would mix two addresses, a street of one with the city of another.
    const auto order = orders->Add({.Vendor = "Hardware & Co", .VendorAddressCity = "Bend"});
    const Address& vendor = *order->VendorAddress();
    EXPECT_EQ(vendor.City(), "Bend");
    for (const std::string& part : {vendor.Line1(), vendor.Line2(), vendor.Line3(), vendor.State(),
                                    vendor.PostalCode(), vendor.Country()}) {
        EXPECT_EQ(part, "");
    }
    // No ship-to part given: the company's address stays.
    EXPECT_EQ(order->ShipTo()->Line1(), "Our office");
    EXPECT_EQ(order->ShipTo()->PostalCode(), "97401");
    // The terms given replace the vendor's due date; a date-driven day past
    // the month's end runs on into the next month.
    const auto dated = orders->Add({.TxnDate = Day(2023, 2, 10), .Terms = "31st"});
    // The 31st counted in February 2023 is three days past its 28th, thus 3 March. From 1 May the
    // same terms give 31 May, as that month has the day.
    EXPECT_EQ(FormatQbDate(dated->DueDate()), "2023-03-03");
    dated->SetTxnDate(Day(2023, 5, 1));  // the terms' due date follows
    EXPECT_EQ(FormatQbDate(dated->DueDate()), "2023-05-31");
}

TEST_F(PurchasesTest, OnlyNewFormsTakeTheDefaults) {
    // A parsed order keeps what its record says, and nothing of the company.
    Answer(QueryAnswer("PurchaseOrder", "<TxnID>40-1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>"
                                        "Plain Vendor</FullName></VendorRef><TxnDate>2024-01-01</TxnDate>"
                                        "<ShipAddress><Addr1>Site 4</Addr1></ShipAddress>"
                                        "<InventorySiteRef><FullName>Back room</FullName></InventorySiteRef>"));
    const auto order = orders->GetByTxnID("40-1");
    ASSERT_NE(order, nullptr);
    // The record holds a single address line. The empty city shows that the company's Eugene,
    // which a new order starts with, was not filled in behind it.
    EXPECT_EQ(order->ShipTo()->Line1(), "Site 4");
    EXPECT_EQ(order->ShipTo()->City(), "");
    // Parsing does not pass through the conditions of the setter: on a session like this one
    // SetInventorySiteRef stores nothing, but a site in the record is kept.
    EXPECT_EQ(order->InventorySiteRef(), "Back room");
    EXPECT_EQ(order->ObjectState(), ywObjectStateClean);
    // A parsed bill without a due date has none.
    Answer(QueryAnswer("Bill", "<TxnID>7-2</TxnID><EditSequence>1</EditSequence><TxnDate>2024-01-01</TxnDate>"));
    const auto bill = bills->GetByTxnID("7-2");
    ASSERT_NE(bill, nullptr);
    // A new bill without terms would fall due ten days after its date; a parsed one must not have
    // such a date invented for it.
    EXPECT_TRUE(bill->DueDate().IsNone());
}

TEST_F(PurchasesTest, AStoredPurchaseOrderIsDirtyThroughItsAddressesAndSendsItsClosingOnceSet) {
    Answer(QueryAnswer("PurchaseOrder", "<TxnID>41-1</TxnID><EditSequence>3</EditSequence><VendorRef><FullName>"
                                        "Plain Vendor</FullName></VendorRef><TxnDate>2024-01-01</TxnDate>"
                                        "<TotalAmount>11.00</TotalAmount><IsManuallyClosed>false"
                                        "</IsManuallyClosed><PurchaseOrderLineRet>"
                                        "<TxnLineID>L-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
                                        "<Amount>11.00</Amount></PurchaseOrderLineRet>"));
    const auto order = orders->GetByTxnID("41-1");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->TotalAmount(), Amount::FromWhole(11));
    EXPECT_EQ(order->ObjectState(), ywObjectStateClean);
    // The address is an object of its own, and the change is made on it and not on the order. It
    // has to tell the order, or a commit would pass the order over.
    order->ShipTo()->SetLine1("Other dock");
    EXPECT_EQ(order->ObjectState(), ywObjectStateDirty);
    std::string modify = Body(*order, true);
    EXPECT_TRUE(Has(modify, "<TxnID>41-1</TxnID><EditSequence>3</EditSequence>"));
    // The record said false, but a parsed value alone does not travel; only a call to
    // SetIsManuallyClosed puts the element into the modify body.
    EXPECT_FALSE(Has(modify, "IsManuallyClosed"));
    EXPECT_FALSE(Has(modify, "Addr5"));
    order->SetIsManuallyClosed(true);
    modify = Body(*order, true);
    // Its neighbours are part of the text compared because the place matters: after FOB and before
    // Memo. The flag is written as 1, not as true.
    EXPECT_TRUE(Has(modify, "<FOB></FOB><IsManuallyClosed>1</IsManuallyClosed><Memo>"));
    EXPECT_FALSE(Has(Body(*order), "IsManuallyClosed"));  // never in an add

    session.Version(2.0);
    // The order is already Dirty, and still each further change is checked against the session's
    // version.
    EXPECT_EQ(RaisedBy([&] { order->SetMemo("m"); }).number, 0x800403EAu);
}

// Two conditions are lifted one after the other, first the version, then the company's preference.
// While either fails, the setter stores nothing and raises nothing, so a caller learns of it only
// by reading the value back.
TEST_F(PurchasesTest, APurchaseOrdersInventorySiteNeedsQbxml10AndMultiLocationInventory) {
    const auto order = orders->Add({.Vendor = "Plain Vendor", .InventorySite = "Back room"});
    EXPECT_EQ(order->InventorySiteRef(), "");  // below 10.0: nothing, and no error
    session.Version(10.0);
    order->SetInventorySiteRef("Back room");
    EXPECT_EQ(order->InventorySiteRef(), "");  // multi-location inventory off
    platform::XmlDocument preferences;
    preferences.LoadXml("<PreferencesRet><MultiLocationInventoryPreferences><IsMultiLocationInventoryAvailable>"
                        "true</IsMultiLocationInventoryAvailable><IsMultiLocationInventoryEnabled>true"
                        "</IsMultiLocationInventoryEnabled></MultiLocationInventoryPreferences></PreferencesRet>");
    SessionAccess::ParsePreferences(*company.company->Preferences(), preferences.RootElement());
    // The same call as before now takes effect; the earlier ones were dropped and not remembered,
    // so the site has to be set again.
    order->SetInventorySiteRef("Back room");
    // Second in the body, directly after VendorRef.
    EXPECT_EQ(ElementsOf(Body(*order))[1], "InventorySiteRef");
    session.Version(9.0);
    // The order still holds the site, but a session below 10.0 leaves it out of the request.
    EXPECT_FALSE(Has(Body(*order), "InventorySiteRef"));
}

// An order is stricter than a bill, for which a link is enough to stand in for lines. Here the
// link is present and the rule on lines still fails.
TEST_F(PurchasesTest, APurchaseOrdersValidateCountsItsItemLinesOnly) {
    const auto order = orders->Add();
    order->LinkedTxns()->Add("IR-1");  // no stand-in for lines
    order->ItemLines()->Add();
    order->ItemLines()->Add();
    // The first run removes the two blank lines, so the second finds none and reports 0. The count
    // of errors stays at two because each run clears the list of the one before.
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(order->Validate());
        ASSERT_EQ(order->Errors()->Count(), 2);  // each run starts afresh
        EXPECT_EQ(order->Errors()->Item(1)->Number(), 0x800407E8u);
        EXPECT_EQ(order->Errors()->Item(2)->Number(), 0x800407E6u);
    }
    EXPECT_EQ(order->Errors()->Item(2)->Field(), "0");  // the lines the second run walked

    order->SetVendor("Plain Vendor");
    order->ItemLines()->Add("Widget", 1);
    order->ItemLines()->Add("Widget", 2);
    order->ItemLines()->Add();
    EXPECT_TRUE(order->Validate());
    // Two Widget lines remain, and the trailing blank is gone, as on a bill.
    EXPECT_EQ(order->ItemLines()->Count(), 2);
}

// QuickBooks voids no purchase order: the collection offers no Void.
template <class C>
constexpr bool kOffersVoid = requires(C& collection) { collection.Void(""); };
// Bills is the counter-check: were the probe itself wrong, it would deny Void to both collections
// and the second half would prove nothing. A failure stops the build, not the test run.
static_assert(kOffersVoid<Bills> && !kOffersVoid<PurchaseOrders>);

TEST_F(PurchasesTest, PurchaseOrderQueriesRefuseAPaidStatusAndCarryEveryOtherOptionSet) {
    orders->SetIncludeLinkedTxns(true);
    orders->SetIncludeDataExtensions(true);
    const std::string ids[] = {"1-1", "2-2"};
    orders->GetMultiple(ids, true);
    // Several ids become repeated TxnID elements in the order given, and each switch set above
    // adds its element after the line items.
    EXPECT_EQ(LastBody(), "<PurchaseOrderQueryRq><TxnID>1-1</TxnID><TxnID>2-2</TxnID><IncludeLineItems>true"
                          "</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID>"
                          "</PurchaseOrderQueryRq>");
    // Taken before the refused call, so the later comparison shows that the unsupported filter was
    // caught without a request going out.
    const std::size_t sent = Sent();
    const Raised paid = RaisedBy([&] {
        orders->GetByDateSpan(Day(2024, 1, 1), Day(2024, 1, 31), false, false, 0, qbPaidStatusNotPaidOnly, {},
                              "Plain Vendor");
    });
    EXPECT_EQ(paid.number, 0x800403EDu);
    EXPECT_EQ(paid.source, "PurchaseOrder");
    // Only the start of the text is held fixed; the description is printed if it differs.
    EXPECT_TRUE(paid.description.starts_with("PaidStatus cannot be sent: QuickBooks' PurchaseOrderQueryRq"))
        << paid.description;
    EXPECT_EQ(Sent(), sent);
    // The same call with qbPaidStatusAll goes through, as there is then no restriction to send,
    // and the vendor becomes a filter after the dates.
    orders->GetByDateSpan(Day(2024, 1, 1), Day(2024, 1, 31), false, false, 0, qbPaidStatusAll, {}, "Plain Vendor");
    EXPECT_TRUE(Has(LastBody(), "</TxnDateRangeFilter><EntityFilter><FullName>Plain Vendor</FullName></EntityFilter>"
                                "<IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID>"));
    const std::vector<std::string> vendors{"Plain Vendor"};
    orders->GetByEntity(vendors, false, false, 5);
    EXPECT_TRUE(Has(LastBody(), "<PurchaseOrderQueryRq><MaxReturned>5</MaxReturned><EntityFilter>"));

    // qbXML asks for a purchase order's linked transactions from 3.0.
    session.Version(2.0);
    // Even switching off is refused at 2.0, because the setter checks the version before it looks
    // at the value; the switch therefore stays on.
    const Raised refused = RaisedBy([&] { orders->SetIncludeLinkedTxns(false); });
    EXPECT_EQ(refused.number, 0x800403EDu);
    EXPECT_TRUE(orders->IncludeLinkedTxns());
    const std::size_t before = Sent();
    EXPECT_EQ(RaisedBy([&] { orders->GetAll(false); }).number, 0x800403EDu);  // refused, never left out
    EXPECT_EQ(Sent(), before);
}

TEST_F(PurchasesTest, VendorCreditsAskForLinkedTransactionsFromQbxml2) {
    session.Version(2.0);
    credits->SetIncludeLinkedTxns(true);
    credits->GetAll(false);
    EXPECT_TRUE(Has(LastBody(), "<IncludeLinkedTxns>true</IncludeLinkedTxns>"));
    session.Version(1.1);
    EXPECT_EQ(RaisedBy([&] { credits->SetIncludeLinkedTxns(false); }).number, 0x800403EDu);
    const std::size_t before = Sent();
    EXPECT_EQ(RaisedBy([&] { credits->GetAll(false); }).number, 0x800403EDu);  // the switch left on
    EXPECT_EQ(Sent(), before);
}

// --- purchase-order numbering --------------------------------------------------------------------------

class PurchaseOrderNumberingTest : public testing::NumberingTest<PurchasesTest> {
protected:
    // Switched on for every test of this class, since the two passes take place only for orders
    // that are to be numbered.
    PurchaseOrderNumberingTest() { orders->SetAutoGeneratePONumbers(true); }
    // An order that can be committed and that carries Other1, a field the setter refuses at 2.1.
    // It is the field by which the tests tell the two passes apart.
    std::shared_ptr<PurchaseOrder> Prepared() {
        const auto order = orders->Add({.Vendor = "Plain Vendor", .Memo = "numbered"});
        order->ItemLines()->Add("Widget", 1);
        order->SetOther1("later field");
        return order;
    }
};

TEST_F(PurchaseOrderNumberingTest, AnAddTravelsAt21ThenAsAModifyWithTheLaterFields) {
    ASSERT_TRUE(orders->AutoGeneratePONumbers());
    // The shared helper runs the commit and gives back the text of the second request, so that it
    // can be searched here.
    const std::string modify = ExpectANumberedAddThenAModify(*orders, Prepared(), testing::kNumberedPurchaseOrder,
                                                             "<Other1>later field</Other1>");
    // Exactly one request may go out at the older version, the add, and it must lack Other1. The
    // field is not lost: it follows in the modify.
    ASSERT_EQ(older_requests.size(), 1u);
    EXPECT_FALSE(Has(older_requests[0], "Other1"));
    EXPECT_TRUE(Has(modify, "<Other1>later field</Other1>"));
}

TEST_F(PurchaseOrderNumberingTest, ARefusedFirstPassIsFollowedByNoSecond) {
    // Without an order created by the first pass there is nothing to modify, so a second request
    // would be pointless.
    ExpectARefusedFirstPassSendsNoSecond(*orders, Prepared(), testing::kNumberedPurchaseOrder);
}

}  // namespace
}  // namespace quadrel
