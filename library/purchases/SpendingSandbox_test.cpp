// Checks and credit-card charges and credits against the sandbox host,
// reached as a program reaches them: a copy of the sample company is the
// company open in QuickBooks, the connection opens it and the company
// root's master collections add, read back, modify, void and delete them,
// every request checked against Intuit's definitions of its version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Customers.h"
#include "library/purchases/Checks.h"
#include "library/purchases/CreditCards.h"
#include "library/purchases/SalesTaxPaymentChecks.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SampleCompanyTest.h"

namespace quadrel {
namespace {

// Runs spending forms through full round trips against the sandbox host: add, commit, read back,
// change, commit again, delete. Reading back goes through a second collection or a cleared one, so
// the values compared come from the host and not from the objects that were just written. Sent()
// is noted before a line access and compared after it, which shows how many queries a late line
// load costs. The text constant puts a non-ASCII letter, an ampersand, quotes and angle brackets
// into names and memos, so broken escaping would show as a changed value.
const std::string kZoe = "Zo\xC3\xAB & \"Sons\" <Ltd>";

class SpendingSandboxTest : public testing::SampleCompanyTest {
protected:
    SpendingSandboxTest() : SampleCompanyTest("Quadrel purchases tests") {}
};

TEST_F(SpendingSandboxTest, ACheckIsAddedReadBackWithoutLinesModifiedVoidedAndDeleted) {
    // The test edits a stored check, and modify requests exist from qbXML 6.0 only.
    ASSERT_GE(Session().SessionVersion, Amount::FromWhole(6));
    const auto checks = QuadrelGlobals::Checks();
    const auto check = checks->Add({.Account = "Checking", .PayeeEntity = kZoe, .IsToBePrinted = false,
                                    .Memo = kZoe, .AddressLine1 = "1 Main St"});
    check->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(40));
    check->ItemLines()->Add("Consulting", 1, "advice");
    check->ItemLines()->Item(1)->SetAmount(Amount::FromWhole(10));
    ASSERT_EQ(checks->Commit(), 0) << check->Errors()->Count();
    const std::string id = check->TxnId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(check->ObjectState(), ywObjectStateClean);
    // The amount follows from the lines: 40 of expense plus 10 of items.
    EXPECT_EQ(check->Amount(), Amount::FromWhole(50));

    // A collection of its own, so the check is built anew from the host's record.
    Checks reader;
    const auto back = reader.GetByTxnID(id, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PayeeEntity(), kZoe);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->Account(), "Checking");
    EXPECT_EQ(back->Address()->Line1(), "1 Main St");
    // The two spaces after "Fifty" are part of the expected wording.
    EXPECT_EQ(back->AmountAsString(), "Fifty  and 0/100");
    // Read without lines: the first read of the lines is one query more.
    checks->Clear();
    ASSERT_EQ(checks->GetByTxnID(id, false)->TxnId(), id);
    const auto loaded = checks->Item(1);
    const std::size_t sent = Sent();
    // This first line access sends the one query; it brings both line sets, so the item lines
    // below cost nothing more.
    ASSERT_EQ(loaded->ExpenseLines()->Count(), 1);
    EXPECT_EQ(loaded->ExpenseLines()->Item(1)->Account(), "Rent Expense");
    EXPECT_EQ(Sent(), sent + 1);
    ASSERT_EQ(loaded->ItemLines()->Count(), 1);
    EXPECT_EQ(loaded->ItemLines()->Item(1)->Description(), "advice");
    EXPECT_EQ(Sent(), sent + 1);

    loaded->ExpenseLines()->Item(1)->SetAmount(Amount::FromWhole(45));
    ASSERT_EQ(checks->Commit(), 0) << loaded->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    // The changed expense line of 45 and the untouched item line of 10 make 55, so the modify kept
    // the line it did not change.
    EXPECT_EQ(again->Amount(), Amount::FromWhole(55));
    ASSERT_EQ(again->ItemLines()->Count(), 1);
    EXPECT_EQ(again->Memo(), kZoe);

    EXPECT_EQ(checks->Void(id, false), 0);
    EXPECT_EQ(checks->Delete(id), 0);
    // Delete also takes the form out of the collection it was called on.
    EXPECT_EQ(checks->Count(), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

// Charges and credits offer the same calls, so one body serves both collections. The payee text
// doubles as the memo, which sends the special characters through two fields.
template <class C>
void AddModifyDelete(C& cards, const std::string& payee) {
    const auto card = cards.Add("Visa Card", payee, {}, "CC-77", payee);
    card->ExpenseLines()->Add("Rent Expense", Amount::FromWhole(12));
    ASSERT_EQ(cards.Commit(), 0) << card->Errors()->Count();
    const std::string id = card->TxnId();
    ASSERT_FALSE(id.empty());

    card->ExpenseLines()->Item(1)->SetAmount(Amount::FromWhole(13));
    ASSERT_EQ(cards.Commit(), 0) << card->Errors()->Count();
    // Without the Clear the collection would still hold the card just committed, and the read back
    // would prove less.
    cards.Clear();
    const auto back = cards.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PayeeEntity(), payee);
    EXPECT_EQ(back->Memo(), payee);
    EXPECT_EQ(back->RefNumber(), "CC-77");
    EXPECT_EQ(back->Amount(), Amount::FromWhole(13));
    EXPECT_EQ(cards.Delete(id), 0);
    EXPECT_EQ(cards.Count(), 0);
}

TEST_F(SpendingSandboxTest, ACardChargeAndACardCreditAreAddedModifiedAndDeleted) {
    AddModifyDelete(*QuadrelGlobals::CreditCardCharges(), kZoe);
    AddModifyDelete(*QuadrelGlobals::CreditCardCredits(), kZoe);
}

TEST_F(SpendingSandboxTest, TheSampleSalesTaxPaymentCheckIsReadWithItsLines) {
    const auto tax_checks = QuadrelGlobals::SalesTaxPaymentChecks();
    // Asking twice must give the same collection object, not a second one.
    EXPECT_EQ(QuadrelGlobals::SalesTaxPaymentChecks(), tax_checks);
    ASSERT_EQ(tax_checks->GetAll(false), 1) << tax_checks->Errors()->Count();
    const auto check = tax_checks->Item(1);
    EXPECT_EQ(check->Account(), "Checking");
    EXPECT_EQ(check->PayeeEntity(), "Hardware & Co");
    EXPECT_EQ(check->AmountAsString(), "One thousand Two Hundred Thirty Four and 56/100");
    const std::size_t sent = Sent();
    ASSERT_EQ(check->Lines()->Count(), 2);
    // GetAll(false) left the lines out, so reading them costs one query.
    EXPECT_EQ(Sent(), sent + 1);
    EXPECT_EQ(check->Lines()->Item(1)->SalesTaxItem(), "State Tax");
    // An amount counts 10,000 units to the whole, so 2,345,600 units are 234.56.
    EXPECT_EQ(check->Lines()->Item(2)->Amount(), Amount::FromUnits(2345600));

    const auto credits = QuadrelGlobals::CreditCardCredits();
    // The same number as both ends of the range selects that one credit.
    ASSERT_EQ(credits->GetByRefNumber("CR-2", "CR-2"), 1);
    EXPECT_EQ(credits->Item(1)->Memo(), "Returned fittings");
    EXPECT_EQ(credits->Item(1)->ExpenseLines()->Count(), 1);
}

}  // namespace
}  // namespace quadrel
