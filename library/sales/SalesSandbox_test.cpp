// The sales forms against the sandbox host, reached as a program reaches
// them: a copy of the sample company is the company open in QuickBooks,
// the connection opens it and the company root's master collections add,
// read back, modify, void and delete invoices, sales receipts, credit
// memos, estimates, sales orders, received payments, statement charges and
// time entries, every request checked against Intuit's definitions of its
// version; an auto-numbered invoice travels through the older processor
// first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Customers.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/Estimates.h"
#include "library/sales/Invoices.h"
#include "library/sales/ReceivePayments.h"
#include "library/sales/SalesOrders.h"
#include "library/sales/SalesReceipts.h"
#include "library/sales/StatementCharges.h"
#include "library/sales/TimeTrackings.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SampleCompanyTest.h"
#include "platform/text/Cp1252.h"

namespace quadrel {
namespace {

// Holds a two-byte UTF-8 letter together with the ampersand, quotes and angle brackets of XML, so
// a test that sends it and compares what comes back also checks escaping and decoding. The blank
// after the second hex escape ends it; a hex digit there would be read as part of the escape.
const std::string kZoe = "Zo\xC3\xAB & \"Sons\" <Ltd>";

// Fixture of the tests that sell to the customer kZoe. It adds to the base fixture a check that
// this customer exists, so a sample company without it fails in SetUp and not halfway through a
// test.
class SalesSandboxTest : public testing::SampleCompanyTest {
protected:
    SalesSandboxTest() : SampleCompanyTest("Quadrel sales tests") {}
    void SetUp() override {
        SampleCompanyTest::SetUp();
        // A return from the base SetUp does not end this one, so its outcome is asked for before
        // the globals are used.
        if (Stopped()) return;
        // The sample company holds the customer named with XML's special characters.
        auto customers = QuadrelGlobals::Customers();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // name this customer without checking again.
        ASSERT_NE(customers->GetByFullName(kZoe), nullptr);
    }
};

// Takes one invoice through its whole life with two collections: invoices makes the changes, and
// reader, which starts empty, shows what QuickBooks stored. Comparing against the object that was
// just committed would prove only that it kept its own values.
TEST_F(SalesSandboxTest, AnInvoiceIsAddedReadBackModifiedVoidedAndDeleted) {
    const auto invoices = QuadrelGlobals::Invoices();
    // Designated initialisers must follow the order in which the struct declares its fields; those
    // left out stay empty optionals and are not set.
    const auto invoice = invoices->Add({.Customer = kZoe, .Memo = kZoe});
    invoice->ItemLines()->Add("Consulting", 2, "first");
    invoice->ItemLines()->Add("Consulting", 3, "second");
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    // The commit fills the id into the caller's own object, which is why the same pointer can be
    // changed and committed again further down.
    const std::string id = invoice->TxnId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);

    Invoices reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    // The count is asserted before a line is fetched, and lines count from 1: "first" is Item(1)
    // and "second" is Item(2).
    ASSERT_EQ(back->ItemLines()->Count(), 2);
    EXPECT_EQ(back->ItemLines()->Item(2)->Description(), "second");
    EXPECT_EQ(back->ARAccount(), "Accounts Receivable");

    // Changes one line and one field of the form. The later count of 2 then shows that the modify
    // revised the second line without adding a copy of it or dropping the first.
    invoice->ItemLines()->Item(2)->SetDescription("second, revised");
    invoice->SetMemo("revised " + kZoe);
    ASSERT_EQ(invoices->Commit(invoice), 0) << invoice->Errors()->Count();
    // Empties the reader before the same id is read again. The earlier object lives on through
    // back with the old memo, so the new values are checked on again.
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo(), "revised " + kZoe);
    ASSERT_EQ(again->ItemLines()->Count(), 2);
    EXPECT_EQ(again->ItemLines()->Item(2)->Description(), "second, revised");

