// The recursive update: the switch, what Update-mode writes remember, and
// the pass that fetches the remembered customers (with their parents),
// vendors, items and transactions in the ReSynch mode.
#include "library/mirror/DBInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/mirror/testing/MirrorTestSupport.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"

namespace quadrel {
namespace {

using testing::MirrorTest;
using Keys = std::vector<std::string>;

// One payment of 50.00 split over two targets: 40.00 to invoice T1 and 10.00 to bill B1. The bill
// is the counter-example: CollectPaymentTargets takes only the Invoice type for the receivepayment
// table, so B1 must not be remembered.
std::string PaymentRet() {
    return "<ReceivePaymentRet><TxnID>P1</TxnID><CustomerRef><ListID>80001-1</ListID><FullName>Smith Co</FullName>"
           "</CustomerRef><TxnDate>2026-05-01</TxnDate><TotalAmount>50.00</TotalAmount><AppliedToTxnRet><TxnID>T1"
           "</TxnID><TxnType>Invoice</TxnType><PaymentAmount>40.00</PaymentAmount><LinkedTxn><TxnID>SO7</TxnID>"
           "<TxnType>SalesOrder</TxnType></LinkedTxn></AppliedToTxnRet><AppliedToTxnRet><TxnID>B1</TxnID><TxnType>Bill"
           "</TxnType><PaymentAmount>10.00</PaymentAmount></AppliedToTxnRet></ReceivePaymentRet>";
}

// Walks through the conditions of Collecting one after another: the switch, the mode and the lists
// made by DynUpdateInit. Each stage writes the same payment, so a difference in the lists comes
// from the state and not from the data.
TEST_P(MirrorTest, UpdateWritesRememberWhatTheRecordsReferToOnlyWhileRecursionIsOn) {
    DBInterface mirror;
    EXPECT_FALSE(mirror.DatabaseRecursiveUpdates());
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());

    mirror.SetDatabaseRecursiveUpdates(true);
    EXPECT_TRUE(mirror.DatabaseRecursiveUpdates());
    // Has to follow the switch: DynUpdateInit returns early while recursion is off, lists_made
    // would stay unset and the later Update writes would remember nothing.
    mirror.DynUpdateInit();
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBOverwrite);  // not the Update mode
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());
    // Written twice on purpose. The second write offers the same keys again, and the lists must
    // still hold each of them once.
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    Write("ReceivePaymentQueryRs", PaymentRet(), "ReceivePayment", ywDBUpdate);
    const ReferenceLists& lists = MirrorRun().lists;
    EXPECT_EQ(lists.invoices.Keys(), (Keys{"T1"}));
    EXPECT_TRUE(lists.bills.Empty());  // a bill is no received payment's target
    // An entity key is the ListID, a colon and the FullName, so 80001-1 and Smith Co give
    // 80001-1:Smith Co.
    EXPECT_EQ(lists.entities.Keys(), (Keys{"80001-1:Smith Co"}));
    EXPECT_EQ(Count("receivepayment"), 1);
    // One row for each AppliedToTxnRet. Two updates with two targets each leave 2 rows and not 4,
    // because the second write replaces the rows of P1.
    EXPECT_EQ(Count("appliedtotxndetail"), 2);
    // A new start throws away what was remembered, so keys of an earlier update do not leak into
    // the next one.
    mirror.DynUpdateInit();
    EXPECT_TRUE(MirrorRun().lists.invoices.Empty());
}

