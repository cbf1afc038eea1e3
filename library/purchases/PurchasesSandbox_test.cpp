// The purchase forms against the sandbox host, reached as a program reaches
// them: a copy of the sample company is the company open in QuickBooks, the
// connection opens it and the company root's master collections add, read
// back, modify, void and delete the payables, every request checked against
// Intuit's definitions of its version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Vendors.h"
#include "library/purchases/Bills.h"
#include "library/purchases/ItemReceipts.h"
#include "library/purchases/VendorCredits.h"
#include "library/session/QBConnection.h"
#include "library/session/SampleCompanyTest.h"
#include "library/session/QuadrelGlobals.h"

namespace quadrel {
namespace {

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
    EXPECT_EQ(back->ExpenseLines()->Item(1)->Memo(), "rent");
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->Item(), "Widget");

    bill->SetMemo("revised " + kZoe);
    ASSERT_EQ(bills->Commit(bill), 0) << bill->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo(), "revised " + kZoe);
    EXPECT_EQ(again->ExpenseLines()->Count(), 1);

    EXPECT_EQ(bills->Void(id, false), 0);
    EXPECT_EQ(bills->Delete(id), 0);
    EXPECT_EQ(bills->Count(), 0);
    reader.Clear();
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

}  // namespace
}  // namespace quadrel