    // Void is given false here and the delete follows with the same id. The receipt test leaves
    // that argument out and finds its collection empty after the void alone.
    EXPECT_EQ(invoices->Void(id, false), 0);
    EXPECT_EQ(invoices->Delete(id), 0);
    EXPECT_EQ(invoices->Count(), 0);
    reader.Clear();
    // An id that QuickBooks no longer has gives a null pointer, not an exception.
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(SalesSandboxTest, CharactersBeyondAsciiAreSavedAndReadBackByANewSession) {
    const std::string name = "Euro \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 \xE2\x84\xA2 \xCE\xA9 \xE4\xB8\xAD";
    std::string memo = "128-159:";
    // Appends the 32 characters that code page 1252 puts at bytes 0x80 to 0x9F, converted to UTF-8
    // one by one. The counter is an int, so the values above 0x7F stay positive.
    for (int byte = 0x80; byte <= 0x9F; ++byte) platform::AppendUtf8(memo, platform::Cp1252ToUnicode(byte));
    const auto customers = QuadrelGlobals::Customers();
    const auto customer = customers->Add({.Name = name});
    ASSERT_EQ(customers->Commit(), 0) << customer->Errors()->Count();
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = name, .Memo = memo});
    // The same text goes into a line's description, so both the form's and the line's texts make
    // the round trip.
    invoice->ItemLines()->Add("Consulting", 1, memo);
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    const std::string id = invoice->TxnId();
    // On the wire each character is the reference of its code point, never
    // of its code page byte (which an XML reader takes for a control).
    const std::string& add = main->requests.back();
    // The first four bytes show the rule: 0x80 becomes 8364, 0x82 becomes 8218 and 0x83 becomes
    // 402, while 0x81, which the code page leaves undefined, keeps its own value and is written in
    // hexadecimal. The request is examined before the reconnect and the reads that follow it.
    EXPECT_NE(add.find("<Memo>128-159:&#8364;&#x81;&#8218;&#402;"), std::string::npos) << add;
    EXPECT_EQ(add.find("&#128;"), std::string::npos) << add;

    // From here on the collections are asked for afresh, so the values compared come through the
    // new session and not from the objects committed above.
    Reconnect();
    const auto back = QuadrelGlobals::Customers()->GetByFullName(name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), name);
    const auto saved = QuadrelGlobals::Invoices()->GetByTxnID(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Customer(), name);
    EXPECT_EQ(saved->Memo(), memo);
    ASSERT_EQ(saved->ItemLines()->Count(), 1);
    EXPECT_EQ(saved->ItemLines()->Item(1)->Description(), memo);
}

// What a caller clears on a stored invoice is cleared in QuickBooks: the
// references and the ship date, which an add leaves out when empty, as much
// as the texts.
TEST_F(SalesSandboxTest, AClassSalesRepAndShipDateClearedOnAStoredInvoiceAreClearedInQuickBooks) {
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = kZoe, .Class = "Admin", .PONumber = "PO 8", .SalesRep = "JD"});
    invoice->SetShipDate(OleDate::FromParts(2024, 5, 2));
    invoice->ItemLines()->Add("Consulting", 1, "cleared later");
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    const std::string id = invoice->TxnId();
    // Clearing first makes the next call read the invoice back, so the changes below are made to a
    // stored invoice and not to the object that was added.
    invoices->Clear();
    const auto stored = invoices->GetByTxnID(id);
    ASSERT_NE(stored, nullptr);
    // These are fatal checks because the test depends on them: if the values had not been stored
    // to begin with, finding them empty at the end would prove nothing about clearing.
    ASSERT_EQ(stored->Class(), "Admin");
    ASSERT_EQ(stored->SalesRep(), "JD");
    ASSERT_EQ(stored->ShipDate(), OleDate::FromParts(2024, 5, 2));

    stored->SetClass("");
    stored->SetSalesRep("");
    // A default OleDate is the empty date, the one for which IsNone() is true when the invoice is
    // read back.
    stored->SetShipDate({});
    stored->SetPONumber("");
    ASSERT_EQ(invoices->Commit(stored), 0) << stored->Errors()->Count();
    Reconnect();
    const auto back = QuadrelGlobals::Invoices()->GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Class(), "");
    EXPECT_EQ(back->SalesRep(), "");
    EXPECT_TRUE(back->ShipDate().IsNone());
    EXPECT_EQ(back->PONumber(), "");
    // The modify changed fields of the form alone, and its line must still be there afterwards.
    EXPECT_EQ(back->ItemLines()->Count(), 1);
}

