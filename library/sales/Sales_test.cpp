// The sales forms against a recording processor and the test company's
// lists: the bodies an invoice's Add writes, the modification gates of the
// three kinds, totals, terms and tax items, Validate's rules per kind, the
// queries and keys of the collections, auto-numbering through the older
// processor, and the custom fields saved after a commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/framework/Startup.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/sales/testing/SalesTestSupport.h"
#include "library/session/testing/NumberingTest.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

// Drives the sales forms and their collections without QuickBooks: a test queues answers with
// Answer, calls a form or collection, then looks at the returned values, the object state and the
// requests recorded. An answer has to be queued before the call that sends its request, since the
// queue is served in order; the receivables account query is answered apart from it. The forms and
// collections of a test work against one session, so a version or country set midway holds for the
// steps after it. Tests read Sent() before an action and compare it afterwards, which also proves
// when nothing was sent. The auto-numbering tests add an older processor with its own answer and
// its own list of requests, so the two passes of a commit can be checked separately.
OleDate Day(int year, int month, int day) { return OleDate::FromParts(year, month, day); }

using testing::Body;
using testing::CommitAnswer;
using testing::ElementsOf;
using testing::Has;
using testing::QueryAnswer;
using testing::Raised;
using testing::RaisedBy;

// Joins name and value in as they stand, without XML escaping, so callers must pass text free of
// markup characters. The owner id 0 and the string type are fixed, which suits the custom fields
// these tests save.
std::string DataExtRet(std::string_view name, std::string_view value) {
    return "<DataExtRet><OwnerID>0</OwnerID><DataExtName>" + std::string(name) +
           "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + std::string(value) +
           "</DataExtValue></DataExtRet>";
}
// Holds a test company and its three collections on top of a session that answers from a queue.
// The base class is built first, then the members in the order they are declared, and the
// constructor body last, so the responder is in place only once the company and its collections
// exist.
class SalesTest : public testing::AnsweredSessionTest {
protected:
    SalesTest() : AnsweredSessionTest("Quadrel sales tests") {
        // The company's first receivables account is asked of QuickBooks;
        // other requests get the queued answers.
        processor->SetResponder([this](const std::string& request) -> std::string {
            // Matching on the opening tag keeps the account query from using up a queued answer.
            // Without it, the first call that needs the receivables account would take the answer
            // meant for the test's own request, and the later answers would be off by one.
            if (Has(request, "<AccountQueryRq")) return testing::QbxmlResponse(testing::kReceivablesAnswer);
            return NextAnswer();
        });
    }

    // Must stay above the three collections: their initializers call into it, and members are
    // initialized in declaration order.
    testing::SalesTestCompany company;
    std::shared_ptr<Invoices> invoices = company.Invoices();
    std::shared_ptr<SalesReceipts> receipts = company.SalesReceipts();
    std::shared_ptr<CreditMemos> memos = company.CreditMemos();
};

// --- the add body of a new invoice ------------------------------------------------------------

TEST_F(SalesTest, ANewInvoiceWritesTheCompanyDefaultsInQbxmlOrder) {
    const auto invoice = invoices->Add();
    const std::string body = Body(*invoice);
    // The expected list has no FullName, although the references contain one, so ElementsOf is
    // compared on the outer elements alone. The comparison is exact in names and in order: a new
    // default written by Add has to be entered here at its place.
    EXPECT_EQ(ElementsOf(body),
              (std::vector<std::string>{"ARAccountRef", "TxnDate", "BillAddress", "ShipAddress", "IsPending",
                                        "PONumber", "DueDate", "FOB", "ShipDate", "ShipMethodRef", "Memo",
                                        "IsToBePrinted", "IsToBeEmailed", "CustomerSalesTaxCodeRef", "Other"}));
    // The date comes from the invoice and not from the clock, so a run that passes midnight still
    // compares equal values. The due date and the ship date are expected to be the same day,
    // because no terms have been brought in yet.
    const std::string today = FormatQbDate(invoice->TxnDate());
    EXPECT_TRUE(Has(body, "<ARAccountRef><FullName>Accounts Receivable</FullName></ARAccountRef><TxnDate>" + today));
    EXPECT_TRUE(Has(body, "<IsPending>0</IsPending><PONumber></PONumber><DueDate>" + today + "</DueDate><FOB>Origin"
                          "</FOB><ShipDate>" + today + "</ShipDate><ShipMethodRef><FullName>UPS</FullName>"));
    EXPECT_TRUE(Has(body, "<IsToBePrinted>0</IsToBePrinted><IsToBeEmailed>0</IsToBeEmailed><CustomerSalesTaxCodeRef>"
                          "<FullName>Tax</FullName></CustomerSalesTaxCodeRef><Other></Other>"));
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateNew);
    // Add files the invoice in the collection at once, before any commit.
    EXPECT_EQ(invoices->Count(), 1);
}

TEST_F(SalesTest, AddSetsOnlyTheValuesGiven) {
    // The customer is applied before the single values: its address brings the city Springfield,
    // and the city given here then replaces that one line of it. An empty RefNumber counts as
    // given and differs from a value left out, as the body checks below show.
    const auto invoice = invoices->Add({.Customer = "Acme", .RefNumber = "", .BillAddressCity = "Capital City",
                                        .IsToBePrinted = true, .PONumber = "PO-7"});
    // The customer's address survives the values not given.
    EXPECT_EQ(invoice->BillTo()->Line1(), "Acme Inc.");
    EXPECT_EQ(invoice->BillTo()->Line4(), "Dock 4");
    EXPECT_EQ(invoice->BillTo()->City(), "Capital City");
    EXPECT_EQ(invoice->ShipTo()->Line1(), "Acme Yard");
    EXPECT_EQ(invoice->ShipTo()->City(), "Shelbyville");
    EXPECT_TRUE(invoice->IsToBePrinted());
    EXPECT_EQ(invoice->ShipMethod(), "UPS");  // not given: the default stays
    const std::string body = Body(*invoice);
    EXPECT_TRUE(Has(body, "<RefNumber></RefNumber>"));  // given empty: written empty
    EXPECT_TRUE(Has(body, "<PONumber>PO-7</PONumber>"));

    // An unknown customer makes Add raise, and the count stays at 1, so a refused Add leaves no
    // half-filled invoice in the collection.
    const Raised refused = RaisedBy([&] { invoices->Add({.Customer = "Nobody"}); });
    EXPECT_EQ(refused.number, 0x800407E2u);
    EXPECT_EQ(invoices->Count(), 1);

    // The shipping line given replaces the customer's "Acme Yard", while the billing address keeps
    // what the customer brought.
    const auto receipt = receipts->Add({.Customer = "Acme", .CheckNumber = "1042", .ShipAddressLine1 = "Gate 2"});
    EXPECT_EQ(receipt->ShipTo()->Line1(), "Gate 2");
    EXPECT_EQ(receipt->BillTo()->Line1(), "Acme Inc.");
    EXPECT_EQ(receipt->FOB(), "");  // no company defaults on receipts
    EXPECT_EQ(receipt->SalesTaxItem(), "State Tax");
}

TEST_F(SalesTest, DefaultsApplyInAddNotWhenALoadMakesInvoices) {
    // The default tax code names an entry the company does not have, so applying the defaults is
    // bound to fail. That makes the difference visible: a load that applied them would raise or
    // send more than its query, and the Add at the end does raise.
    company.SetPreferences("<SalesTaxPreferences><DefaultTaxableSalesTaxCodeRef><FullName>Nowhere</FullName>"
                           "</DefaultTaxableSalesTaxCodeRef></SalesTaxPreferences>");
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID><EditSequence>1</EditSequence><Memo>kept</Memo>"));
    ASSERT_EQ(invoices->GetAll(false), 1);
    EXPECT_EQ(Sent(), 1u);  // the query alone, though the default code does not resolve
    const auto loaded = invoices->Item(1);
    // A new invoice would read Origin here and have a due date. The empty values show that a
    // loaded invoice holds what its record carried and nothing filled in.
    EXPECT_EQ(loaded->FOB(), "");
    EXPECT_TRUE(loaded->DueDate().IsNone());
    EXPECT_EQ(loaded->SalesTaxCode(), "");
    EXPECT_EQ(RaisedBy([&] { invoices->Add(); }).number, 0x800407DFu);  // Add applies it
}

// --- modification gates -------------------------------------------------------------------------

