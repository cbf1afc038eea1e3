// The purchase forms against the sandbox host, reached as a program reaches
// them: a copy of the sample company is the company open in QuickBooks, the
// connection opens it and the company root's master collections add, read
// back, modify, void and delete the payables (a purchase order numbered by
// QuickBooks through its older processor among them) and pay bills by check
// and by card, every request checked against Intuit's definitions of its
// version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Vendors.h"
#include "library/purchases/BillPayments.h"
#include "library/purchases/Bills.h"
#include "library/purchases/ItemReceipts.h"
#include "library/purchases/PurchaseOrders.h"
#include "library/purchases/VendorCredits.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SampleCompanyTest.h"

namespace quadrel {
namespace {

// Checks the purchase forms from end to end. The adding tests commit through a master collection
// and read back through a separate local one, so the comparisons see what the host stored and not
// the object still in memory. Names and memos carry a non-ASCII letter, an ampersand, quotes and
// angle brackets, which must survive the trip through XML unchanged. Counts and positions are
// taken relative to what the sample company already holds.
const std::string kZoe = "Zo\xC3\xAB & \"Sons\" <Ltd>";
// The sample company holds Zoë as a customer, and a name is one entity in
// QuickBooks: the vendor has a hostile name of its own (in the sample too).
const std::string kZoeSupply = "Zo\xC3\xAB & \"Sons\" <Supply>";

class PurchasesSandboxTest : public testing::SampleCompanyTest {
protected:
    PurchasesSandboxTest() : SampleCompanyTest("Quadrel purchases tests") {}
};

TEST_F(PurchasesSandboxTest, ABillIsAddedReadBackModifiedVoidedAndDeleted) {
    const auto bills = QuadrelGlobals::Bills();
    const auto bill = bills->Add({.Vendor = kZoeSupply, .Memo = kZoe});
    bill->SetAPAccount("Accounts Payable");
    bill->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(500), "rent");
    bill->ItemLines()->Add("Widget", 2);
    ASSERT_EQ(bills->Commit(), 0) << bill->Errors()->Count();
    // The id exists once the commit has succeeded. It is copied because it is needed after the
    // bill is deleted.
    const std::string id = bill->TxnId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(bill->ObjectState(), ywObjectStateClean);

    Bills reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Vendor(), kZoeSupply);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->APAccount(), "Accounts Payable");
    ASSERT_EQ(back->ExpenseLines()->Count(), 1);
    // These collections count from 1, so Item(1) is the first line.
    EXPECT_EQ(back->ExpenseLines()->Item(1)->Memo(), "rent");
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Item(), "Widget");

    bill->SetMemo("revised " + kZoe);
    ASSERT_EQ(bills->Commit(bill), 0) << bill->Errors()->Count();
    // Emptied so that the second read does not start from the bill already loaded.
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo(), "revised " + kZoe);
    // The modify changed the memo alone; one expense line shows that it neither dropped nor
    // doubled the stored line.
    EXPECT_EQ(again->ExpenseLines()->Count(), 1);

    // Voiding comes before deleting, since a deleted bill can no longer be voided.
    EXPECT_EQ(bills->Void(id, false), 0);
    EXPECT_EQ(bills->Delete(id), 0);
    // Delete also takes the bill out of the collection that held it.
    EXPECT_EQ(bills->Count(), 0);
    reader.Clear();
    // An id that is no longer there reads as null; it does not raise.
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(PurchasesSandboxTest, AVendorCreditIsAddedAndVoided) {
    const auto credits = QuadrelGlobals::VendorCredits();
    const auto credit = credits->Add({.Vendor = kZoeSupply, .Memo = kZoe});
    credit->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(40), "refund");
    ASSERT_EQ(credits->Commit(), 0) << credit->Errors()->Count();
    const std::string id = credit->TxnId();
    ASSERT_FALSE(id.empty());

    VendorCredits reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Vendor(), kZoeSupply);
    EXPECT_EQ(back->Memo(), kZoe);
    // No amount was set on the credit: the 40 comes from its single expense line.
    EXPECT_EQ(back->Amount(), Amount::FromWhole(40));
    EXPECT_EQ(credits->Void(id), 0);
}