TEST_F(SalesSandboxTest, BlanksAndTabsAtTheEndsOfTextsSurviveAModifyOfAnotherField) {
    // The samples differ on purpose: blanks before and a tab after, tabs and blanks mixed at both
    // ends, and, below, blanks alone. Trimming at either end would change at least one of them.
    const std::string memo = "  two blanks\t";
    const std::string description = "\t first line \t";
    const std::string street = " \t1 Quay Side  ";
    const std::string blanks = "   ";  // a value of blanks alone is a value too
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice =
        invoices->Add({.Customer = kZoe, .BillAddressLine1 = street, .BillAddressLine2 = blanks, .Memo = memo});
    invoice->ItemLines()->Add("Consulting", 2, description);
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    const std::string id = invoice->TxnId();

    // Shared by the three reads of this test: after the add, after the modify and after the
    // reconnect. It has to return void, since a fatal GoogleTest assertion contains a plain
    // return, and that return leaves the lambda, not the test.
    const auto expect_as_added = [&](const std::shared_ptr<Invoice>& read) {
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Memo(), memo);
        EXPECT_EQ(read->BillTo()->Line1(), street);
        EXPECT_EQ(read->BillTo()->Line2(), blanks);
        ASSERT_EQ(read->ItemLines()->Count(), 1);
        EXPECT_EQ(read->ItemLines()->Item(1)->Description(), description);
    };
    invoices->Clear();
    const auto back = invoices->GetByTxnID(id);
    expect_as_added(back);

    // A modify of another field writes the texts back as they were read.
    back->SetPONumber("PO 7");
    // The PO number is the one field set since the read, so a text that differs afterwards was
    // altered by the reading or the writing and not by the test.
    ASSERT_EQ(invoices->Commit(back), 0) << back->Errors()->Count();
    Invoices again;
    const auto modified = again.GetByTxnID(id);
    expect_as_added(modified);
    EXPECT_EQ(modified->PONumber(), "PO 7");
    // The company file keeps them too.
    Reconnect();
    expect_as_added(QuadrelGlobals::Invoices()->GetByTxnID(id));
}

// Finds a receipt by its number without its lines, then counts requests to show that the lines are
// fetched when first asked for and kept from then on.
TEST_F(SalesSandboxTest, AReceiptReadWithoutLinesLoadsThemWithOneQuery) {
    const auto receipts = QuadrelGlobals::SalesReceipts();
    const auto receipt = receipts->Add({.Customer = kZoe, .CheckNumber = "1042", .Memo = kZoe});
    receipt->ItemLines()->Add("Consulting", 1, "paid at once");
    ASSERT_EQ(receipts->Commit(), 0) << receipt->Errors()->Count();
    const std::string id = receipt->TxnId();
    ASSERT_FALSE(id.empty());

    receipts->Clear();
    // The same number as start and end of the range narrows it to this receipt, and the call
    // returns how many it found. The receipt object outlives Clear() because the test still holds
    // a pointer to it.
    ASSERT_EQ(receipts->GetByRefNumber(receipt->RefNumber(), receipt->RefNumber(), false), 1);
    const auto back = receipts->Item(1);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->CheckNumber(), "1042");
    // Counted after the form's own fields were read, so the difference belongs to the lines. If
    // the count is 7 here, the first use of ItemLines() makes it 8 and later uses leave it at 8.
    const std::size_t sent = Sent();
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Description(), "paid at once");
    EXPECT_EQ(Sent(), sent + 1);
    // The result is dropped on purpose: the call is made for its effect on the request count,
    // which must not rise again.
    back->ItemLines();
    EXPECT_EQ(Sent(), sent + 1);

    // With the second argument left out, the voided receipt also leaves the collection, as the
    // count of 0 shows.
    EXPECT_EQ(receipts->Void(id), 0);
    EXPECT_EQ(receipts->Count(), 0);
}

TEST_F(SalesSandboxTest, ACreditMemoIsAddedModifiedAndDeleted) {
    const auto memos = QuadrelGlobals::CreditMemos();
    const auto memo = memos->Add({.Customer = kZoe, .Memo = kZoe});
    // Taken before the commit, while the memo has no id from QuickBooks. The checks below need
    // this early value to show that the key stays usable.
    const std::string key = memo->CollectionKey();
    memo->ItemLines()->Add("Consulting", 1, "returned");
    ASSERT_EQ(memos->Commit(), 0) << memo->Errors()->Count();
    const std::string id = memo->TxnId();
    ASSERT_NE(id, key);
    // The commit brought a TxnId that differs from the key, yet the key given at the add still
    // finds the very same object: pointers are compared here, not contents.
    EXPECT_EQ(memos->Item(key), memo);

    memo->SetMemo("credited " + kZoe);
    memo->ItemLines()->Item(1)->SetDescription("returned, unopened");
    ASSERT_EQ(memos->Commit(memo), 0) << memo->Errors()->Count();

    CreditMemos reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), "credited " + kZoe);
    // One line after the modify means that the revised description replaced the old one instead of
    // arriving as a second line.
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Description(), "returned, unopened");

    EXPECT_EQ(memos->Delete(id), 0);
    EXPECT_EQ(memos->Count(), 0);
}

