// The recursive update: the switch, what Update-mode writes remember, and
// the pass that fetches the remembered transactions in the ReSynch mode.
#include "library/mirror/DBInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/mirror/MirrorTestSupport.h"
#include "library/records/TxnTestInvoice.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"

namespace quadrel {
namespace {

using testing::MirrorTest;
using Keys = std::vector<std::string>;

std::string PaymentRet() {
    return "<ReceivePaymentRet><TxnID>P1</TxnID><CustomerRef><ListID>80001-1</ListID><FullName>Smith Co</FullName>"
           "</CustomerRef><TxnDate>2026-05-01</TxnDate><TotalAmount>50.00</TotalAmount><AppliedToTxnRet><TxnID>T1"
           "</TxnID><TxnType>Invoice</TxnType><PaymentAmount>40.00</PaymentAmount><LinkedTxn><TxnID>SO7</TxnID>"
           "<TxnType>SalesOrder</TxnType></LinkedTxn></AppliedToTxnRet><AppliedToTxnRet><TxnID>B1</TxnID><TxnType>Bill"
           "</TxnType><PaymentAmount>10.00</PaymentAmount></AppliedToTxnRet></ReceivePaymentRet>";
}

TEST_P(MirrorTest, UpdateWritesRememberWhatTheRecordsReferToOnlyWhileRecursionIsOn) {
    DBInterface mirror;
    EXPECT_FALSE(mirror.DatabaseRecursiveUpdates());
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());

    mirror.SetDatabaseRecursiveUpdates(true);
    EXPECT_TRUE(mirror.DatabaseRecursiveUpdates());
    mirror.DynUpdateInit();
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBOverwrite);  // not the Update mode
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    const ReferenceLists& lists = MirrorRun().lists;
    EXPECT_EQ(lists.invoices.Keys(), (Keys{"T1"}));
    EXPECT_TRUE(lists.bills.Empty());  // a bill is no received payment's target
    EXPECT_EQ(lists.entities.Keys(), (Keys{"80001-1:Smith Co"}));
    EXPECT_EQ(Count("receivepayment"), 1);
    EXPECT_EQ(Count("appliedtotxndetail"), 2);
    mirror.DynUpdateInit();
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());
}

TEST_P(MirrorTest, ThePassFetchesTheRememberedInvoicesInReSynchAndEndsInUpdateAlsoAfterAFailure) {
    const testing::LinedInvoiceCompany company;  // a company root whose "Invoices" are the test kind's
    answer = [](const std::string& name, const std::string& request) -> std::string {
        if (name != "InvoiceQueryRq") return {};
        EXPECT_NE(request.find("<TxnID>T1</TxnID>"), std::string::npos) << request;
        return testing::Response("InvoiceQueryRs", "<InvoiceRet><TxnID>T1</TxnID><RefNumber>1001</RefNumber>"
                                                   "<InvoiceLineRet><TxnLineID>L1</TxnLineID><Amount>40.00</Amount>"
                                                   "</InvoiceLineRet></InvoiceRet>");
    };
    DBInterface mirror;
    mirror.SetDatabaseRecursiveUpdates(true);
    mirror.DynUpdateInit();
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);

    auto connection = QuadrelGlobals::QBConnection();
    std::vector<std::int32_t> modes;
    connection->RecordProcessed2.Connect(
        [&](std::int32_t&, std::int32_t&, bool&) { modes.push_back(connection->DatabaseMode()); });
    mirror.DynProcessUpdates();
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBOverwrite}));  // the invoice table was empty: written whole
    EXPECT_EQ(Rows("SELECT TxnID, RefNumber FROM invoice"), (std::vector<std::vector<std::string>>{{"T1", "1001"}}));
    EXPECT_EQ(Count("invoicelinedetail"), 1);
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);

    modes.clear();
    mirror.DynProcessUpdates();  // the table is filled now: replaced in ReSynch
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBReSynch}));
    EXPECT_EQ(Count("invoicelinedetail"), 1);
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);

    MirrorRun().saved_path = "/nowhere/missing.db";
    EXPECT_THROW(mirror.DynProcessUpdates(), Error);
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);
    EXPECT_FALSE(MirrorRun().recursive_pass);
}

}  // namespace
}  // namespace quadrel