TEST_F(SalesTest, StoredFormsRefuseOrAcceptChangesAsTheirKindSays) {
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID><EditSequence>1</EditSequence><Memo>old</Memo>"));
    invoices->GetAll(false);
    const auto invoice = invoices->Item(1);

    // The same setter is tried on both sides of the limit: at 2.0 it is refused, at 2.1 it is
    // accepted. The refused call must leave both the value and the Clean state alone, or a later
    // commit would send a change the caller was told had failed.
    session.Version(2.0);
    const Raised at_2_0 = RaisedBy([&] { invoice->SetMemo("new"); });
    EXPECT_EQ(at_2_0.number, 0x800403EAu);
    EXPECT_EQ(at_2_0.source, "Invoice");
    EXPECT_EQ(at_2_0.description, "Field cannot be modified");
    EXPECT_EQ(invoice->Memo(), "old");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);
    session.Version(2.1);
    invoice->SetMemo("new");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty);
    session.Version(5.0);
    // This refusal has another number than the one at 2.0: there the stored field could not be
    // modified, here it is the Other field that version 5.0 does not take.
    EXPECT_EQ(RaisedBy([&] { invoice->SetOther("x"); }).number, 0x800403EDu);

    // The version goes up before the receipt is tried, so its refusals cannot be put down to an
    // old qbXML version; they come from the kind of form.
    session.Version(8.0);
    Answer(QueryAnswer("SalesReceipt", "<TxnID>5-5</TxnID><EditSequence>1</EditSequence><Memo>paid</Memo>"));
    receipts->GetAll(false);
    const auto receipt = receipts->Item(1);
    const Raised refused = RaisedBy([&] { receipt->SetMemo("changed"); });
    EXPECT_EQ(refused.number, 0x800403EAu);
    EXPECT_EQ(refused.source, "SalesReceipt");
    // A receipt QuickBooks holds is never modified: its account is refused
    // as its other fields are, not kept where no request carries it.
    EXPECT_EQ(RaisedBy([&] { receipt->SetDepositToAccount("Checking"); }).number, 0x800403EAu);
    EXPECT_EQ(receipt->DepositToAccount(), "");
    EXPECT_EQ(receipt->ObjectState(), ywObjectStateClean);

    receipt->SetOther("note");  // a marking change: Dirty, and then no commit
    EXPECT_EQ(receipt->ObjectState(), ywObjectStateDirty);
    // The count is taken after the change and before the commit, so the comparison below proves
    // that the commit is refused before a request leaves.
    const std::size_t sent = Sent();
    const Raised commit = RaisedBy([&] { receipts->Commit(); });
    EXPECT_EQ(commit.number, 0x800403EBu);
    EXPECT_EQ(commit.source, "Quadrel: SalesReceipt");
    EXPECT_EQ(commit.description, "ModRq not supported");
    EXPECT_EQ(Sent(), sent);
}

// A record names only some of a form's references and addresses; those it
// lacks read empty and still take a caller's value, which the modify body
// carries.
TEST_F(SalesTest, AStoredFormTakesTheReferencesAndAddressesItsRecordLacked) {
    using Set = void (*)(Invoice&, std::string);
    using Get = const std::string& (*)(const Invoice&);
    // One row for each reference tested. The accessors are plain function pointers, which lambdas
    // without captures convert to. The getters spell out their return type because a deduced one
    // would be std::string by value, and such a lambda would not convert to Get.
    struct Case {
        const char* element;
        Set set;
        Get get;
    };
    const Case cases[] = {
        {"ClassRef", [](Invoice& i, std::string v) { i.SetClass(std::move(v)); },
         [](const Invoice& i) -> const std::string& { return i.Class(); }},
        {"TemplateRef", [](Invoice& i, std::string v) { i.SetTemplate(std::move(v)); },
         [](const Invoice& i) -> const std::string& { return i.Template(); }},
        {"SalesRepRef", [](Invoice& i, std::string v) { i.SetSalesRep(std::move(v)); },
         [](const Invoice& i) -> const std::string& { return i.SalesRep(); }},
        {"ShipMethodRef", [](Invoice& i, std::string v) { i.SetShipMethod(std::move(v)); },
         [](const Invoice& i) -> const std::string& { return i.ShipMethod(); }},
        {"CustomerMsgRef", [](Invoice& i, std::string v) { i.SetCustomerMessage(std::move(v)); },
         [](const Invoice& i) -> const std::string& { return i.CustomerMessage(); }},
    };
    // The invoice is loaded anew for each row under the same id. The count of 1 after every load
    // shows that a load replaces the members instead of adding to them, so a change made for one
    // row cannot reach the next.
    for (const Case& c : cases) {
        Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Acme"
                                      "</FullName></CustomerRef>"));
        ASSERT_EQ(invoices->GetAll(false), 1);
        const auto invoice = invoices->Item(1);
        EXPECT_EQ(invoice->Customer(), "Acme");
        EXPECT_EQ(c.get(*invoice), "") << c.element;
        // Emptying a reference the record never had must leave it out of the modify body
        // altogether. An empty element would ask QuickBooks to clear something, which is what a
        // held reference that is emptied does in the test after this one.
        c.set(*invoice, "");
        EXPECT_EQ(c.get(*invoice), "") << c.element;
        EXPECT_FALSE(Has(Body(*invoice, true), c.element)) << c.element;
        c.set(*invoice, "Chosen");
        EXPECT_EQ(c.get(*invoice), "Chosen") << c.element;
        EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty) << c.element;
        EXPECT_TRUE(Has(Body(*invoice, true),
                        "<" + std::string(c.element) + "><FullName>Chosen</FullName></" + c.element + ">"))
            << Body(*invoice, true);
    }

    Answer(QueryAnswer("Invoice", "<TxnID>2-2</TxnID><EditSequence>1</EditSequence>"));
    ASSERT_EQ(invoices->GetAll(false), 1);
    const auto invoice = invoices->Item(1);
    EXPECT_EQ(invoice->BillTo()->City(), "");
    EXPECT_EQ(invoice->BillTo()->ObjectState(), ywObjectStateClean);  // stored, as its form is
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateClean);            // reading it changes nothing
    // The change is made on the address object, yet the invoice has to turn Dirty, since the
    // commit goes by the state of the form and the modify body is written from it.
    invoice->BillTo()->SetCity("Springfield");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty);
    EXPECT_TRUE(Has(Body(*invoice, true), "<City>Springfield</City>"));
    // An address takes its state from the form it belongs to: New here, where the stored invoice's
    // address above was Clean.
    EXPECT_EQ(invoices->Add()->ShipTo()->ObjectState(), ywObjectStateNew);
}

// Invoices of one answer that name the same entries share their references
// (those few forms carry too); a change or a re-read of one invoice's
// reference leaves the others'.
TEST_F(SalesTest, InvoicesOfOneAnswerShareTheirReferencesUntilOneChanges) {
    // The same text goes into all three records, so the customer, class and sales rep name
    // identical entries, which is the condition for sharing them.
    const std::string refs = "<EditSequence>1</EditSequence><CustomerRef><ListID>80-1</ListID><FullName>Acme"
                             "</FullName></CustomerRef><ClassRef><FullName>Remodel</FullName></ClassRef>"
                             "<SalesRepRef><FullName>Pat</FullName></SalesRepRef>";
    // QueryAnswer puts one InvoiceRet around its text. Closing and reopening that element twice
    // inside the text makes three records of it, and the outermost tags are left to the helper.
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID>" + refs + "</InvoiceRet><InvoiceRet><TxnID>2-2</TxnID>" +
                                      refs + "</InvoiceRet><InvoiceRet><TxnID>3-3</TxnID>" + refs));
    ASSERT_EQ(invoices->GetAll(false), 3);
    const auto first = invoices->Item(1), second = invoices->Item(2), third = invoices->Item(3);

    // Getter and body are both checked, on the changed invoice and on its neighbour. If the change
    // were written into the shared reference, "Remodel" would become "Chosen" on the second
    // invoice too, and its next modify would carry a class nobody set there.
    first->SetClass("Chosen");
    EXPECT_EQ(first->Class(), "Chosen");
    EXPECT_EQ(second->Class(), "Remodel");
    EXPECT_TRUE(Has(Body(*first, true), "<ClassRef><FullName>Chosen</FullName></ClassRef>"));
    EXPECT_FALSE(Has(Body(*second, true), "Chosen"));
    first->SetSalesRep("Lee");
    EXPECT_EQ(first->SalesRep(), "Lee");
    EXPECT_EQ(second->SalesRep(), "Pat");
    EXPECT_TRUE(Has(Body(*first, true), "<SalesRepRef><FullName>Lee</FullName></SalesRepRef>"));
    EXPECT_FALSE(Has(Body(*second, true), "Lee"));

    // A re-read that lacks a reference empties it on that invoice alone; one
    // that names another entry renames it there alone.
    platform::XmlDocument record;
    // This record keeps the id, names another customer and leaves out the class and the sales rep,
    // so one re-read covers both a renamed and a missing reference.
    ASSERT_TRUE(record.LoadXml("<InvoiceRet><TxnID>2-2</TxnID><EditSequence>2</EditSequence><CustomerRef>"
                               "<FullName>Other</FullName></CustomerRef></InvoiceRet>"));
    // FromDom works on an invoice that already holds values. References absent from the record
    // must be emptied and not left over from the first answer, while the third invoice, which
    // still shares the old ones, must keep Acme, Remodel and Pat.
    second->FromDom(record.RootElement());
    EXPECT_EQ(second->Customer(), "Other");
    EXPECT_EQ(second->Class(), "");
    EXPECT_EQ(second->SalesRep(), "");
    EXPECT_EQ(third->Customer(), "Acme");
    EXPECT_EQ(third->Class(), "Remodel");
    EXPECT_EQ(third->SalesRep(), "Pat");
    EXPECT_TRUE(Has(Body(*third, true), "<FullName>Acme</FullName>")) << Body(*third, true);

    // A held reference a caller empties is sent cleared.
    third->SetSalesRep("");
    EXPECT_EQ(third->SalesRep(), "");
    EXPECT_TRUE(Has(Body(*third, true), "<SalesRepRef><FullName></FullName></SalesRepRef>")) << Body(*third, true);
    // The first invoice was given its own sales rep earlier, so clearing the third's must not
    // reach it either.
    EXPECT_EQ(first->SalesRep(), "Lee");
}