// Works out the number QuickBooks should give next, lets the older processor add the invoice, and
// checks both what that request held and what a fresh reader finds.
TEST_F(SalesSandboxTest, AnAutoNumberedInvoiceGetsTheNextNumberAndItsOther) {
    const auto invoices = QuadrelGlobals::Invoices();
    long highest = 0;
    invoices->GetAll(false);
    for (const auto& existing : *invoices) {
        // strtol reads leading digits and gives 0 for a text without any, so such numbers do not
        // raise the maximum. With invoices 998 and 1001 on file, highest ends at 1001 and the test
        // expects 1002.
        highest = std::max(highest, std::strtol(existing->RefNumber().c_str(), nullptr, 10));
    }
    // Drops the invoices read for the search, leaving the collection with the new invoice alone.
    invoices->Clear();

    invoices->SetAutoGenerateInvoiceNumbers(true);
    // Read back because switching the numbering on is a request that can be declined; without it
    // the checks on the older processor below would have no basis.
    ASSERT_TRUE(invoices->AutoGenerateInvoiceNumbers());
    const auto invoice = invoices->Add({.Customer = kZoe});
    invoice->ItemLines()->Add("Consulting", 1);
    invoice->SetOther("numbered by QuickBooks");
    // Commits this one invoice by argument, the form of commit that the numbering applies to.
    ASSERT_EQ(invoices->Commit(invoice), 0) << invoices->Errors()->Count();

    ASSERT_EQ(legacy->requests.size(), 1u);
    EXPECT_NE(legacy->requests[0].find("<InvoiceAddRq requestID = \"1\">"), std::string::npos);
    // Other is missing from the add, yet the reader finds it below. Since nothing is committed in
    // between, the same commit must have carried it in a further request.
    EXPECT_EQ(legacy->requests[0].find("<Other>"), std::string::npos);
    // The number appears on the caller's object as soon as the commit returns, without a new read.
    EXPECT_EQ(invoice->RefNumber(), std::to_string(highest + 1));

    Invoices reader;
    const auto back = reader.GetByTxnID(invoice->TxnId());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RefNumber(), std::to_string(highest + 1));
    EXPECT_EQ(back->Other(), "numbered by QuickBooks");
    EXPECT_EQ(back->Customer(), kZoe);
}

// The same round trip for an estimate: the memo and the line are checked on a separate reader
// after the add, the memo again after a modify, and the id must give null after the delete.
TEST_F(SalesSandboxTest, AnEstimateIsAddedReadBackModifiedAndDeleted) {
    const auto estimates = QuadrelGlobals::Estimates();
    const auto estimate = estimates->Add({.Customer = kZoe, .Memo = kZoe});
    estimate->ItemLines()->Add("Consulting", 2, "quoted");
    ASSERT_EQ(estimates->Commit(), 0) << estimate->Errors()->Count();
    const std::string id = estimate->TxnId();
    ASSERT_FALSE(id.empty());

    Estimates reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Description(), "quoted");

    estimate->SetMemo("revised " + kZoe);
    ASSERT_EQ(estimates->Commit(estimate), 0) << estimate->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo(), "revised " + kZoe);

    EXPECT_EQ(estimates->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(SalesSandboxTest, AnAutoNumberedSalesOrderIsAddedReadBackModifiedRefusedAVoidAndDeleted) {
    const auto orders = QuadrelGlobals::SalesOrders();
    orders->SetAutoGenerateSONumbers(true);
    ASSERT_TRUE(orders->AutoGenerateSONumbers());
    const auto order = orders->Add({.Customer = kZoe, .Memo = kZoe});
    order->ItemLines()->Add("Consulting", 3, "ordered");
    ASSERT_EQ(orders->Commit(order), 0) << orders->Errors()->Count();
    const std::string id = order->TxnId();
    ASSERT_FALSE(id.empty());
    // No number was passed to Add, so a number here comes from the commit. The reader below must
    // find the same one.
    EXPECT_FALSE(order->RefNumber().empty());

    SalesOrders reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->RefNumber(), order->RefNumber());
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Description(), "ordered");

    order->SetMemo("revised " + kZoe);
    // Automatic numbering is still on for this second commit. The order already has its id, and
    // reading that same id must give the new memo, so the commit has to revise the order and not
    // add another.
    ASSERT_EQ(orders->Commit(order), 0) << orders->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo(), "revised " + kZoe);

    // qbXML's TxnVoidType has no "SalesOrder": the void is refused before
    // any request, never reading as done.
    const std::size_t sent = Sent();
    // Both halves count: the call must raise, and the request count must stay where it was, so the
    // refusal is known to come from the library and not from an answer of QuickBooks.
    EXPECT_THROW(orders->Void(id, false), Error);
    EXPECT_EQ(Sent(), sent);
    // The refused void left the order in place, so the delete still finds it and then empties the
    // collection.
    EXPECT_EQ(orders->Delete(id), 0);
    EXPECT_EQ(orders->Count(), 0);
}