TEST_F(PurchasesSandboxTest, AnItemReceiptIsAddedAndReadBackWithItsLines) {
    const auto receipts = QuadrelGlobals::ItemReceipts();
    const auto receipt = receipts->Add({.Vendor = kZoeSupply, .Memo = kZoe, .APAccount = "Accounts Payable"});
    receipt->ItemLines()->Add("Widget", 4);
    ASSERT_EQ(receipts->Commit(), 0) << receipt->Errors()->Count();
    const std::string id = receipt->TxnId();
    ASSERT_FALSE(id.empty());

    ItemReceipts reader;
    reader.SetIncludeLinkedTxns(true);
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Vendor(), kZoeSupply);
    EXPECT_EQ(back->Memo(), kZoe);
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Item(), "Widget");
    EXPECT_EQ(receipts->Delete(id), 0);
}

TEST_F(PurchasesSandboxTest, AnAutoNumberedPurchaseOrderIsReceivedAgainstReadBackAndDeleted) {
    const auto orders = QuadrelGlobals::PurchaseOrders();
    // The next number is expected to be one above the highest in use. strtol reads leading digits,
    // so "12A" counts as 12 and a number that starts with letters counts as 0.
    long highest = 0;
    orders->GetAll(false);
    for (const auto& existing : *orders) {
        highest = std::max(highest, std::strtol(existing->RefNumber().c_str(), nullptr, 10));
    }
    // Drops the sample's orders, so that the count of 0 at the end speaks of the new order alone.
    orders->Clear();

    orders->SetAutoGeneratePONumbers(true);
    // The switch stays off at qbXML 2.1 or below, where the rest of the test would have nothing to
    // show.
    ASSERT_TRUE(orders->AutoGeneratePONumbers());
    // No reference number is given, so the one found after the commit must come from QuickBooks.
    const auto order = orders->Add({.Vendor = kZoeSupply, .Memo = kZoe, .FOB = "dock 2"});
    order->ItemLines()->Add("Widget", 5);
    // Other1 needs qbXML 6.0, so the older processor's add cannot carry it. It makes the order
    // need a second pass.
    order->SetOther1("numbered");
    ASSERT_EQ(orders->Commit(order), 0) << orders->Errors()->Count();
    // One request goes through the older processor, without Other1. That Other1 is read back below
    // shows that the modify which followed delivered it.
    ASSERT_EQ(legacy->requests.size(), 1u);
    EXPECT_EQ(legacy->requests[0].find("<Other1>"), std::string::npos);
    const std::string id = order->TxnId();
    ASSERT_FALSE(id.empty());
    // The number QuickBooks gave is also put on the order in memory, without a separate read.
    EXPECT_EQ(order->RefNumber(), std::to_string(highest + 1));

    PurchaseOrders reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Vendor(), kZoeSupply);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->Other1(), "numbered");
    EXPECT_EQ(back->RefNumber(), order->RefNumber());
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Item(), "Widget");

    // The goods arrive: a receipt against the order.
    const auto receipts = QuadrelGlobals::ItemReceipts();
    const auto receipt = receipts->Add({.Vendor = kZoeSupply, .Memo = kZoe, .APAccount = "Accounts Payable"});
    // The link is made by the order's id, which is why the order had to be committed first.
    receipt->LinkedTxns()->Add(id);
    receipt->ItemLines()->Add("Widget", 5);
    ASSERT_EQ(receipts->Commit(), 0) << receipt->Errors()->Count();
    ItemReceipts receipt_reader;
    // Set before the query, because it decides whether the linked transactions are asked for at
    // all.
    receipt_reader.SetIncludeLinkedTxns(true);
    const auto received = receipt_reader.GetByTxnID(receipt->TxnId());
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->LinkedTxns()->Count(), 1);
    EXPECT_EQ(received->LinkedTxns()->Item(1)->TxnId(), id);
    // The link brings the order's number along, so it can be compared with the one QuickBooks
    // assigned.
    EXPECT_EQ(received->LinkedTxns()->Item(1)->RefNumber(), order->RefNumber());
    EXPECT_NE(received->LinkedTxns()->Item(1)->TxnType(), 0);

    // The receipt goes first, so the order no longer has a receipt against it when it is deleted.
    EXPECT_EQ(receipts->Delete(receipt->TxnId()), 0);
    EXPECT_EQ(orders->Delete(id), 0);
    EXPECT_EQ(orders->Count(), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

TEST_F(PurchasesSandboxTest, ABillPaidByCheckAndByCardIsFoundAgainByKindAndThePaymentsDeleted) {
    // The sample already holds payments to this vendor. Counting them first lets the later checks
    // expect this number plus two, and this number again after the deletions.
    const long sample_payments = BillPayments().GetBySingleEntity(kZoeSupply, false);
    const auto bills = QuadrelGlobals::Bills();
    const auto bill = bills->Add({.Vendor = kZoeSupply, .Memo = kZoe});
    bill->SetAPAccount("Accounts Payable");
    bill->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(250), "rent");
    ASSERT_EQ(bills->Commit(), 0) << bill->Errors()->Count();

    const auto payments = QuadrelGlobals::BillPayments();
    const auto check = payments->Add({.Payee = kZoeSupply, .APAccount = "Accounts Payable",
                                      .BankAccount = "Checking", .Memo = kZoe,
                                      .PaymentMethod = qbBillPaymentMethodCheck, .RefNumber = "5101"});
    // The two payments use up the bill exactly: 140 paid and 10 discount by check, then 100 by
    // card, make 250.
    check->AppliedToTxns()->Add(bill->TxnId(), Amount::FromWhole(140), Amount::FromWhole(10), "Other Income");
    const auto card = payments->Add({.Payee = kZoeSupply, .APAccount = "Accounts Payable",
                                     .CreditCardAccount = "Visa Card", .PaymentMethod = qbBillPaymentMethodCreditCard,
                                     .RefNumber = "V-5102"});
    card->AppliedToTxns()->Add(bill->TxnId(), Amount::FromWhole(100));
    // One commit sends both payments. The message looks at the first error only when there is one,
    // as Item(1) needs an entry.
    ASSERT_EQ(payments->Commit(), 0) << (payments->Errors()->Count() ? payments->Errors()->Item(1)->Description() : "");
    const std::string check_id = check->TxnId();
    const std::string card_id = card->TxnId();
    ASSERT_FALSE(check_id.empty());
    ASSERT_FALSE(card_id.empty());
    EXPECT_EQ(check->ObjectState(), ywObjectStateClean);

    BillPayments reader;
    const auto back = reader.GetByTxnID(check_id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PaymentMethod(), qbBillPaymentMethodCheck);
    EXPECT_EQ(back->Payee(), kZoeSupply);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->BankAccount(), "Checking");
    EXPECT_EQ(back->RefNumber(), "5101");
    ASSERT_EQ(back->AppliedToTxns()->Count(), 1);
    EXPECT_EQ(back->AppliedToTxns()->Item(1)->TxnId(), bill->TxnId());
    EXPECT_EQ(back->AppliedToTxns()->Item(1)->DiscountAmount(), Amount::FromWhole(10));
    EXPECT_EQ(reader.Errors()->Count(), 0);

    const auto by_card = reader.GetByTxnID(card_id);
    ASSERT_NE(by_card, nullptr);
    // The id alone does not say how the bill was paid, so one call must find checks and card
    // payments alike.
    EXPECT_EQ(by_card->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_EQ(by_card->CreditCardAccount(), "Visa Card");
    // The vendor's payments of the sample first among the checks and cards.
    const long listed = reader.GetBySingleEntity(kZoeSupply, false);
    // The loop below reads up to this count, so a wrong one ends the test here.
    ASSERT_EQ(listed, sample_payments + 2);
    // Records where the two new payments stand and where the last check stands. With one sample
    // check and one sample card the list would be check, new check, card, new card: check_at and
    // last_check are 2, card_at and listed are 4.
    long check_at = 0, card_at = 0, last_check = 0;
    for (long at = 1; at <= listed; ++at) {
        const auto& listed_payment = reader.Item(at);
        if (listed_payment->TxnId() == check_id) check_at = at;
        if (listed_payment->TxnId() == card_id) card_at = at;
        if (listed_payment->PaymentMethod() == qbBillPaymentMethodCheck) last_check = at;
    }
    // The new check being the last check, and the new card the last entry, holds only if the two
    // kinds are listed one after the other and not mixed by date or number.
    EXPECT_EQ(check_at, last_check) << "the checks, then the cards";
    EXPECT_EQ(card_at, listed);

    EXPECT_EQ(payments->Delete(check_id), 0);
    EXPECT_EQ(payments->Delete(card_id), 0);
    EXPECT_EQ(payments->Count(), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(check_id), nullptr);
    EXPECT_EQ(reader.GetBySingleEntity(kZoeSupply, false), sample_payments);
}