TEST_F(SalesTest, ACreditMemoCountsItsTemplateAndAddresses) {
    Answer(QueryAnswer("CreditMemo", "<TxnID>7-7</TxnID><EditSequence>1</EditSequence>"));
    memos->GetAll(false);
    const auto memo = memos->Item(1);
    memo->SetTemplate("Custom Credit");
    EXPECT_EQ(memo->ObjectState(), ywObjectStateDirty);

    // A second memo is loaded because the first is Dirty from its template; only a Clean one can
    // show that the address change alone marks the memo.
    Answer(QueryAnswer("CreditMemo", "<TxnID>8-8</TxnID><EditSequence>1</EditSequence>"));
    memos->GetAll(false);
    const auto other = memos->Item(1);
    other->ShipTo()->SetCity("Ogdenville");
    EXPECT_EQ(other->ObjectState(), ywObjectStateDirty);
    // A template is sent only when set.
    EXPECT_FALSE(Has(Body(*other, true), "TemplateRef"));
}

// --- totals, terms and tax items ------------------------------------------------------------------

TEST_F(SalesTest, TotalsFollowTheLinesTheTaxAndTheTerms) {
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID><EditSequence>1</EditSequence><AppliedAmount>20.00"
                                  "</AppliedAmount>"));
    // Loaded with false, the invoice has no lines yet and asks for them at the first use of
    // ItemLines. That is why a second answer has to be queued before the lines are added below.
    invoices->GetAll(false);
    const auto invoice = invoices->Item(1);
    invoice->SetSalesTaxCode("Tax");
    invoice->SetSalesTaxItem("State Tax");
    invoice->SetTerms("Net 30");
    // The late load finds no lines in QuickBooks; the lines added stay.
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID><EditSequence>1</EditSequence>"));
    invoice->ItemLines()->Add("Consulting", 1);
    invoice->ItemLines()->Add("Parts", 1);
    ASSERT_EQ(invoice->ItemLines()->Count(), 2);
    // The two lines make 150. The tax is 8, which is 8% of 100 and not of 150, so one line is
    // taxable and the other is not. The balance of 130 is the 150 less the 20 already applied,
    // without the tax, and the discount of 3 is 2% of the 150.
    EXPECT_EQ(invoice->Subtotal(), Amount::FromWhole(150));
    EXPECT_EQ(invoice->SalesTaxPercentage(), Amount::FromWhole(8));
    EXPECT_EQ(invoice->SalesTaxTotal(), Amount::FromWhole(8));
    EXPECT_EQ(invoice->BalanceRemaining(), Amount::FromWhole(130));
    EXPECT_EQ(invoice->SuggestedDiscountAmount(), Amount::FromWhole(3));

    // The item and its rate stay set; the customer's tax code alone brings the tax from 8 down to
    // zero.
    invoice->SetSalesTaxCode("Non");  // not taxable: no tax
    EXPECT_EQ(invoice->SalesTaxTotal(), Amount{});
}

TEST_F(SalesTest, ACustomerBringsItsTermsTaxAndAddresses) {
    const auto invoice = invoices->Add();
    // The date is fixed before the customer so the terms have a known day to count from: 15
    // January plus 30 days is 14 February, and the discount ends 10 days after the 15th, on 25
    // January.
    invoice->SetTxnDate(Day(2024, 1, 15));
    invoice->SetCustomer("Acme");
    EXPECT_EQ(invoice->Terms(), "Net 30");
    EXPECT_EQ(invoice->DueDate(), Day(2024, 2, 14));
    EXPECT_EQ(invoice->SuggestedDiscountDate(), Day(2024, 1, 25));
    EXPECT_EQ(invoice->SalesTaxCode(), "Tax");
    EXPECT_EQ(invoice->SalesTaxItem(), "State Tax");
    EXPECT_EQ(invoice->BillTo()->City(), "Springfield");
    invoice->SetCustomer("");  // changes nothing
    EXPECT_EQ(invoice->Customer(), "Acme");

    // A credit memo takes the terms but no dates from them.
    const auto memo = memos->Add({.Customer = "Acme"});
    EXPECT_EQ(memo->Terms(), "Net 30");
    EXPECT_TRUE(memo->DueDate().IsNone());
    // An empty account, an account that is not accepted as the receivables account and unknown
    // terms have a number each, so a caller can tell the three apart.
    EXPECT_EQ(RaisedBy([&] { memo->SetARAccount(""); }).number, 0x800407E3u);
    EXPECT_EQ(RaisedBy([&] { memo->SetARAccount("Checking"); }).number, 0x800407E4u);
    EXPECT_EQ(RaisedBy([&] { memo->SetTerms("Net 99"); }).number, 0x800407D4u);
}

TEST_F(SalesTest, TaxItemsAreCountedOnce) {
    const auto invoice = invoices->Add({.Customer = "Acme"});
    // The customer brought State Tax into the header. It has to be cleared first, or adding the
    // same item as a line would be refused and the check in the other direction could not be
    // reached.
    invoice->SetSalesTaxItem("");
    invoice->ItemLines()->Add("State Tax");
    // The line holds State Tax and the header is offered Combined Tax. The names differ, so
    // comparing names alone would let this through and the tax would be counted twice. The refused
    // setter leaves the header empty.
    const Raised in_lines = RaisedBy([&] { invoice->SetSalesTaxItem("Combined Tax"); });
    EXPECT_EQ(in_lines.number, 0x800407E1u);
    EXPECT_EQ(in_lines.source, "Quadrel:Invoice");
    EXPECT_EQ(in_lines.description, "Tax item is in already included within the transaction lines");
    EXPECT_EQ(invoice->SalesTaxItem(), "");

    // A line given an item the header holds is refused, by the invoice
    // itself and, on the other forms, by the line.
    const auto header_held = invoices->Add();
    header_held->SetSalesTaxItem("Combined Tax");
    const auto receipt = receipts->Add();
    receipt->SetSalesTaxItem("Combined Tax");
    // Both forms are used through their common base, since the refusal comes about in different
    // places but must look the same to a caller: same number, same text, and no line left behind
    // in the collection.
    for (SalesFormBase* form : {static_cast<SalesFormBase*>(header_held.get()), static_cast<SalesFormBase*>(receipt.get())}) {
        const Raised refused = RaisedBy([&] { form->ItemLines()->Add("County Tax"); });
        EXPECT_EQ(refused.number, 0x800407E0u);
        EXPECT_EQ(refused.description, "Tax item is already included in the transaction header");
        EXPECT_EQ(form->ItemLines()->Count(), 0);
    }

    std::vector<std::pair<std::int32_t, std::string>> warnings;
    // The handler is connected only now, so the single warning counted below belongs to the
    // freight line and not to the lines added before.
    invoice->Warning.Connect([&](std::int32_t& code, std::string& message) { warnings.emplace_back(code, message); });
    invoice->ItemLines()->Add("Freight");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, 1);
    EXPECT_EQ(warnings[0].second, "This item is associated with an expense account");

    // With 3 on hand, a line for 5 asks for more than there is, and NoQuantity is raised once with
    // the item. The stock is set before the line is added because the check runs while the line
    // takes its quantity.
    auto widget = company.AddItem("Widget", 2, 4, "Tax");
    widget->on_hand = 3;
    std::vector<std::string> short_items;
    invoice->NoQuantity.Connect([&](std::shared_ptr<yxItem>& item) { short_items.push_back(item->FullName()); });
    invoice->ItemLines()->Add("Widget", 5);
    EXPECT_EQ(short_items, std::vector<std::string>{"Widget"});
    // A receipt passes neither on.
    receipts->Add()->ItemLines()->Add("Freight");
}

