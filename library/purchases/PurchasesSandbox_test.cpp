// The purchase forms against the sandbox host, reached as a program reaches
// them: a copy of the sample company is the company open in QuickBooks, the
// connection opens it and the company root's master collections add, read
// back, modify, void and delete the payables (a purchase order numbered by
// QuickBooks through its older processor among them), every request checked
// against Intuit's definitions of its version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Vendors.h"
#include "library/purchases/Bills.h"
#include "library/purchases/ItemReceipts.h"
#include "library/purchases/PurchaseOrders.h"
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

TEST_F(PurchasesSandboxTest, AnAutoNumberedPurchaseOrderIsReceivedAgainstReadBackAndDeleted) {
    const auto orders = QuadrelGlobals::PurchaseOrders();
    long highest = 0;
    orders->GetAll(false);
    for (const auto& existing : *orders) {
        highest = std::max(highest, std::strtol(existing->RefNumber().c_str(), nullptr, 10));
    }
    orders->Clear();

    orders->SetAutoGeneratePONumbers(true);
    ASSERT_TRUE(orders->AutoGeneratePONumbers());
    const auto order = orders->Add({.Vendor = kZoeSupply, .Memo = kZoe, .FOB = "dock 2"});
    order->ItemLines()->Add("Widget", 5);
    order->SetOther1("numbered");
    ASSERT_EQ(orders->Commit(order), 0) << orders->Errors()->Count();
    ASSERT_EQ(legacy->requests.size(), 1u);
    EXPECT_EQ(legacy->requests[0].find("<Other1>"), std::string::npos);
    const std::string id = order->TxnId();
    ASSERT_FALSE(id.empty());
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
    receipt->LinkedTxns()->Add(id);
    receipt->ItemLines()->Add("Widget", 5);
    ASSERT_EQ(receipts->Commit(), 0) << receipt->Errors()->Count();
    ItemReceipts receipt_reader;
    receipt_reader.SetIncludeLinkedTxns(true);
    const auto received = receipt_reader.GetByTxnID(receipt->TxnId());
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->LinkedTxns()->Count(), 1);
    EXPECT_EQ(received->LinkedTxns()->Item(1)->TxnId(), id);
    EXPECT_EQ(received->LinkedTxns()->Item(1)->RefNumber(), order->RefNumber());
    EXPECT_NE(received->LinkedTxns()->Item(1)->TxnType(), 0);

    EXPECT_EQ(receipts->Delete(receipt->TxnId()), 0);
    EXPECT_EQ(orders->Delete(id), 0);
    EXPECT_EQ(orders->Count(), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

}  // namespace
}  // namespace quadrel