TEST_F(PurchasesSandboxTest, TheSamplesBillPaymentsLoadByKindAndShowTheFormOfTheirKind) {
    BillPayments reader;
    // A hex escape takes in every hex digit that follows it. The letter r is not one, so the
    // escape ends where it should and the literal needs no split.
    const std::string vendors[] = {"S\xC3\xB8ren's Supplies"};
    ASSERT_EQ(reader.GetByEntity(vendors, false), 2);
    EXPECT_EQ(reader.Errors()->Count(), 0);
    // Checks are listed before card payments, so the positions tell the kinds apart.
    EXPECT_EQ(reader.Item(1)->PaymentMethod(), qbBillPaymentMethodCheck);
    EXPECT_EQ(reader.Item(1)->BankAccount(), "Checking");
    EXPECT_EQ(reader.Item(2)->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_EQ(reader.Item(2)->CreditCardAccount(), "Visa Card");
    EXPECT_EQ(reader.Item(2)->AppliedToTxns()->Item(1)->DiscountAmount(), Amount::FromWhole(5));

    // The card payment's form is asked for by its kind; an unknown id raises.
    const std::size_t before = Sent();
    // The first argument is the same for both payments, yet the requests name different form
    // types, so the type must come from the payment itself.
    connection->DisplayQBForm(42, "201-1698938100");
    EXPECT_NE(main->requests.back().find("<TxnDisplayModRq><TxnDisplayModType>BillPaymentCreditCard"
                                         "</TxnDisplayModType><TxnID>201-1698938100</TxnID></TxnDisplayModRq>"),
              std::string::npos);
    EXPECT_GT(Sent(), before);
    connection->DisplayQBForm(42, "200-1698938100");
    EXPECT_NE(main->requests.back().find("<TxnDisplayModType>BillPaymentCheck</TxnDisplayModType>"),
              std::string::npos);
    try {
        connection->DisplayQBForm(42, "999-1698938100");
        // FAIL returns from the test without throwing, so the handler below does not see it.
        FAIL() << "an unknown bill payment";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040407u);
        EXPECT_EQ(e.Source(), "quadrel:QBConnection:DisplayQBForm");
    }
    // The last request is not a display request: the failed lookup stops the call before a form is
    // asked for.
    EXPECT_EQ(main->requests.back().find("TxnDisplayModRq"), std::string::npos);
}