TEST_F(SalesTest, SaveAsVarnockWritesTheTermsTheCompanyAndTheInvoice) {
    // The invoice is never committed here: the file is written from what the object holds, though
    // it takes the form of a record QuickBooks would return.
    const auto invoice = invoices->Add({.Customer = "Acme", .Memo = "kept"});
    invoice->ItemLines()->Add("Consulting", 1, "first");
    platform::TemporaryFolder folder;
    const std::filesystem::path file = folder / "invoice.xml";
    EXPECT_EQ(invoice->SaveAsVarnock(file), 0);
    xmlBldr reader;
    const XmlDom saved = reader.ReadXml(file);
    const platform::XmlNode set = saved->RootElement().Child("QBXMLMsgsRq");
    // The three responses are read by position, so their order is part of the format: the terms,
    // then the company as a vendor, then the invoice. The terms come along because the invoice
    // refers to them by name alone.
    ASSERT_EQ(set.ChildCount(), 3u);
    EXPECT_EQ(set.Child(0).BaseName(), "StandardTermsQueryRs");
    EXPECT_EQ(set.Child(0).Child("StandardTermsRet").Child("Name").Text(), "Net 30");
    EXPECT_EQ(set.Child(1).BaseName(), "VendorQueryRs");
    const platform::XmlNode record = set.Child(2).Child("InvoiceRet");
    EXPECT_EQ(record.Child("Memo").Text(), "kept");
    EXPECT_EQ(record.Child("CustomerRef").Child("FullName").Text(), "Acme");
    EXPECT_EQ(record.Child("InvoiceLineRet").Child("Desc").Text(), "first");
    // The record reads back into an invoice.
    Invoice copy;
    copy.FromDom(record);
    EXPECT_EQ(copy.Memo(), "kept");
    EXPECT_EQ(copy.Terms(), "Net 30");
}

// --- Validate --------------------------------------------------------------------------------------

