// The ledger's transactions against the sandbox host, reached as a program
// reaches them: a copy of the sample company is the company open in
// QuickBooks, and the company root's master collections add, read back,
// modify, void and delete journal entries, list the funds waiting for
// deposit and deposit the sample's waiting payment, adjust an item's
// quantity on hand and build an assembly, every request checked against
// Intuit's definitions of its version.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/items/ItemInventory.h"
#include "library/items/Items.h"
#include "library/ledger/AssemblyBuilds.h"
#include "library/ledger/Deposits.h"
#include "library/ledger/InventoryAdjustments.h"
#include "library/ledger/JournalEntries.h"
#include "library/ledger/UndepositedFunds.h"
#include "library/sales/Invoices.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SampleCompanyTest.h"

namespace quadrel {
namespace {

// The two escaped bytes are the UTF-8 form of one accented letter, and the ampersand, quotes and
// angle brackets have meaning in XML, so the text comes back equal only if both encoding and
// escaping hold in each direction. The blank after the second escape ends it; a hex digit there
// would be read as part of it.
const std::string kZoe = "Zo\xC3\xAB & \"Sons\" <Ltd>";
// The sample's payment of 1000.00 received into undeposited funds.
constexpr std::string_view kWaitingPayment = "10F-1698938100";

class LedgerSandboxTest : public testing::SampleCompanyTest {
protected:
    LedgerSandboxTest() : SampleCompanyTest("Quadrel ledger tests") {}
};

// The entry goes through its whole life in one test, and the steps depend on each other: the TxnID
// from the first commit is what the reads, the void and the delete use. `entries` writes and a
// second collection reads, so what is checked has come back from the host.
TEST_F(LedgerSandboxTest, AJournalEntryIsAddedReadBackModifiedVoidedAndDeleted) {
    const auto entries = QuadrelGlobals::JournalEntries();
    const auto entry = entries->Add({}, "JE-1");
    entry->Lines()->Add("Checking", Amount::FromWhole(250), true, {}, {}, kZoe);
    entry->Lines()->Add("Rent Expense", Amount::FromWhole(250), false, {}, {}, "credit");
    ASSERT_EQ(entries->Commit(entry), 0) << entries->Errors()->Count();
    const std::string id = entry->TxnId();
    ASSERT_FALSE(id.empty());
    // rfind from position 0 can match only at the start, so this asks whether the id still begins
    // with the prefix of a temporary key such as JournalEntry7.
    EXPECT_NE(id.rfind("JournalEntry", 0), 0u);

    JournalEntries reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RefNumber(), "JE-1");
    ASSERT_EQ(back->Lines()->Count(), 2);
    EXPECT_EQ(back->Lines()->Item(1)->Memo(), kZoe);
    EXPECT_EQ(back->Lines()->Item(1)->Account(), "Checking");
    EXPECT_TRUE(back->Lines()->Item(1)->IsDebit());
    EXPECT_TRUE(back->RemainingAmount().IsZero());

    entry->SetRefNumber("JE-1b");
    ASSERT_EQ(entries->Commit(entry), 0) << entries->Errors()->Count();
    reader.Clear();
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->RefNumber(), "JE-1b");