// The vendor's terms come with the vendor: the due date follows the date
// the bill ends up with; a transaction date set after a due date gives the
// terms' due date, and a due date set after the transaction date stays.
TEST_F(PurchasesSandboxTest, ABillDatedIn2024WithThirtyDayTermsIsDueThirtyDaysAfterItsDate) {
    const auto bills = QuadrelGlobals::Bills();
    const OleDate dated = OleDate::FromParts(2024, 6, 17);
    const auto bill = bills->Add({.Vendor = "Hardware & Co", .TxnDate = dated});
    // Asserted first, as every due date below rests on these 30 days.
    ASSERT_EQ(bill->Terms(), "Net 30");
    // June has 30 days, so 30 days after 17 June is 17 July.
    EXPECT_EQ(bill->DueDate(), OleDate::FromParts(2024, 7, 17));
    bill->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(30), "June");
    ASSERT_EQ(bills->Commit(), 0) << bill->Errors()->Count();

    Bills reader;
    const auto back = reader.GetByTxnID(bill->TxnId());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TxnDate(), dated);
    EXPECT_EQ(back->DueDate(), OleDate::FromParts(2024, 7, 17));

    const auto redated = bills->Add({.Vendor = "Hardware & Co", .TxnDate = OleDate::FromParts(2024, 2, 1),
                                     .DueDate = OleDate::FromParts(2024, 2, 20)});
    // For a bill, a new transaction date replaces even a due date given explicitly; a purchase
    // order keeps one set through SetDueDate. 2024 is a leap year: 24 days from 5 February reach
    // the 29th and 6 more reach 6 March.
    redated->SetTxnDate(OleDate::FromParts(2024, 2, 5));
    EXPECT_EQ(redated->DueDate(), OleDate::FromParts(2024, 3, 6));
    const auto given = bills->Add({.Vendor = "Hardware & Co"});
    given->SetTxnDate(dated);
    // Set after the transaction date, so 1 August stays, although the terms alone would give 17
    // July.
    given->SetDueDate(OleDate::FromParts(2024, 8, 1));
    // Commits the bills one at a time and reads them back, to show that the host keeps the due
    // date sent to it and does not work it out again from the terms.
    for (const auto& [added, due] : {std::pair{redated, OleDate::FromParts(2024, 3, 6)},
                                     std::pair{given, OleDate::FromParts(2024, 8, 1)}}) {
        added->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(10), "dated");
        ASSERT_EQ(bills->Commit(added), 0) << added->Errors()->Count();
        reader.Clear();
        const auto stored = reader.GetByTxnID(added->TxnId());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->DueDate(), due);
        EXPECT_EQ(bills->Delete(added->TxnId()), 0);
    }
    EXPECT_EQ(bills->Delete(bill->TxnId()), 0);
}