// Needs an invoice that is stored and unpaid, because a payment is applied by the TxnId of the
// transaction it pays.
TEST_F(SalesSandboxTest, APaymentAppliedToAnOpenInvoiceIsReadBackAndDeleted) {
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = kZoe});
    invoice->ItemLines()->Add("Consulting", 1, "to be paid");
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    ASSERT_FALSE(invoice->TxnId().empty());
    const Amount owed = invoice->Subtotal();
    // If nothing were owed, the payment and its application would both be zero and the check of
    // the unused amount would pass without showing anything.
    ASSERT_FALSE(owed.IsZero());

    const auto payments = QuadrelGlobals::ReceivePayments();
    const auto payment = payments->Add({.Customer = kZoe, .Memo = kZoe, .Total = owed});
    payment->AppliedToTxns()->Add(invoice->TxnId(), owed);
    // The unused part is the total less what is applied: with 100 owed, a total of 100 and 100
    // applied leave 0. It is right before the commit, so it is worked out locally.
    EXPECT_TRUE(payment->UnusedPayment().IsZero());
    ASSERT_EQ(payments->Commit(), 0) << payment->Errors()->Count();
    const std::string id = payment->TxnId();
    ASSERT_FALSE(id.empty());

    ReceivePayments reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->Total(), owed);
    ASSERT_EQ(back->AppliedToTxns()->Count(), 1);
    // The application must still name the invoice it paid, not just carry an amount.
    EXPECT_EQ(back->AppliedToTxns()->Item(1)->TxnId(), invoice->TxnId());

    EXPECT_EQ(payments->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(SalesSandboxTest, AChargeFromAnItemIsAddedModifiedAndDeleted) {
    const auto charges = QuadrelGlobals::StatementCharges();
    const auto charge = charges->Add({.Customer = kZoe, .RefNumber = "SC-1", .Item = "Consulting", .Description = kZoe,
                                      .Quantity = 2.5, .BilledDate = OleDate::FromParts(2024, 5, 1),
                                      .DueDate = OleDate::FromParts(2024, 5, 31), .Class = "Region"});
    charge->SetOverrideItemAccount("Sales");
    // No amount is passed to Add, so a value other than zero shows that it was derived from the
    // item and the quantity before anything was committed.
    EXPECT_FALSE(charge->GetAmount().IsZero());
    ASSERT_EQ(charges->Commit(), 0) << charge->Errors()->Count();
    const std::string id = charge->TxnId();
    ASSERT_FALSE(id.empty());

    StatementCharges reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Customer(), kZoe);
    EXPECT_EQ(back->Description(), kZoe);
    EXPECT_EQ(back->Item(), "Consulting");
    // Compared with the charge's own amount instead of a fixed figure, so the test does not depend
    // on the price that the sample company gives the item.
    EXPECT_EQ(back->GetAmount(), charge->GetAmount());
    EXPECT_EQ(back->RefNumber(), "SC-1");
    EXPECT_EQ(back->Class(), "Region");
    EXPECT_EQ(back->BilledDate(), OleDate::FromParts(2024, 5, 1));
    EXPECT_EQ(back->DueDate(), OleDate::FromParts(2024, 5, 31));

    // Quantity 2.5 becomes 3 on the stored charge; the reader must then see exactly 3.0 along with
    // the new description.
    charge->SetQuantity(Amount::FromWhole(3));
    charge->SetDescription("three of " + kZoe);
    ASSERT_EQ(charges->Commit(charge), 0) << charge->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Description(), "three of " + kZoe);
    EXPECT_EQ(again->Quantity(), 3.0);

    EXPECT_EQ(charges->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(SalesSandboxTest, ATimeEntryIsAddedFoundByItsEntityModifiedAndDeleted) {
    const auto entries = QuadrelGlobals::TimeTrackings();
    const auto entry = entries->Add({.DurationHours = 2, .DurationMinutes = 5, .Entity = "Jane Doe",
                                     .Customer = kZoe, .Notes = kZoe});
    ASSERT_EQ(entries->Commit(), 0) << entry->Errors()->Count();
    const std::string id = entry->TxnId();
    ASSERT_FALSE(id.empty());

    TimeTrackings reader;
    const std::string names[] = {"Jane Doe"};
    // The lookup takes a list of names. At least one match is required, not exactly one, since the
    // company may hold other entries of the same person; the loop picks out ours by its id.
    ASSERT_GE(reader.GetByEntity(names, false), 1);
    // Stays null when no entry has the id, which the assertion after the loop reports before the
    // pointer is used.
    std::shared_ptr<TimeTracking> back;
    for (const auto& found : reader) {
        if (found->TxnId() == id) back = found;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Notes(), kZoe);
    EXPECT_EQ(back->Customer(), kZoe);
    // Hours and minutes are joined into an ISO 8601 duration: 2 hours and 5 minutes read PT2H5M,
    // with no zero before the 5.
    EXPECT_EQ(back->Duration(), "PT2H5M");

    entry->SetNotes("revised " + kZoe);
    // Changes a flag together with the text, so the modify is shown to carry both kinds of value.
    entry->SetIsBillable(true);
    ASSERT_EQ(entries->Commit(entry), 0) << entry->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Notes(), "revised " + kZoe);
    EXPECT_TRUE(again->IsBillable());

    EXPECT_EQ(entries->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

// --- the customer tax code of non-US editions ------------------------------------------

class BritishSalesSandboxTest : public testing::SampleCompanyTest {
protected:
    BritishSalesSandboxTest() : SampleCompanyTest("Quadrel sales tests", {"UK", {"1.0", "1.1", "UK13.0"}}) {}

    // Adds a form of one line with the customer tax code "Tax", commits it
    // and reads it back; the add request as sent.
    template <class Forms, class Values>
    std::string AddedWithTaxCode(Forms& forms, const Values& values) {
        // Works for any collection whose forms have item lines and the customer tax code. It is
        // handed the values as a struct of the right type, because a bare braced list would give
        // the template nothing to deduce Values from.
        const auto form = forms.Add(values);
        form->ItemLines()->Add("Consulting", 1);
        form->SetCDNCustomerTaxCode("Tax");
        EXPECT_EQ(form->CDNCustomerTaxCode(), "Tax");
        // The first error's description is fetched only when there is an error, so the message
        // does not ask an empty list for its first item.
        EXPECT_EQ(forms.Commit(), 0) << (forms.Errors()->Count() ? forms.Errors()->Item(1)->Description() : "");
        // The expectation above does not stop the helper. Without an id there is nothing to read
        // back, and the empty result makes the caller's search for the tax code fail as well.
        if (form->TxnId().empty()) return {};
        // QuickBooks answers the code as the form's customer sales tax code.
        std::remove_cvref_t<Forms> reader;
        // The reader is a new collection of the same type as forms. A null result is caught by the
        // first half of the condition below, before SalesTaxCode() is called on it.
        const auto back = reader.GetByTxnID(form->TxnId());
        EXPECT_TRUE(back && back->SalesTaxCode() == "Tax");
        // Searches from the newest request backwards, since the read above was sent after the add.
        // Stopping at the first match gives this form's add and not that of a form tried earlier
        // in the same test.
        for (auto it = main->requests.rbegin(); it != main->requests.rend(); ++it) {
            if (it->find("AddRq") != std::string::npos) return *it;
        }
        return {};
    }
};

TEST_F(BritishSalesSandboxTest, EveryFormsAddCarriesTheCustomerTaxCode) {
    // This fixture has no SetUp of its own to do the check, so the test asks before it touches the
    // session.
    if (Stopped()) return;
    ASSERT_TRUE(Session().IsUK);
    // The code set through SetCDNCustomerTaxCode travels under the name CustomerSalesTaxCodeRef.
    // One expected text serves all five forms, so they must write the element identically.
    const std::string sent = "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>";
    EXPECT_NE(AddedWithTaxCode(*QuadrelGlobals::Invoices(), NewInvoice{.Customer = kZoe}).find(sent),
              std::string::npos);
    EXPECT_NE(AddedWithTaxCode(*QuadrelGlobals::SalesReceipts(), NewSalesReceipt{.Customer = kZoe}).find(sent),
              std::string::npos);
    EXPECT_NE(AddedWithTaxCode(*QuadrelGlobals::CreditMemos(), NewCreditMemo{.Customer = kZoe}).find(sent),
              std::string::npos);
    EXPECT_NE(AddedWithTaxCode(*QuadrelGlobals::Estimates(), NewEstimate{.Customer = kZoe}).find(sent),
              std::string::npos);
    EXPECT_NE(AddedWithTaxCode(*QuadrelGlobals::SalesOrders(), NewSalesOrder{.Customer = kZoe}).find(sent),
              std::string::npos);

    // A code the company does not have is refused before anything is sent.
    const auto invoice = QuadrelGlobals::Invoices()->Add({.Customer = kZoe});
    // The setter itself must raise; the invoice is not committed in this test.
    EXPECT_THROW(invoice->SetCDNCustomerTaxCode("GST"), Error);
}

// Canada's own qbXML has no customer tax code on a form: a code the
// company has is refused with a clear error, before anything is sent.
class CanadianSalesSandboxTest : public testing::SampleCompanyTest {
protected:
    // The empty braces leave the middle argument at its default, and the path makes a Canadian
    // company file the sample. QUADREL_SOURCE_DIR is a macro that the build must define as the
    // root of the source tree.
    CanadianSalesSandboxTest()
        : SampleCompanyTest("Quadrel sales tests", {},
                            std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "ca-3.xml") {}
};

TEST_F(CanadianSalesSandboxTest, ACustomerTaxCodeIsRefused) {
    if (Stopped()) return;
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = "Orme"});
    // Counted after Add, so requests made while the invoice was set up do not blur the check that
    // the refusal sends nothing.
    const std::size_t sent = Sent();
    try {
        invoice->SetCDNCustomerTaxCode("G");
        // Reached when the setter accepts the code. FAIL records the failure and returns from the
        // test instead of throwing, so the handler below does not catch it.
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    EXPECT_EQ(Sent(), sent);
    // The refused value must not stay behind on the invoice. The empty code that follows is
    // accepted, and an exception from it would fail the test.
    EXPECT_EQ(invoice->CDNCustomerTaxCode(), "");
    invoice->SetCDNCustomerTaxCode("");  // no code: nothing to carry
}

// Canada's own qbXML carries a form's two tax totals: QuickBooks takes
// them with the add and answers them with the record.
TEST_F(CanadianSalesSandboxTest, AnInvoicesTaxTotalsReachQuickBooksAndComeBack) {
    if (Stopped()) return;
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = "Orme"});
    invoice->ItemLines()->Add("Labour", 1, "taxed");
    // Two different totals are used so that swapping them would show, both in the request and in
    // the record read back.
    invoice->SetTax1TotalTotal(Amount::FromWhole(7));
    invoice->SetTax2TotalTotal(Amount::FromDouble(1.5));
    ASSERT_EQ(invoices->Commit(), 0) << (invoices->Errors()->Count() ? invoices->Errors()->Item(1)->Description() : "");
    // Amounts are written with two decimals, so 7 becomes 7.00 and 1.5 becomes 1.50. The search
    // text also fixes that the second total follows the first directly.
    EXPECT_NE(main->requests.back().find("<Tax1Total>7.00</Tax1Total><Tax2Total>1.50</Tax2Total>"), std::string::npos)
        << main->requests.back();
    Invoices reader;
    const auto back = reader.GetByTxnID(invoice->TxnId());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Tax1TotalTotal(), Amount::FromWhole(7));
    EXPECT_EQ(back->Tax2TotalTotal(), Amount::FromDouble(1.5));
}