    // The void has to come first, since the delete leaves no transaction to void; the last read
    // then gives null rather than an entry.
    EXPECT_EQ(entries->Void(id, false), 0);
    EXPECT_EQ(entries->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

// An adjusting entry is stored as one, and a stored entry's flag changed
// reaches QuickBooks too; qbXML 2.0 has no place for the flag at all.
TEST_F(LedgerSandboxTest, AnAdjustingEntryIsReadBackAsOneByANewSession) {
    const auto entries = QuadrelGlobals::JournalEntries();
    const auto entry = entries->Add({}, "ADJ-1");
    entry->SetIsAdjustment(true);
    entry->Lines()->Add("Checking", Amount::FromWhole(40), true);
    entry->Lines()->Add("Rent Expense", Amount::FromWhole(40), false);
    ASSERT_EQ(entries->Commit(entry), 0) << entries->Errors()->Count();
    // The id is the one thing carried over the reconnect; the collection is asked for again
    // afterwards instead of being used through `entries`.
    const std::string id = entry->TxnId();
    Reconnect();
    const auto back = QuadrelGlobals::JournalEntries()->GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsAdjustment());

    back->SetIsAdjustment(false);
    // The changed flag alone makes the entry dirty, and that state is what gets a stored entry
    // sent by a commit.
    EXPECT_EQ(back->ObjectState(), ywObjectStateDirty);
    ASSERT_EQ(QuadrelGlobals::JournalEntries()->Commit(back), 0);
    JournalEntries reader;
    const auto again = reader.GetByTxnID(id);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsAdjustment());

    SpeakAtMost(2.0);
    const auto old = QuadrelGlobals::JournalEntries()->Add({}, "ADJ-2");
    try {
        // The setter itself raises, before any commit, and FAIL ends the test if it returns. The
        // flag must still be false afterwards, so a refused change leaves no trace.
        old->SetIsAdjustment(true);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    EXPECT_FALSE(old->IsAdjustment());
}

TEST_F(LedgerSandboxTest, ACommitAfterAQuerySendsTheOneChangedEntryAndLeavesTheOthersAsStored) {
    const auto entries = QuadrelGlobals::JournalEntries();
    // The amounts run from 10 to 50 and the numbers from BATCH-1 to BATCH-5, so one match on the
    // common prefix finds the five again.
    for (int n = 1; n <= 5; ++n) {
        const auto entry = entries->Add({}, "BATCH-" + std::to_string(n));
        entry->Lines()->Add("Checking", Amount::FromWhole(10 * n), true);
        entry->Lines()->Add("Rent Expense", Amount::FromWhole(10 * n), false);
    }
    ASSERT_EQ(entries->Commit(), 0) << entries->Errors()->Count();

    ASSERT_EQ(entries->GetByRefNumberMatch("BATCH-", 1), 5);
    // QuickBooks gives a transaction a new edit sequence when it is modified, so the sequences
    // noted here show later which entries were written.
    std::map<std::string, std::string> stored;  // TxnID: EditSequence
    for (const auto& entry : *entries) stored[entry->TxnId()] = entry->EditSequence();
    const std::string changed = entries->Item(3)->TxnId();
    entries->Item(3)->SetRefNumber("BATCH-3b");
    const std::size_t before = Sent();
    ASSERT_EQ(entries->Commit(), 0) << entries->Errors()->Count();
    ASSERT_EQ(Sent(), before + 1);
    const std::string& sent = main->requests.back();
    EXPECT_EQ(sent.find("<JournalEntryModRq"), sent.rfind("<JournalEntryModRq")) << sent;
    EXPECT_EQ(sent.find("<JournalEntryAddRq"), std::string::npos) << sent;

    JournalEntries reader;
    ASSERT_EQ(reader.GetByRefNumberMatch("BATCH-", 1), 5);
    for (const auto& back : reader) {
        // The id is looked up before the map is indexed, since operator[] would add an empty
        // sequence for an unknown id. Going by id also makes the order of the answer unimportant.
        ASSERT_EQ(stored.count(back->TxnId()), 1u);
        if (back->TxnId() == changed) {
            EXPECT_EQ(back->RefNumber(), "BATCH-3b");
            EXPECT_NE(back->EditSequence(), stored[back->TxnId()]);
        } else {
            EXPECT_EQ(back->EditSequence(), stored[back->TxnId()]) << back->RefNumber();
        }
    }
}

TEST_F(LedgerSandboxTest, TheWaitingPaymentIsDepositedReadBackAndDeleted) {
    const auto funds = QuadrelGlobals::UndepositedFunds();
    ASSERT_GE(funds->GetAll(true), 1) << funds->Errors()->Count();
    ASSERT_TRUE(funds->ItemExists(kWaitingPayment));
    EXPECT_EQ(funds->Item(kWaitingPayment)->RefNumber(), "PMT-1001");
    EXPECT_EQ(funds->Item(kWaitingPayment)->PaymentMethod(), "Check");
    EXPECT_EQ(funds->Item(kWaitingPayment)->GetAmount(), Amount::FromWhole(1000));
    EXPECT_EQ(funds->Errors()->Count(), 0);

    const auto deposits = QuadrelGlobals::Deposits();
    const auto deposit = deposits->Add({.Memo = kZoe});
    EXPECT_EQ(deposit->DepositToAccount(), "Checking");  // the company's first bank account
    // The line gives only the payment's id; the amount of 1000.00 checked further down comes from
    // QuickBooks.
    deposit->DepositLines()->Add({.TxnId = std::string(kWaitingPayment)});
    ASSERT_EQ(deposits->Commit(deposit), 0) << deposits->Errors()->Count();
    const std::string id = deposit->TxnId();
    ASSERT_FALSE(id.empty());

    Deposits reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->Total(), Amount::FromWhole(1000));
    ASSERT_EQ(back->DepositLines()->Count(), 1);
    EXPECT_EQ(back->DepositLines()->Item(1)->TxnId(), kWaitingPayment);
    EXPECT_EQ(back->DepositLines()->Item(1)->GetAmount(), Amount::FromWhole(1000));