TEST_F(PurchasesSandboxTest, ABillPaymentWithoutAMethodFailsValidateAndIsNeverSent) {
    const auto payments = QuadrelGlobals::BillPayments();
    // The bank account is given but the method is not. The method is not inferred from the
    // account, so the payment must fail.
    const auto payment = payments->Add({.Payee = kZoeSupply, .APAccount = "Accounts Payable",
                                        .BankAccount = "Checking", .RefNumber = "5109"});
    EXPECT_FALSE(payment->Validate());
    ASSERT_EQ(payment->Errors()->Count(), 1);
    EXPECT_EQ(payment->Errors()->Item(1)->Number(), 0x80040A8Cu);
    // The error names the field at fault, so a caller can point the user to it.
    EXPECT_EQ(payment->Errors()->Item(1)->Field(), "PaymentMethod");
    const std::size_t before = Sent();
    try {
        payments->Commit();
        // Records the failure without leaving the test, so the checks after the handler still run.
        ADD_FAILURE() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FFu);  // the session raises commit errors
    }
    ASSERT_EQ(payments->Errors()->Count(), 1);
    // The collection reports its own error number, different from the one Validate put on the
    // payment.
    EXPECT_EQ(payments->Errors()->Item(1)->Number(), 0x800403F3u);
    // Nothing was sent: the payment was refused before any request went out.
    EXPECT_EQ(Sent(), before);
    // Still New, so the payment remains one that has yet to be added.
    EXPECT_EQ(payment->ObjectState(), ywObjectStateNew);
}

// Through the collection template's own members, as code that serves every
// kind alike calls them: the check and the card payments, each of its kind.
TEST_F(PurchasesSandboxTest, TheTemplatesQueriesOfBillPaymentsBringBothKinds) {
    BillPayments payments;
    // Calls through the base reference reach the derived behaviour only where the template
    // dispatches to it. A query that BillPayments merely hid would run the template's own version
    // here.
    TxnCollection<BillPayment>& as_template = payments;
    const std::string vendors[] = {"S\xC3\xB8ren's Supplies"};
    ASSERT_EQ(as_template.GetByEntity(vendors, false), 2);
    EXPECT_EQ(as_template.Errors()->Count(), 0);
    EXPECT_EQ(as_template.Item(1)->PaymentMethod(), qbBillPaymentMethodCheck);
    EXPECT_EQ(as_template.Item(2)->PaymentMethod(), qbBillPaymentMethodCreditCard);
    // A lower bound, because payments to other vendors in these ten years count too.
    EXPECT_GE(as_template.GetByDateSpan(OleDate::FromParts(2020, 1, 1), OleDate::FromParts(2030, 1, 1)), 2);

    as_template.Clear();
    // The kind is not given to the call, so finding a card payment shows that the lookup by id is
    // not limited to checks.
    const auto card = as_template.GetByTxnID("201-1698938100");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->PaymentMethod(), qbBillPaymentMethodCreditCard);
    EXPECT_EQ(card->CreditCardAccount(), "Visa Card");
}

TEST_F(PurchasesSandboxTest, AVendorCreditReadsItsAmountInTheHomeCurrency) {
    // Changes the stored company text before the first read, giving an existing credit a foreign
    // currency.
    EditCompany([](std::string& company) {
        // After the credit's amount, before its number.
        const std::size_t at = company.find("<RefNumber>VC-1</RefNumber>");
        // A failed ASSERT inside a lambda leaves the lambda alone. The insert is then skipped and
        // the currency checks below fail as well.
        ASSERT_NE(at, std::string::npos);
        // The inserted values agree with each other: 40 at a rate of 1.1 is 44.
        company.insert(at, "<CurrencyRef><ListID>8000E404-1698938100</ListID><FullName>Euro</FullName></CurrencyRef>"
                           "<ExchangeRate>1.1</ExchangeRate>"
                           "<CreditAmountInHomeCurrency>44.00</CreditAmountInHomeCurrency>");
    });
    VendorCredits reader;
    const auto credit = reader.GetByTxnID("11E-1698938100");
    ASSERT_NE(credit, nullptr) << (reader.Errors()->Count() ? reader.Errors()->Item(1)->Description() : "");
    // The amount stays in the credit's own currency; the home currency value is a separate field.
    EXPECT_EQ(credit->Amount(), Amount::FromWhole(40));
    EXPECT_EQ(credit->CurrencyRef(), "Euro");
    EXPECT_EQ(credit->CreditAmountInHomeCurrency(), Amount::FromWhole(44));
}

}  // namespace
}  // namespace quadrel