TEST_F(SalesTest, ValidateKeepsTheLinesEachKindCounts) {
    // Left empty in both members, it stands for a blank line, which Validate is expected to remove
    // unless the kind of form counts it.
    struct Line {
        std::string item, description;
    };
    // One row gives the lines added to a form, how many of them Validate leaves, and the first
    // error if there is one. The kinds differ in what makes a line count: an item or a description
    // on invoices and receipts, the item alone on credit memos.
    struct Case {
        const char* what;
        // Called when the row's turn comes, not when the table is built. It returns a plain
        // reference to what Add made, which stays valid because the collection goes on holding the
        // form after the temporary pointer is gone.
        std::function<SalesFormBase&()> make;
        std::vector<Line> lines;
        long kept;
        std::uint32_t error;  // the first error, 0 for none
        std::string field;
    };
    // Shared by the first three rows. The customer is filled in so that the lines are the only
    // thing left to fail; the fourth row leaves it out on purpose.
    const auto invoice = [&]() -> SalesFormBase& { return *invoices->Add({.Customer = "Acme"}); };
    const Case cases[] = {
        {"invoice: an amount line and two blank ones", invoice, {{"Consulting", ""}, {}, {}}, 1, 0, ""},
        {"invoice: three blank lines", invoice, {{}, {}, {}}, 0, 0x800407E6u, "3"},
        {"invoice: a description counts", invoice, {{"", "note"}, {}}, 1, 0, ""},
        {"invoice without customer", [&]() -> SalesFormBase& { return *invoices->Add(); }, {{"Consulting", ""}}, 1,
         0x800407E2u, "Customer"},
        {"receipt: item or description", [&]() -> SalesFormBase& { return *receipts->Add(); },
         {{"Consulting", ""}, {"", "note"}, {}}, 2, 0, ""},
        {"credit memo: the item alone", [&]() -> SalesFormBase& { return *memos->Add({.Customer = "Acme"}); },
         {{"Consulting", ""}, {"", "note"}}, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SalesFormBase& form = c.make();
        for (const Line& line : c.lines) form.ItemLines()->Add(line.item, 0, line.description);
        // Validate both judges and tidies: blank lines are taken out of the form as it runs, so
        // the count has to be read after it. For the first row three lines go in and one is left.
        EXPECT_EQ(form.Validate(), c.error == 0) << c.what;
        EXPECT_EQ(form.ItemLines()->Count(), c.kept) << c.what;
        if (c.error != 0) {
            ASSERT_GE(form.Errors()->Count(), 1) << c.what;
            EXPECT_EQ(form.Errors()->Item(1)->Number(), c.error) << c.what;
            EXPECT_EQ(form.Errors()->Item(1)->Field(), c.field) << c.what;
        }
    }
    // Item(2) is the invoice of the second row, the one with three blank lines, since each invoice
    // row adds one member. A new invoice row placed above it would shift this index.
    EXPECT_EQ(invoices->Item(2)->Errors()->Item(1)->Description(), "Transactions must have at least one line item");
}

TEST_F(SalesTest, LinkedTransactionsStandInForLinesOnInvoicesOnly) {
    const std::string children =
        "<TxnID>3-3</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Acme</FullName></CustomerRef>"
        "<LinkedTxn><TxnID>P-1</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn>";
    // Builds InvoiceLineRet or CreditMemoLineRet from the kind. The line has an id but neither
    // item nor description, so it counts on neither form, and what remains to decide the outcome
    // is the linked payment.
    const auto with_blank_line = [](std::string kind) {
        return "<" + kind + "LineRet><TxnLineID>L-1</TxnLineID><Desc></Desc></" + kind + "LineRet>";
    };
    Answer(QueryAnswer("Invoice", children + with_blank_line("Invoice")));
    invoices->GetAll();
    Answer(QueryAnswer("CreditMemo", children + with_blank_line("CreditMemo")));
    memos->GetAll();
    const auto invoice = invoices->Item(1);
    const auto memo = memos->Item(1);
    invoice->SetMemo("changed");
    memo->SetMemo("changed");
    // Both forms have the same customer, the same blank line and the same linked payment. The
    // invoice passes on the strength of the link; the memo fails with the error that three blank
    // lines give an invoice.
    EXPECT_TRUE(invoice->Validate());
    EXPECT_FALSE(memo->Validate());
    EXPECT_EQ(memo->Errors()->Item(1)->Number(), 0x800407E6u);
}

// --- queries and keys ---------------------------------------------------------------------------------

TEST_F(SalesTest, QueriesWriteWhatEachKindHasInQbxmlAndRefuseWhatItHasNot) {
    const std::vector<std::string> acme = {"Acme"};
    invoices->GetByEntity(acme, true, true, 10);
    // rfind with position 0 can match only at the start, so this is a prefix test: the order of
    // the limit and the entity filter is fixed, and what follows them is left open.
    EXPECT_EQ(LastBody().rfind("<InvoiceQueryRq><MaxReturned>10</MaxReturned><EntityFilter><FullNameWithChildren>"
                               "Acme</FullNameWithChildren></EntityFilter>", 0),
              0u)
        << LastBody();
    // Sales receipts have neither linked transactions nor a paid status,
    // credit memos no paid status: asked for, each is refused by name and
    // nothing is sent.
    const std::size_t sent = Sent();
    // The switch is refused when it is set, not later when a query is written, and it must still
    // read false afterwards so the next receipts query is not affected by it.
    const Raised linked = RaisedBy([&] { receipts->SetIncludeLinkedTxns(true); });
    EXPECT_EQ(linked.number, 0x800403EDu);
    EXPECT_TRUE(linked.description.starts_with("IncludeLinkedTxns cannot be sent: QuickBooks' SalesReceiptQueryRq"))
        << linked.description;
    EXPECT_FALSE(receipts->IncludeLinkedTxns());
    const Raised receipt_paid = RaisedBy([&] { receipts->GetByRefNumber("1", "9", true, 0, qbPaidStatusPaidOnly); });
    EXPECT_EQ(receipt_paid.number, 0x800403EDu);
    EXPECT_TRUE(receipt_paid.description.starts_with("PaidStatus cannot be sent: QuickBooks' SalesReceiptQueryRq"))
        << receipt_paid.description;
    const Raised memo_paid = RaisedBy([&] { memos->GetAll(false, 0, qbPaidStatusNotPaidOnly); });
    EXPECT_TRUE(memo_paid.description.starts_with("PaidStatus cannot be sent: QuickBooks' CreditMemoQueryRq"))
        << memo_paid.description;
    EXPECT_EQ(Sent(), sent);
    // The same range query as above without a paid status. It goes through, which shows that the
    // status alone was the reason for the refusal.
    receipts->GetByRefNumber("1", "9", true);
    EXPECT_EQ(LastBody(), "<SalesReceiptQueryRq><RefNumberRangeFilter><FromRefNumber>1</FromRefNumber><ToRefNumber>9"
                          "</ToRefNumber></RefNumberRangeFilter><IncludeLineItems>true</IncludeLineItems>"
                          "</SalesReceiptQueryRq>");
    // A credit memo's date query takes the entity.
    memos->GetByDateSpan(Day(2024, 1, 1), Day(2024, 1, 31), false, false, 0, qbPaidStatusAll, {}, "Acme");
    EXPECT_TRUE(Has(LastBody(), "</TxnDateRangeFilter><EntityFilter><FullName>Acme</FullName></EntityFilter>"))
        << LastBody();
    // A list of ids asks for the custom fields of receipts and invoices alike.
    const std::vector<std::string> ids = {"5-5"};
    // The switch is what adds the OwnerID element; its value 0 stands for the custom fields. The
    // bodies are compared whole, so an IncludeLineItems element written when false was passed
    // would fail the test.
    receipts->SetIncludeDataExtensions(true);
    receipts->GetMultiple(ids, false);
    EXPECT_EQ(LastBody(), "<SalesReceiptQueryRq><TxnID>5-5</TxnID><OwnerID>0</OwnerID></SalesReceiptQueryRq>");
    invoices->SetIncludeDataExtensions(true);
    invoices->GetMultiple(ids, false);
    EXPECT_EQ(LastBody(), "<InvoiceQueryRq><TxnID>5-5</TxnID><OwnerID>0</OwnerID></InvoiceQueryRq>");
}

TEST_F(SalesTest, ACommitFailureNamesTheMemberAsTheKindSays) {
    const auto invoice = invoices->Add({.Customer = "Acme"});
    invoice->ItemLines()->Add("Consulting", 1);
    // The key is set to something unlike the request id, so the field of the error shows which of
    // the two was used: the invoices report "1", the receipts below report "mine" in the same
    // situation.
    invoice->SetCollectionKey("mine");
    Answer(testing::QbxmlResponse(CommitAnswer("InvoiceAddRs", 1, 3140)));
    EXPECT_EQ(invoices->Commit(invoice), 1);
    EXPECT_EQ(invoices->Errors()->Item(1)->Field(), "1");  // the request id
    // The failure is recorded twice, on the collection to name the member and on the invoice
    // itself, where its number can be read without searching the collection.
    EXPECT_EQ(invoice->Errors()->Item(1)->Number(), 0x800403E9u);

    const auto receipt = receipts->Add({.Customer = "Acme"});
    receipt->ItemLines()->Add("Consulting", 1);
    receipt->SetCollectionKey("mine");
    Answer(testing::QbxmlResponse(CommitAnswer("SalesReceiptAddRs", 1, 3140)));
    EXPECT_EQ(receipts->Commit(receipt), 1);
    EXPECT_EQ(receipts->Errors()->Item(1)->Field(), "mine");  // the member's key

    // Payments go the way of the receipts and name the member's key, but their collection error
    // has a number of its own.
    const auto payments = company.Master<ReceivePayments>("ReceivePayments");
    const auto payment = payments->Add({.Customer = "Acme", .Total = Amount::FromWhole(5)});
    payment->SetCollectionKey("paid");
    Answer(testing::QbxmlResponse(CommitAnswer("ReceivePaymentAddRs", 1, 3140)));
    EXPECT_EQ(payments->Commit(payment), 1);
    ASSERT_EQ(payments->Errors()->Count(), 1);
    EXPECT_EQ(payments->Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(payments->Errors()->Item(1)->Field(), "paid");
}

// Whether the company uses units of measure is asked of QuickBooks once,
// not for every form a commit writes; a caller's reload of the sets makes
// the next commit ask again.
TEST_F(SalesTest, ACommitOfAHundredInvoicesAsksForTheUnitSetsOnce) {
    session.Version(13.0);
    // A second company is needed because the fixture's rows are without units; it runs on the same
    // session and processor.
    testing::SalesTestCompany with_units(testing::kSalesCompanyRowsWithUnits);
    // Replaces the fixture's responder, so queued answers play no part here. Commits get an empty
    // response set: with no answer to its add, an invoice stays unstored, and the second commit
    // below has the full hundred to send again.
    processor->SetResponder([](const std::string& request) -> std::string {
        if (Has(request, "<AccountQueryRq")) return testing::QbxmlResponse(testing::kReceivablesAnswer);
        if (Has(request, "<UnitOfMeasureSetQueryRq")) {
            // The answer says there are no sets. That result has to be remembered like any other,
            // or a company without unit sets would be asked again at every commit.
            return testing::QbxmlResponse(testing::StatusResponse("UnitOfMeasureSetQueryRs", 1, "No match"));
        }
        return testing::QbxmlResponse("");
    });
    const auto many = with_units.Invoices();
    for (int n = 0; n < 100; ++n) many->Add({.Customer = "Acme"})->ItemLines()->Add("Consulting", 1);
    // The message sets sent that hold `element`.
    const auto sent = [&](std::string_view element) {
        return std::count_if(processor->Requests().begin(), processor->Requests().end(),
                             [&](const std::string& r) { return Has(r, element); });
    };
    many->Commit();
    EXPECT_EQ(sent("<InvoiceAddRq"), 1);
    EXPECT_EQ(sent("<UnitOfMeasureSetQueryRq"), 1);
    many->Commit();  // nothing was stored: the hundred go again
    EXPECT_EQ(sent("<UnitOfMeasureSetQueryRq"), 1);

    // The reload is a request itself, so the count goes from 1 to 2 here, and the commit that
    // follows makes it 3.
    with_units.company->UnitOfMeasureSets()->GetAll(0, {});
    many->Commit();
    EXPECT_EQ(sent("<UnitOfMeasureSetQueryRq"), 3);  // the caller's reload, then one for the commit
}

TEST_F(SalesTest, InvoicesAreKeyedByTxnIdReceiptsByPositionMemosByTemporaryKeys) {
    Answer(QueryAnswer("Invoice", "<TxnID>1-1</TxnID>"));
    invoices->GetAll();
    // Compares the pointers, so the id and the position must lead to the same object and not to
    // two copies of it.
    EXPECT_EQ(invoices->Item("1-1"), invoices->Item(1));
    Answer(QueryAnswer("SalesReceipt", "<TxnID>5-5</TxnID>"));
    receipts->GetAll();
    // The receipt is there and knows its id, but the id is not its key; it is reached by position.
    EXPECT_FALSE(receipts->ItemExists("5-5"));
    EXPECT_EQ(receipts->Item(1)->TxnId(), "5-5");

    memos->Clear();
    const auto first = memos->Add({.Customer = "Acme"});
    const auto second = memos->Add({.Customer = "Acme"});
    const std::string first_key = first->CollectionKey();
    ASSERT_EQ(first_key.rfind("CreditMemo", 0), 0u);
    EXPECT_EQ(first->TxnId(), first_key);
    // The key is the word CreditMemo, ten letters, and a number, so substr(10) leaves the number.
    // The numbers are compared as numbers because as text "10" would sort before "9".
    EXPECT_GT(std::stol(second->CollectionKey().substr(10)), std::stol(first_key.substr(10)));
    EXPECT_EQ(memos->Item(first_key), first);

    first->ItemLines()->Add("Consulting", 1);
    Answer(testing::QbxmlResponse(CommitAnswer("CreditMemoAddRs", 1, 0, "<CreditMemoRet><TxnID>9-9</TxnID>"
                                                                          "<EditSequence>1</EditSequence>"
                                                                          "</CreditMemoRet>")));
    // After the commit the memo has its real id, yet it stays filed under the temporary key. A
    // caller who kept that key from before the commit can still find the same object with it.
    ASSERT_EQ(memos->Commit(first), 0);
    EXPECT_EQ(first->TxnId(), "9-9");
    EXPECT_EQ(first->CollectionKey(), first_key);
    EXPECT_EQ(memos->Item(first_key), first);

    // A payment fetched by its id is filed under it and found again
    // without a request.
    const auto payments = company.Master<ReceivePayments>("ReceivePayments");
    Answer(QueryAnswer("ReceivePayment", "<TxnID>5-1</TxnID><EditSequence>1</EditSequence>"));
    const auto payment = payments->GetByTxnID("5-1");
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->CollectionKey(), "5-1");
    EXPECT_EQ(payments->Item("5-1"), payment);
    const std::size_t sent = Sent();
    // No answer is queued for this second call. The same pointer, an unchanged request count and a
    // count of 1 show that it was served from the collection and not filed twice.
    EXPECT_EQ(payments->GetByTxnID("5-1"), payment);
    EXPECT_EQ(Sent(), sent);
    EXPECT_EQ(payments->Count(), 1);
}

TEST_F(SalesTest, APaymentsUnusedCreditsCountEachCreditMemoOnce) {
    // The memo holds 50: the two applications spend 25 of it.
    const std::string memo = QueryAnswer("CreditMemo", "<TxnID>CM-1</TxnID><TotalAmount>50.00</TotalAmount>");
    // One answer more than is needed. If the memo were read once for each application, the second
    // read would succeed too, and the request count below would show it plainly instead of a
    // missing answer upsetting the amounts.
    for (int i = 0; i < 2; ++i) Answer(memo);
    const auto payments = company.Master<ReceivePayments>("ReceivePayments");
    const auto payment = payments->Add({.Customer = "Acme", .Total = Amount::FromWhole(100)});
    const auto first = payment->AppliedToTxns()->Add("10-1", Amount::FromWhole(20));
    first->Credits()->AddCredit("CM-1", Amount::FromWhole(10));
    const auto second = payment->AppliedToTxns()->Add("11-1", Amount::FromWhole(20));
    second->Credits()->AddCredit("CM-1", Amount::FromWhole(15));
    const std::size_t sent = Sent();
    // The second application goes from 20 to 30, so 50 of the payment's 100 is in use and 50 is
    // left. The credits are reckoned apart: the memo's 50 less 10 and 15 leaves 25.
    second->SetAmount(Amount::FromWhole(30));
    EXPECT_EQ(payment->UnusedCredit(), Amount::FromWhole(25));
    EXPECT_EQ(payment->UnusedPayment(), Amount::FromWhole(50));
    ASSERT_EQ(Sent(), sent + 1);  // one memo, read once
    EXPECT_TRUE(Has(LastBody(), "<TxnID>CM-1</TxnID>")) << LastBody();
}

// --- the request forms of the editions -------------------------------------------------------------------

TEST_F(SalesTest, EachElementIsWrittenOnceWhereItsEditionTakesIt) {
    company.SetPreferences("<MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                           "</MultiCurrencyPreferences>");
    // Counts the outer elements by exact name, so a reference written in two places gives 2 where
    // a plain text search would merely find it.
    const auto count = [](const std::string& body, const std::string& element) {
        const auto names = ElementsOf(body);
        return std::count(names.begin(), names.end(), element);
    };
    // One edition and version with the elements its body must hold exactly once and those it must
    // not hold. The rate and the tax are set in every round, so a name under none is left out by
    // the writer and not for want of a value.
    struct Case {
        double version;
        const char* edition;
        const char* country;
        std::vector<std::string> once;  // elements written exactly once
        std::vector<std::string> none;
    };
    // From qbXML 6.0 every edition speaks the US edition's qbXML (a host
    // of the country, no prefix), the tax-included flag outside the US, the
    // rate from 8.0; below it the editions' own qbXML.
    const Case cases[] = {
        {8.0, "", "US", {"ExchangeRate", "ItemSalesTaxRef"}, {"IsTaxIncluded", "AmountIncludesVAT", "Tax1Total"}},
        {8.0, "", "CA", {"ExchangeRate", "IsTaxIncluded", "ItemSalesTaxRef"}, {"AmountIncludesVAT", "Tax1Total"}},
        {6.0, "", "UK", {"IsTaxIncluded", "ItemSalesTaxRef"}, {"AmountIncludesVAT", "ExchangeRate", "Tax1Total"}},
        {5.0, "UK", "UK", {"AmountIncludesVAT", "ExchangeRate", "Tax1Total"}, {"IsTaxIncluded", "ItemSalesTaxRef"}},
    };
    for (const Case& c : cases) {
        session.Version(c.version, c.edition);
        Session().Country = c.country;
        // Works out the edition flags again now that the country has changed; IsNonUS is read
        // right after this, and the body is written with the flags as they stand here.
        SetEditionFlags(Session());
        // True for the last row alone: 5.0 with the country UK. The 6.0 row is outside the US as
        // well, but from that version on it takes the same route as the US edition.
        const bool own_qbxml = Session().IsNonUS && c.version < 6.0;
        const auto invoice = invoices->Add({.ARAccount = "Accounts Receivable"});
        invoice->SetExchangeRate(1.5);
        if (own_qbxml) {
            // An invoice's tax item is the US edition's alone there.
            EXPECT_EQ(RaisedBy([&] { invoice->SetSalesTaxItem("State Tax"); }).number, 0x80040408u);
            invoice->SetTax1TotalTotal(Amount::FromWhole(3));
        } else {
            invoice->SetSalesTaxItem("State Tax");
        }
        const std::string body = Body(*invoice);
        for (const std::string& e : c.once) EXPECT_EQ(count(body, e), 1) << c.edition << c.version << " " << e;
        for (const std::string& e : c.none) EXPECT_EQ(count(body, e), 0) << c.edition << c.version << " " << e;
        const auto names = ElementsOf(body);
        const auto rate = std::find(names.begin(), names.end(), "ExchangeRate");
        if (rate != names.end()) {
            // Before the lines (right after Other), after them in the editions' own qbXML.
            EXPECT_EQ(*(rate - 1), own_qbxml ? "Tax1Total" : "Other") << c.country << c.version;
        }
    }
}

// Whatever the order of the setters, a due date a form works out itself
// (from the terms the customer "Acme" brings: Net 30) follows the date the
// form ends up with; a given one stays.
template <class C>
void ExpectDueDatesFollowTheDate(C& forms, std::string_view name) {
    // The customer comes before the date, so the due date is first derived from the day of the run
    // and must be derived again when the date changes: 17 June plus 30 days is 17 July.
    const auto derived = forms.Add({.Customer = "Acme"});
    derived->SetTxnDate(Day(2024, 6, 17));
    EXPECT_EQ(derived->DueDate(), Day(2024, 7, 17)) << name;
    // The due date is set before the date on purpose. The later SetTxnDate would overwrite it with
    // 17 July if the form did not remember that this one was given by the caller.
    const auto given = forms.Add({.Customer = "Acme"});
    given->SetDueDate(Day(2024, 8, 1));
    given->SetTxnDate(Day(2024, 6, 17));
    EXPECT_EQ(given->DueDate(), Day(2024, 8, 1)) << name;
}

TEST_F(SalesTest, ADerivedDueDateFollowsTheTxnDateAndAGivenOneStays) {
    ExpectDueDatesFollowTheDate(*invoices, "invoice");
    ExpectDueDatesFollowTheDate(*company.Master<Estimates>("Estimates"), "estimate");
    ExpectDueDatesFollowTheDate(*company.Master<SalesOrders>("SalesOrders"), "sales order");
    // The invoice's discount date follows too; without terms its default
    // due date is its own date.
    const auto invoice = invoices->Add({.Customer = "Acme", .TxnDate = Day(2024, 6, 17)});
    EXPECT_EQ(invoice->SuggestedDiscountDate(), Day(2024, 6, 27));
    const auto plain = invoices->Add({.TxnDate = Day(2024, 6, 17)});
    EXPECT_EQ(plain->DueDate(), Day(2024, 6, 17));
}

TEST_F(SalesTest, NoRequestWritesANoneDate) {
    const auto receipt = receipts->Add();
    // An empty OleDate is the None date. The requests must not carry it as text, since "None" is
    // no date QuickBooks could read.
    receipt->SetTxnDate({});
    const auto memo = memos->Add();
    memo->SetTxnDate({});
    const auto invoice = invoices->Add();
    invoice->SetTxnDate({});
    invoice->SetDueDate({});
    const auto order = company.Master<SalesOrders>("SalesOrders")->Add();
    order->SetTxnDate({});
    order->SetDueDate({});
    order->SetShipDate({});
    const auto charge = company.Master<StatementCharges>("StatementCharges")->Add();
    charge->SetTxnDate({});
    const auto entry = company.Master<TimeTrackings>("TimeTrackings")->Add();
    entry->SetTxnDate({});
    for (yxBase* form : {static_cast<yxBase*>(receipt.get()), static_cast<yxBase*>(memo.get()),
                         static_cast<yxBase*>(invoice.get()), static_cast<yxBase*>(order.get()),
                         static_cast<yxBase*>(charge.get()), static_cast<yxBase*>(entry.get())}) {
        EXPECT_FALSE(Has(Body(*form), "None")) << Body(*form);
    }
    // The invoice and the credit memo are not in this list: for them the test asks just that the
    // word None is missing, while these four must leave the date element out entirely.
    for (yxBase* form : {static_cast<yxBase*>(receipt.get()), static_cast<yxBase*>(order.get()),
                         static_cast<yxBase*>(charge.get()), static_cast<yxBase*>(entry.get())}) {
        EXPECT_FALSE(Has(Body(*form), "TxnDate")) << Body(*form);
    }
    EXPECT_FALSE(Has(Body(*order), "DueDate"));
    EXPECT_FALSE(Has(Body(*order), "ShipDate"));
}

// --- auto-numbering ----------------------------------------------------------------------------------------

class AutoNumberingTest : public testing::NumberingTest<SalesTest> {
protected:
    AutoNumberingTest() {
        session.Version(8.0, "CA");
        Session().Country = "CA";
        // Nothing of the session changes while the first pass travels.
        on_older_request = [this] {
            EXPECT_EQ(Session().RequestProcessor, processor);
            EXPECT_EQ(Session().VersionText, "CA8.0");
            EXPECT_EQ(Session().SessionVersion, Amount::FromWhole(8));
        };
    }

    // The template and the Other text are the values that tell the passes apart: the add leaves
    // them out and the modify has to bring them. No reference number is given, so the one read
    // later can only have come from the answer.
    std::shared_ptr<Invoice> Prepared() {
        const auto invoice = invoices->Add({.Customer = "Acme", .Memo = "numbered"});
        invoice->ItemLines()->Add("Consulting", 1);
        invoice->SetTemplate("Intuit Service Invoice");
        invoice->SetOther("other text");
        return invoice;
    }
};

TEST_F(AutoNumberingTest, AnAddTravelsTwiceAndTheSessionNeverChanges) {
    invoices->SetAutoGenerateInvoiceNumbers(true);
    invoices->SetAutoGenerateInvoiceNumbers(true);  // opened once
    EXPECT_TRUE(invoices->AutoGenerateInvoiceNumbers());
    // The switch was turned on twice, but the connection and the session are opened a single time.
    EXPECT_EQ(older->Operations(), (std::vector<std::string>{"OpenConnection", "BeginSession"}));
    EXPECT_EQ(older->Calls()[0].args, (std::vector<std::string>{"", "Quadrel sales tests"}));
    EXPECT_EQ(older->Calls()[1].args, (std::vector<std::string>{"", "2"}));

    // Two invoices stand before the one committed, so its request id is 3 and not 1. The id
    // follows the position in the collection even when a single member is sent, and the answers
    // below have to use the same 3.
    Prepared();
    Prepared();
    const auto third = Prepared();
    // What the first pass returns feeds the second: the id 77-1, the edit sequence 100 and the
    // line id L-1 must all turn up in the modify, or QuickBooks could not match the change to the
    // stored invoice and its line.
    older_answer = testing::QbxmlResponse(CommitAnswer(
        "InvoiceAddRs", 3, 0,
        "<InvoiceRet><TxnID>77-1</TxnID><EditSequence>100</EditSequence><RefNumber>1007</RefNumber>"
        "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef>"
        "<Amount>100.00</Amount></InvoiceLineRet></InvoiceRet>"));
    Answer(testing::QbxmlResponse(CommitAnswer("InvoiceModRs", 3, 0,
                                               "<InvoiceRet><TxnID>77-1</TxnID><EditSequence>101</EditSequence>"
                                               "<RefNumber>1007</RefNumber><Other>other text</Other></InvoiceRet>")));
    const std::size_t sent = Sent();
    ASSERT_EQ(invoices->Commit(third), 0) << invoices->Errors()->Count();

    ASSERT_EQ(older_requests.size(), 1u);
    const std::string& add = older_requests[0];
    EXPECT_TRUE(Has(add, "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD CA2.0//EN' >"));
    EXPECT_TRUE(Has(add, "<InvoiceAddRq requestID = \"3\">"));
    EXPECT_FALSE(Has(add, "TemplateRef"));
    EXPECT_FALSE(Has(add, "<Other>"));
    EXPECT_EQ(older->Calls().back().args.front(), "legacy-ticket");

    // The session's own processor sees one request, the modify; the add went to the older one.
    // This would be 2 if the add had been sent both ways.
    ASSERT_EQ(Sent(), sent + 1);
    const std::string modify = LastBody();
    EXPECT_TRUE(Has(modify, "<InvoiceModRq requestID = \"3\"><InvoiceMod><TxnID>77-1</TxnID><EditSequence>100"
                            "</EditSequence>"));
    EXPECT_TRUE(Has(modify, "<TemplateRef><FullName>Intuit Service Invoice</FullName></TemplateRef>"));
    EXPECT_TRUE(Has(modify, "<Other>other text</Other>"));
    EXPECT_TRUE(Has(modify, "<TxnLineID>L-1</TxnLineID>"));
    EXPECT_FALSE(Has(modify, "<RefNumber>"));  // QuickBooks' number stays
    EXPECT_EQ(third->RefNumber(), "1007");
    // The edit sequence moves twice within one commit, to 100 with the add and to 101 with the
    // modify. The last one has to be kept, since QuickBooks refuses a modify that carries an
    // outdated sequence.
    EXPECT_EQ(third->EditSequence(), "101");
    EXPECT_EQ(third->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(Session().RequestProcessor, processor);
    EXPECT_EQ(Session().VersionText, "CA8.0");
}

TEST_F(AutoNumberingTest, ARefusedAddSendsNoModifyAndAStoredInvoiceIsSentAsAModifyOnly) {
    invoices->SetAutoGenerateInvoiceNumbers(true);
    const auto invoice = Prepared();
    ExpectARefusedFirstPassSendsNoSecond(*invoices, invoice, testing::kNumberedInvoice);

    // The first pass succeeds and the second is refused. The invoice then exists in QuickBooks, so
    // it has to keep the id 78-1 and be Dirty; were it still New, the next commit would add it a
    // second time.
    older_answer = testing::QbxmlResponse(
        CommitAnswer("InvoiceAddRs", 1, 0, "<InvoiceRet><TxnID>78-1</TxnID><EditSequence>5</EditSequence></InvoiceRet>"));
    Answer(testing::QbxmlResponse(CommitAnswer("InvoiceModRs", 1, 3200)));
    EXPECT_EQ(invoices->Commit(invoice), 1);
    EXPECT_EQ(invoice->TxnId(), "78-1");
    EXPECT_EQ(invoice->ObjectState(), ywObjectStateDirty);

    // The next commit modifies what the first pass stored.
    Answer(testing::QbxmlResponse(
        CommitAnswer("InvoiceModRs", 1, 0, "<InvoiceRet><TxnID>78-1</TxnID><EditSequence>7</EditSequence></InvoiceRet>")));
    // Compared after the commit to show that the older processor gets nothing for an invoice that
    // is already stored.
    const std::size_t older_sent = older_requests.size();
    std::size_t sent = Sent();
    EXPECT_EQ(invoices->Commit(invoice), 0);
    EXPECT_EQ(older_requests.size(), older_sent);
    ASSERT_EQ(Sent(), sent + 1);
    EXPECT_TRUE(Has(LastBody(), "<InvoiceModRq requestID = \"1\"><InvoiceMod><TxnID>78-1</TxnID>"));

    // Clean now, and committed alone again: the second pass alone, as a
    // sales order's.
    ASSERT_EQ(invoice->ObjectState(), ywObjectStateClean);
    Answer(testing::QbxmlResponse(
        CommitAnswer("InvoiceModRs", 1, 0, "<InvoiceRet><TxnID>78-1</TxnID><EditSequence>8</EditSequence></InvoiceRet>")));
    sent = Sent();
    EXPECT_EQ(invoices->Commit(invoice), 0);
    EXPECT_EQ(older_requests.size(), older_sent);
    ASSERT_EQ(Sent(), sent + 1);
    // The sequence 7 comes from the answer just before, not the 5 of the first pass. The expected
    // text stops after the digit, which leaves the rest of the body open.
    EXPECT_TRUE(Has(LastBody(), "<InvoiceModRq requestID = \"1\"><InvoiceMod><TxnID>78-1</TxnID><EditSequence>7"));
}

TEST_F(AutoNumberingTest, AtQbxml21TheSwitchStaysOff) {
    // Overrides the 8.0 the fixture set. Turning the switch on raises no error here; it just stays
    // off, so callers have to read it back to know, and the older processor is not even opened.
    session.Version(2.1);
    invoices->SetAutoGenerateInvoiceNumbers(true);
    EXPECT_FALSE(invoices->AutoGenerateInvoiceNumbers());
    const auto orders = company.Master<SalesOrders>("SalesOrders");
    orders->SetAutoGenerateSONumbers(true);
    EXPECT_FALSE(orders->AutoGenerateSONumbers());
    EXPECT_TRUE(older->Calls().empty());
}

TEST_F(AutoNumberingTest, SalesOrdersShareTheOlderProcessorAndSendAStoredOrderAsAModifyOnly) {
    const auto orders = company.Master<SalesOrders>("SalesOrders");
    invoices->SetAutoGenerateInvoiceNumbers(true);
    orders->SetAutoGenerateSONumbers(true);
    EXPECT_TRUE(orders->AutoGenerateSONumbers());
    // Both collections turned their switch on, yet there is one connection and one session: the
    // second collection uses what the first has opened.
    EXPECT_EQ(older->Operations(), (std::vector<std::string>{"OpenConnection", "BeginSession"}));

    const auto order = orders->Add({.Customer = "Acme"});
    order->ItemLines()->Add("Consulting", 1);
    ExpectANumberedAddThenAModify(*orders, order, testing::kNumberedSalesOrder);
    ASSERT_EQ(older_requests.size(), 1u);
    // qbXML has sales orders from 3.0: the first pass declares that version.
    EXPECT_TRUE(Has(older_requests[0], "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD CA3.0//EN' >"));
}

// --- custom fields after a commit ---------------------------------------------------------------------------

TEST_F(SalesTest, CustomFieldsAreSavedForStoredMembersWithoutErrorsBeforeTheRaise) {
    // With the error mode on, Commit raises when a member fails instead of returning a count. The
    // custom fields therefore have to be saved before the raise, or those of the stored memo would
    // be lost with it.
    session.ErrorMode(true);
    // The three memos end differently: the first is stored, the second is refused by QuickBooks
    // and the third fails its validation, so the answer below speaks of requests 1 and 2 alone.
    const auto stored = memos->Add({.Customer = "Acme"});
    stored->ItemLines()->Add("Consulting", 1);
    stored->ItemLines()->Item(1)->CustomFields()->Item("Color")->SetValue(std::string("Red"));
    stored->CustomFields()->Item("Job")->SetValue(std::string("Kitchen"));
    const auto refused = memos->Add({.Customer = "Acme"});
    refused->ItemLines()->Add("Consulting", 1);
    refused->CustomFields()->Item("Job")->SetValue(std::string("Porch"));
    const auto never_sent = memos->Add();  // no customer: fails Validate
    never_sent->CustomFields()->Item("Job")->SetValue(std::string("Shed"));

    Answer(testing::QbxmlResponse(
        CommitAnswer("CreditMemoAddRs", 1, 0,
                     "<CreditMemoRet><TxnID>9-1</TxnID><EditSequence>1</EditSequence><CreditMemoLineRet>"
                     "<TxnLineID>L-9</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef>"
                     "</CreditMemoLineRet></CreditMemoRet>") +
        CommitAnswer("CreditMemoAddRs", 2, 3140)));
    // The form's own field is answered before the line's, because the saves go out in that order
    // and the queue is served in turn.
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 0, DataExtRet("Job", "Kitchen"))));
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 0, DataExtRet("Color", "Red"))));
    const std::size_t sent = Sent();
    const Raised raised = RaisedBy([&] { memos->Commit(); });
    EXPECT_EQ(raised.number, 0x800403FFu);
    std::string saves;
    // The request at index sent is the commit itself, so collecting starts one later and keeps the
    // saves alone. They are joined because the checks ask what was saved, not in which request.
    for (std::size_t i = sent + 1; i < Sent(); ++i) saves += processor->Requests()[i];
    EXPECT_TRUE(Has(saves, "<TxnID>9-1</TxnID>"));
    EXPECT_TRUE(Has(saves, "<DataExtValue>Kitchen</DataExtValue>"));
    // The line's value survived the re-parse and went out with its new id.
    EXPECT_TRUE(Has(saves, "<TxnLineID>L-9</TxnLineID>"));
    EXPECT_TRUE(Has(saves, "<DataExtValue>Red</DataExtValue>"));
    EXPECT_FALSE(Has(saves, "Porch"));
    EXPECT_FALSE(Has(saves, "Shed"));
    EXPECT_FALSE(Has(saves, "<TxnID>CreditMemo"));  // no temporary id is ever saved for
}