    // A payment once deposited waits no more.
    funds->GetAll(false);
    EXPECT_FALSE(funds->ItemExists(kWaitingPayment));
    const auto twice = deposits->Add({});
    // A second deposit of the same payment is refused by an exception, and the deposit stays new.
    // It is then removed by its temporary key, so that no unsaved member remains in the company's
    // shared collection.
    twice->DepositLines()->Add({.TxnId = std::string(kWaitingPayment)});
    EXPECT_THROW(deposits->Commit(twice), Error);
    EXPECT_EQ(twice->ObjectState(), ywObjectStateNew);
    deposits->Remove(twice->CollectionKey());

    EXPECT_EQ(deposits->Delete(id), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
}

// An invoice's payment line is deposited by its invoice and line ids; qbXML
// has PaymentTxnLineID in a deposit line from 2.0 on, so a session of 6.0
// sends it as one of 13.0 does.
TEST_F(LedgerSandboxTest, AnInvoicesPaymentLineIsDepositedByItsLineIdAtQbxml6) {
    const OleDate day = OleDate::FromParts(2024, 5, 1);
    const auto invoices = QuadrelGlobals::Invoices();
    const auto invoice = invoices->Add({.Customer = "Abercrombie & Kent", .TxnDate = day});
    invoice->ItemLines()->Add("Consulting", 2, "work");
    // The payment stands on the invoice as a negative line, -30, and the deposit made from it
    // totals +30.
    invoice->ItemLines()->Add("Deposit Payment")->SetAmount(Amount::FromWhole(-30));
    ASSERT_EQ(invoices->Commit(invoice), 0) << invoices->Errors()->Count();
    ASSERT_EQ(invoice->ItemLines()->Count(), 2);
    // The line's id is taken after the commit, because it is QuickBooks that gives it and the
    // answer that brings it into the invoice.
    const std::string line(invoice->ItemLines()->Item(2)->TxnLineId());
    ASSERT_FALSE(line.empty());

    // The version is lowered after the invoice has been stored, so the deposit is what goes out as
    // 6.0.
    session.Version(6.0);
    const auto deposits = QuadrelGlobals::Deposits();
    const auto deposit = deposits->Add({});
    deposit->DepositLines()->Add({.TxnId = invoice->TxnId(), .TxnLineId = line});
    const std::size_t before = Sent();
    ASSERT_EQ(deposits->Commit(deposit), 0) << deposits->Errors()->Count();
    EXPECT_EQ(Sent(), before + 1);
    EXPECT_NE(main->requests.back().find("QBXML QBD 6.0//EN"), std::string::npos);
    EXPECT_NE(main->requests.back().find("<PaymentTxnLineID>" + line + "</PaymentTxnLineID>"), std::string::npos);
    EXPECT_EQ(deposit->Total(), Amount::FromWhole(30));
}

// The quantity on hand QuickBooks holds for an inventory part now.
double OnHand(std::string_view name) {
    // A new list holds no item from an earlier call, so a quantity from before a commit is not
    // reused.
    Items lookup;
    // The cast gives null both for a missing item and for one that is not an inventory part;
    // either becomes -1, which matches no quantity expected here.
    const auto item = std::dynamic_pointer_cast<ItemInventory>(lookup.GetByFullName(name, {}));
    return item ? item->QuantityOnHand() : -1;
}

TEST_F(LedgerSandboxTest, AnAdjustmentMovesTheQuantityOnHandUntilItIsDeleted) {
    // The later figures, 142 and then 140 again, count from this stock, so the test stops if the
    // sample starts elsewhere.
    ASSERT_EQ(OnHand("Widget"), 140);
    const auto adjustments = QuadrelGlobals::InventoryAdjustments();
    const auto adjustment = adjustments->Add({.Account = "Cost of Goods Sold", .Memo = kZoe, .RefNumber = "ADJ-1"});
    adjustment->Lines()->Add("Widget", 2);
    ASSERT_EQ(adjustments->Commit(adjustment), 0) << adjustments->Errors()->Count();
    const std::string id = adjustment->TxnId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(adjustment->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(OnHand("Widget"), 142);

    InventoryAdjustments reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_EQ(back->Account(), "Cost of Goods Sold");
    ASSERT_EQ(back->Lines()->Count(), 1);
    EXPECT_EQ(back->Lines()->Item(1)->Item(), "Widget");
    EXPECT_EQ(back->Lines()->Item(1)->QuantityDifference(), 2);
    // Two more Widgets add 22.00 in value, which is 11.00 for each; the line was given no value of
    // its own.
    EXPECT_EQ(back->Lines()->Item(1)->ValueDifference(), Amount::FromWhole(22));

    EXPECT_EQ(adjustments->Delete(id), 0);
    // The delete takes the adjustment out of the collection as well as out of the company file.
    EXPECT_EQ(adjustments->Count(), 0);
    EXPECT_EQ(OnHand("Widget"), 140);
}

TEST_F(LedgerSandboxTest, ABuildOfTwoGadgetsIsAddedFetchedAndDeleted) {
    const auto builds = CurrentCompany()->AssemblyBuilds();
    const auto build = builds->Add({.Item = "Gadget", .Memo = kZoe, .QuantityToBuild = 2});
    ASSERT_EQ(builds->Commit(build), 0) << builds->Errors()->Count();
    const std::string id = build->TxnId();
    ASSERT_FALSE(id.empty());
    // Two Gadgets use up six Widgets, three in each: 140 - 6 = 134. Deleting the build gives them
    // back, which the last check relies on.
    EXPECT_EQ(OnHand("Widget"), 134);

    AssemblyBuilds reader;
    const auto back = reader.GetByTxnID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Item(), "Gadget");
    EXPECT_EQ(back->Memo(), kZoe);
    EXPECT_FALSE(back->IsPending());
    EXPECT_EQ(back->QuantityToBuild(), 2);
    EXPECT_EQ(back->QuantityOnHand(), 14);
    EXPECT_EQ(reader.GetAll(), 1);

    EXPECT_EQ(builds->Delete(id), 0);
    EXPECT_EQ(builds->Count(), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByTxnID(id), nullptr);
    EXPECT_EQ(OnHand("Widget"), 140);
}

}  // namespace
}  // namespace quadrel