// The customer's terms come with the customer, before the date the Add is
// given: the due date follows the date the invoice ends up with.
TEST_F(SalesSandboxTest, AnInvoiceDatedIn2024WithThirtyDayTermsIsDueThirtyDaysAfterItsDate) {
    const auto invoices = QuadrelGlobals::Invoices();
    const OleDate dated = OleDate::FromParts(2024, 6, 17);
    const auto invoice = invoices->Add({.Customer = "Evergreen Gardens", .TxnDate = dated});
    // Fatal, because the due date below follows from these terms. 17 June plus 30 days passes the
    // 30 days of June and lands on 17 July.
    ASSERT_EQ(invoice->Terms(), "Net 30");
    EXPECT_EQ(invoice->DueDate(), OleDate::FromParts(2024, 7, 17));
    invoice->ItemLines()->Add("Consulting", 1, "June");
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();

    Invoices reader;
    const auto back = reader.GetByTxnID(invoice->TxnId());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TxnDate(), dated);
    // The due date calculated on the client must also be the one stored, so it is checked again on
    // a separate reader.
    EXPECT_EQ(back->DueDate(), OleDate::FromParts(2024, 7, 17));

    // A due date the caller gives stays, whatever the date set after it.
    const auto given = invoices->Add({.Customer = "Evergreen Gardens", .DueDate = OleDate::FromParts(2024, 8, 1)});
    // The terms would make 17 June due on 17 July, so 1 August surviving this call shows that the
    // given date was not recalculated. This second invoice is not committed, which is why the
    // delete below names the first one alone.
    given->SetTxnDate(dated);
    EXPECT_EQ(given->DueDate(), OleDate::FromParts(2024, 8, 1));
    EXPECT_EQ(invoices->Delete(invoice->TxnId()), 0);
}