// Runs the pass three times over the same remembered invoice: into an empty table, into a filled
// one, and against a database path that makes the fetch raise. DynProcessUpdates does not empty
// the lists, which is why one DynUpdateInit and one payment are enough for all three.
TEST_P(MirrorTest, ThePassFetchesTheRememberedInvoicesInReSynchAndEndsInUpdateAlsoAfterAFailure) {
    const testing::LinedInvoiceCompany company;  // a company root whose "Invoices" are the test kind's
    answer = [](const std::string& name, const std::string& request) -> std::string {
        if (name != "InvoiceQueryRq") return {};
        // Shows that the invoice is asked for by the remembered TxnID, not by a wider query.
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
    // The mode is back to Update once DynProcessUpdates returns, so it can only be seen from
    // inside the pass. The handler notes it at each processed record, and one invoice gives one
    // entry.
    connection->RecordProcessed2.Connect(
        [&](std::int32_t&, std::int32_t&, bool&) { modes.push_back(connection->DatabaseMode()); });
    mirror.DynProcessUpdates();
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBOverwrite}));  // the invoice table was empty: written whole
    EXPECT_EQ(Rows("SELECT TxnID, RefNumber FROM invoice"), (std::vector<std::vector<std::string>>{{"T1", "1001"}}));
    EXPECT_EQ(Count("invoicelinedetail"), 1);
    // PassScope restores Update in its destructor, whatever mode the writer used for the record.
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);

    modes.clear();
    mirror.DynProcessUpdates();  // the table is filled now: replaced in ReSynch
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBReSynch}));
    // Still one line after the second pass: the lines of T1 were replaced and not added to.
    EXPECT_EQ(Count("invoicelinedetail"), 1);
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);

    // DynProcessUpdates hands saved_path to every fetch, so changing it makes the next fetch fail
    // while the pass is under way.
    MirrorRun().saved_path = "/nowhere/missing.db";
    EXPECT_THROW(mirror.DynProcessUpdates(), Error);
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);
    // A flag left set would make later DynUpdateInit and DynProcessUpdates calls return at once,
    // and the collectors would stay silent.
    EXPECT_FALSE(MirrorRun().recursive_pass);
}

// The recursive pass over names and items: QuickBooks answers the entity
// query with the job and the vendor, the customer queries with the job (by
// its ListID) and its customer (by its full name), the vendor query and
// the item query with what they ask for.
std::string NameAndItemAnswers(const std::string& name, const std::string& request) {
    const auto has = [&](std::string_view text) { return request.find(text) != std::string::npos; };
    // The one colon in Smith Co:Job 1 is what makes the pass ask for a parent: the text before it,
    // Smith Co, is fetched by full name.
    const std::string job = "<CustomerRet><ListID>80001-1</ListID><Name>Job 1</Name><FullName>Smith Co:Job 1</FullName>"
                            "<ParentRef><ListID>80000-1</ListID><FullName>Smith Co</FullName></ParentRef><Sublevel>1"
                            "</Sublevel></CustomerRet>";
    const std::string vendor = "<VendorRet><ListID>V1</ListID><Name>Hardware &amp; Co</Name></VendorRet>";
    // Both kinds come back in a single answer, so the pass has to tell them apart by object type
    // and send each to the customer or the vendor query.
    if (name == "EntityQueryRq") return testing::Response("EntityQueryRs", job + vendor);
    if (name == "CustomerQueryRq" && has("<ListID>80001-1</ListID>")) return testing::Response("CustomerQueryRs", job);
    if (name == "CustomerQueryRq" && has("<FullName>Smith Co</FullName>")) {
        return testing::Response("CustomerQueryRs",
                                 "<CustomerRet><ListID>80000-1</ListID><Name>Smith Co</Name><FullName>Smith Co"
                                 "</FullName><Sublevel>0</Sublevel></CustomerRet>");
    }
    if (name == "VendorQueryRq" && has("<ListID>V1</ListID>")) return testing::Response("VendorQueryRs", vendor);
    if (name == "ItemQueryRq") {
        return testing::Response("ItemQueryRs",
                                 "<ItemServiceRet><ListID>I1</ListID><Name>Fitting</Name><FullName>Fitting</FullName>"
                                 "</ItemServiceRet><ItemInventoryRet><ListID>I2</ListID><Name>Tap</Name><FullName>Tap"
                                 "</FullName></ItemInventoryRet>");
    }
    return {};
}