TEST_F(SalesTest, ASalesOrderSavesItsCustomFieldsAsAnInvoiceDoesAndAChargeSavesNone) {
    const auto orders = company.Master<SalesOrders>("SalesOrders");
    const auto order = orders->Add({.Customer = "Acme"});
    order->ItemLines()->Add("Consulting", 1);
    order->ItemLines()->Item(1)->CustomFields()->Item("Color")->SetValue(std::string("Red"));
    order->CustomFields()->Item("Job")->SetValue(std::string("Kitchen"));
    Answer(testing::QbxmlResponse(
        CommitAnswer("SalesOrderAddRs", 1, 0,
                     "<SalesOrderRet><TxnID>9-2</TxnID><EditSequence>1</EditSequence><SalesOrderLineRet>"
                     "<TxnLineID>L-2</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef>"
                     "</SalesOrderLineRet></SalesOrderRet>")));
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 0, DataExtRet("Job", "Kitchen"))));
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 0, DataExtRet("Color", "Red"))));
    std::size_t sent = Sent();
    ASSERT_EQ(orders->Commit(), 0) << orders->Errors()->Count();
    // Three requests: the add, the save of the order's own field and the save of the line's field.
    // The indexes below count from the add, so sent + 1 is the order's and sent + 2 the line's.
    ASSERT_EQ(Sent(), sent + 3);
    const auto& requests = processor->Requests();
    EXPECT_TRUE(Has(requests[sent + 1], "<TxnID>9-2</TxnID>"));
    EXPECT_TRUE(Has(requests[sent + 1], "<DataExtValue>Kitchen</DataExtValue>"));
    EXPECT_TRUE(Has(requests[sent + 2], "<TxnLineID>L-2</TxnLineID>"));
    EXPECT_TRUE(Has(requests[sent + 2], "<DataExtValue>Red</DataExtValue>"));

    Session().DataExtOwnerID = "{app}";
    const auto charges = company.Master<StatementCharges>("StatementCharges");
    // The charge is given an application field with a type and a value, so there is something that
    // could be saved; the single request counted after the commit shows that it is not.
    const auto charge = charges->Add({.Customer = "Acme", .Item = "Consulting"});
    const auto code = charge->ApplicationFields()->Add("Code");
    code->SetDataType(qbDataExtTypeSTR255TYPE);
    code->SetValue(std::string("7"));
    Answer(testing::QbxmlResponse(
        CommitAnswer("ChargeAddRs", 1, 0, "<ChargeRet><TxnID>6-2</TxnID><EditSequence>1</EditSequence></ChargeRet>")));
    sent = Sent();
    ASSERT_EQ(charges->Commit(), 0) << charges->Errors()->Count();
    EXPECT_EQ(Sent(), sent + 1);
    EXPECT_EQ(charge->TxnId(), "6-2");
}

TEST_F(SalesTest, SaveDataExtensionsAnswersWhetherTheSaveRecordedErrors) {
    Answer(QueryAnswer("SalesReceipt", "<TxnID>5-5</TxnID><EditSequence>1</EditSequence>"));
    receipts->GetAll(false);
    const auto receipt = receipts->Item(1);
    receipt->CustomFields()->Item("Job")->SetValue(std::string("Kitchen"));
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 0, DataExtRet("Job", "Kitchen"))));
    // The answer is true when errors were recorded, so false is the good result here; a caller who
    // reads it as success has it the wrong way round.
    EXPECT_FALSE(receipt->SaveDataExtensions(receipt->TxnId()));
    EXPECT_TRUE(Has(processor->Requests().back(), "<TxnID>5-5</TxnID>"));
    // A new value gives the second call a change to send; the refusal queued for it is then what
    // turns the answer to true.
    receipt->CustomFields()->Item("Job")->SetValue(std::string("Porch"));
    Answer(testing::QbxmlResponse(CommitAnswer("DataExtModRs", 1, 3120)));
    EXPECT_TRUE(receipt->SaveDataExtensions(receipt->TxnId()));
}

}  // namespace
}  // namespace quadrel