TEST_F(SalesSandboxTest, ARefusedOverApplicationLeavesThePaymentsApplicationsAsTheyWere) {
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = kZoe});
    invoice->ItemLines()->Add("Consulting", 2, "to be paid");
    ASSERT_EQ(invoices->Commit(), 0) << invoice->Errors()->Count();
    const Amount owed = invoice->Subtotal();

    const auto payments = QuadrelGlobals::ReceivePayments();
    // The total equals the invoice's subtotal and is applied in full on the next line, so nothing
    // is left over and even one unit more goes too far.
    const auto payment = payments->Add({.Customer = kZoe, .Total = owed});
    const auto applied = payment->AppliedToTxns()->Add(invoice->TxnId(), owed);
    // Runs an action and gives the number of the error it raised, or 0 when it raised none, so a
    // missing refusal shows up as a plain mismatch. Both returns must have the same type for the
    // deduction to work, hence 0u.
    const auto refused = [](const auto& action) {
        try {
            action();
        } catch (const Error& e) {
            return e.Number();
        }
        return 0u;
    };
    EXPECT_EQ(refused([&] { payment->AppliedToTxns()->Add(invoice->TxnId(), Amount::FromWhole(1)); }), 0x800407EFu);
    // The limit holds for raising an existing application as well as for adding another: with 100
    // owed, asking for 101 is refused with the same number.
    EXPECT_EQ(refused([&] { applied->SetAmount(owed + Amount::FromWhole(1)); }), 0x800407EFu);
    // After both refusals there is still one application of the full amount and nothing unused:
    // neither attempt left a second entry or a changed figure.
    ASSERT_EQ(payment->AppliedToTxns()->Count(), 1);
    EXPECT_EQ(applied->GetAmount(), owed);
    EXPECT_TRUE(payment->UnusedPayment().IsZero());

    // The payment must still be fit to commit after the refusals, and the reader must find the
    // single application at its old amount.
    ASSERT_EQ(payments->Commit(), 0) << payment->Errors()->Count();
    ReceivePayments reader;
    const auto back = reader.GetByTxnID(payment->TxnId());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->AppliedToTxns()->Count(), 1);
    EXPECT_EQ(back->AppliedToTxns()->Item(1)->GetAmount(), owed);
    EXPECT_EQ(payments->Delete(payment->TxnId()), 0);
}