// Follows references from the written records to the lists, then through the pass to the requests
// sent and the rows stored.
TEST_P(MirrorTest, ThePassFetchesTheRememberedCustomersWithTheirParentsVendorsAndItems) {
    answer = NameAndItemAnswers;
    DBInterface mirror;
    mirror.SetDatabaseRecursiveUpdates(true);
    mirror.DynUpdateInit();
    const std::string line = "<InvoiceLineRet><TxnLineID>L1</TxnLineID><ItemRef><ListID>I1</ListID><FullName>Fitting"
                             "</FullName></ItemRef></InvoiceLineRet><InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef>"
                             "<ListID>I2</ListID><FullName>Tap</FullName></ItemRef></InvoiceLineRet>";
    // Both invoices name customer 80001-1, but the second spells the full name with a space after
    // the colon. That gives two different keys for one customer.
    Write("InvoiceQueryRs",
          "<InvoiceRet><TxnID>T1</TxnID><CustomerRef><ListID>80001-1</ListID><FullName>Smith Co:Job 1</FullName>"
          "</CustomerRef>" + line + "</InvoiceRet><InvoiceRet><TxnID>T2</TxnID><CustomerRef><ListID>80001-1</ListID>"
          "<FullName>Smith Co: Job 1</FullName></CustomerRef></InvoiceRet>",
          "Invoice", ywDBUpdate);
    // The ampersand is escaped in the XML, while the key compared below holds the decoded text.
    Write("BillQueryRs", "<BillRet><TxnID>B1</TxnID><VendorRef><ListID>V1</ListID><FullName>Hardware &amp; Co</FullName>"
                         "</VendorRef></BillRet>",
          "Bill", ywDBUpdate);
    // Three keys for two objects, in the order they were met: a key is compared as a whole, so the
    // two spellings of the job count separately.
    EXPECT_EQ(MirrorRun().lists.entities.Keys(),
              (Keys{"80001-1:Smith Co:Job 1", "80001-1:Smith Co: Job 1", "V1:Hardware & Co"}));
    EXPECT_EQ(MirrorRun().lists.items.Keys(), (Keys{"I1", "I2"}));

    mirror.DynProcessUpdates();
    EXPECT_EQ(QuadrelGlobals::QBConnection()->DatabaseMode(), ywDBUpdate);

    // The entities are identified once each, and nothing of that answer is written.
    const std::vector<std::string> entity_queries = Requests("EntityQueryRq");
    ASSERT_EQ(entity_queries.size(), 1u);
    // FetchReferencedNames cuts each key at its first colon and drops repeated ids. The three keys
    // become 80001-1, 80001-1 and V1, and two ids are sent.
    EXPECT_NE(entity_queries[0].find("<ListID>80001-1</ListID><ListID>V1</ListID>"), std::string::npos)
        << entity_queries[0];
    // The job by its ListID, then its customer by its full name, with their custom fields.
    const std::vector<std::string> customer_queries = Requests("CustomerQueryRq");
    // One query for the job and one for its only parent. The parent's name is cut from the full
    // name in the entity answer, so the odd spelling in the second key causes no further query.
    ASSERT_EQ(customer_queries.size(), 2u);
    EXPECT_NE(customer_queries[0].find("<ListID>80001-1</ListID>"), std::string::npos);
    EXPECT_NE(customer_queries[1].find("<FullName>Smith Co</FullName>"), std::string::npos);
    // Owner 0 stands for custom fields in qbXML; it is requested because the pass switches data
    // extensions on for the customers.
    EXPECT_NE(customer_queries[0].find("<OwnerID>0</OwnerID>"), std::string::npos);
    // No written record refers to 80000-1. Its row exists only because the pass climbs from the
    // job to its parents.
    EXPECT_EQ(Rows("SELECT ListID, FullName FROM customer ORDER BY ListID"),
              (std::vector<std::vector<std::string>>{{"80000-1", "Smith Co"}, {"80001-1", "Smith Co:Job 1"}}));
    EXPECT_EQ(Rows("SELECT ListID, Name FROM vendor"), (std::vector<std::vector<std::string>>{{"V1", "Hardware & Co"}}));
    // The items in one query, each in the table of its kind and in the index.
    const std::vector<std::string> item_queries = Requests("ItemQueryRq");
    ASSERT_EQ(item_queries.size(), 1u);
    EXPECT_NE(item_queries[0].find("<ListID>I1</ListID><ListID>I2</ListID>"), std::string::npos);
    EXPECT_EQ(Rows("SELECT ListID FROM itemservice"), (std::vector<std::vector<std::string>>{{"I1"}}));
    EXPECT_EQ(Rows("SELECT ListID FROM iteminventory"), (std::vector<std::vector<std::string>>{{"I2"}}));
    EXPECT_EQ(Rows("SELECT ListID, TableName FROM items ORDER BY ListID"),
              (std::vector<std::vector<std::string>>{{"I1", "itemservice"}, {"I2", "iteminventory"}}));
    // What the pass wrote added nothing to the lists.
    EXPECT_EQ(MirrorRun().lists.entities.Keys().size(), 3u);
    // CollectReferencedEntities returns early while recursive_pass is set, and the pass leaves the
    // lists as they were, so the keys are unchanged.
    EXPECT_EQ(MirrorRun().lists.items.Keys(), (Keys{"I1", "I2"}));
}

}  // namespace
}  // namespace quadrel