// qbXML 5.0 has time entries but not their modify (from 6.0), and 2.1
// credit memos but not theirs (from 3.0): the commit raises before anything
// is sent. The host speaks less with each case.
TEST_F(SalesSandboxTest, AModifyTheSessionsVersionLacksRaisesBeforeAnythingIsSent) {
    // Each case is split in two so that requests can be counted between the halves: calling change
    // does the preparation, which sends requests of its own, and the function it returns performs
    // the commit that must send none.
    struct Case {
        double version;
        std::function<std::function<std::int32_t()>()> change;  // adds, commits and changes; the commit after
    };
    const Case cases[] = {
        {5.0, [] {
             const auto entries = QuadrelGlobals::TimeTrackings();
             const auto entry = entries->Add({.DurationHours = 1, .Entity = "Jane Doe", .Customer = kZoe});
             // An EXPECT is used because the fatal assertions contain a plain return, which does
             // not compile in a lambda that returns a value.
             EXPECT_EQ(entries->Commit(), 0) << entry->Errors()->Count();
             entry->SetNotes("revised");
             EXPECT_EQ(entry->ObjectState(), ywObjectStateDirty);
             // Captures the collection by value, so it is still held when the commit runs after
             // this lambda's own locals are gone.
             return std::function<std::int32_t()>([entries] { return entries->Commit(); });
         }},
        {2.1, [] {
             const auto memos = QuadrelGlobals::CreditMemos();
             const auto memo = memos->Add({.Customer = kZoe});
             memo->ItemLines()->Add("Consulting", 1, "returned");
             EXPECT_EQ(memos->Commit(), 0) << memo->Errors()->Count();
             memo->SetMemo("credited");
             // Shows that the change itself was accepted and is pending, so the later error comes
             // from the commit and not from an invoice or memo left untouched.
             EXPECT_EQ(memo->ObjectState(), ywObjectStateDirty);
             return std::function<std::int32_t()>([memos] { return memos->Commit(); });
         }},
    };
    for (const Case& c : cases) {
        // Adds the version to the message of any failure inside the loop, which otherwise would
        // not tell which case was running.
        SCOPED_TRACE(c.version);
        SpeakAtMost(c.version);
        // The version is confirmed before the case runs: if a higher one were still in use, the
        // modify could succeed and the result would say nothing about the limit.
        ASSERT_EQ(Session().SessionVersion, Amount::FromDouble(c.version));
        const auto commit = c.change();
        // Taken after the preparation and just before the commit, so the add sent by change() is
        // already included.
        const std::size_t before = Sent();
        try {
            commit();
            // Records the failure without returning, so the request count below is still checked
            // and can show what was sent.
            ADD_FAILURE() << "the modify was not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
            EXPECT_NE(e.Description().find("does not support this feature"), std::string::npos) << e.Description();
        }
        // When the counts differ, the message shows the last request; otherwise it is an empty
        // string, so the request list is not read for nothing.
        EXPECT_EQ(Sent(), before) << (Sent() > before ? main->requests.back() : std::string());
    }
}

}  // namespace
}  // namespace quadrel
