// The mirror end to end against the sandbox host, on SQLite and on
// MariaDB: every landed list kind and the test kind of invoices mirrored
// through their collections, and again in Update with a deletion sync that
// QuickBooks takes for every kind; a class, a customer and an invoice
// deleted in QuickBooks leaving their tables at the next Update; and the
// recursive update bringing the customers (with their parent customers)
// and items that mirrored invoices refer to, and keeping a fetch QuickBooks
// refuses in the database log and the kind's Errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "library/lists/Classes.h"
#include "library/mirror/DBInterface.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/mirror/testing/MirrorTestSupport.h"
#include "library/names/Customers.h"
#include "library/sales/Invoices.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

using testing::Backend;
using Table = std::vector<std::vector<std::string>>;

class MirrorSandboxTest : public testing::MirrorTest {
protected:
    std::vector<std::string_view> SchemaFixtures() const override { return {"kinds.txt", "invoices.txt"}; }

    // The sample company, with a record of each list kind it lacks from
    // testdata/kinds.xml (no tax code: a US company has none).
    void ConnectSession() override {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        ASSERT_FALSE(sample.empty()) << "the sample company is not installed";
        std::ifstream in(sample);
        std::stringstream text;
        text << in.rdbuf();
        std::string company = text.str();
        std::string added;
        for (platform::XmlNode record : testing::KindsFixture().RootElement().ChildNodes()) {
            const std::string open = "<" + std::string(record.BaseName()) + ">";
            if (record.BaseName() != "TaxCodeRet" && company.find(open) == std::string::npos) added += record.Markup();
        }
        company.insert(company.find("<Lists>") + 7, added);
        company_file_ = folder_ / "company.xml";
        std::ofstream(company_file_) << company;
        qbsandbox::RegisterSandboxProcessors();
        ASSERT_EQ(QuadrelGlobals::QBConnect("quadrel-mirror-test", "Quadrel mirror tests", 2, company_file_.string()),
                  0);
    }

    // The values of one column of a query, as a set.
    std::set<std::string> Column(std::string_view sql) {
        std::set<std::string> values;
        for (const auto& row : Rows(sql)) {
            if (!row[0].empty()) values.insert(row[0]);
        }
        return values;
    }

    platform::TemporaryFolder folder_;
    std::filesystem::path company_file_;
};

// The company root's list collections and the table that counts what each
// mirrors (the index of a mixed list).
struct Landed {
    const char* getter;
    const char* table;
};
constexpr Landed kLandedLists[] = {
    {"Classes", "class"},
    {"CustomerTypes", "customertype"},
    {"JobTypes", "jobtype"},
    {"VendorTypes", "vendortype"},
    {"ShipMethods", "shipmethod"},
    {"PaymentMethods", "paymentmethod"},
    {"CustomerMessages", "customermsg"},
    {"SalesTaxCodes", "salestaxcode"},
    {"PriceLevels", "pricelevel"},
    {"Terms", "terms"},
    {"CurrencyTypes", "currency"},
    {"Customers", "customer"},
    {"Vendors", "vendor"},
    {"Employees", "employee"},
    {"OtherNames", "othername"},
    {"SalesReps", "salesrep"},
    {"Accounts", "account"},
    {"Items", "items"},
    {"Templates", "template"},
    {"PayrollItemWages", "payrollitemwage"},
    {"PayrollItemNonWages", "payrollitemnonwage"},
    {"ToDoList", "todo"},
    {"UnitOfMeasureSets", "unitofmeasureset"},
    {"InventorySites", "inventorysite"},
};

TEST_P(MirrorSandboxTest, EveryLandedListKindMirrorsThroughItsCollectionAndSyncsInUpdate) {
    const auto company = QuadrelGlobals::Company();
    const auto connection = QuadrelGlobals::QBConnection();
    std::map<std::string, long> held;
    connection->SetDatabaseMode(ywDBOverwrite);
    for (const Landed& kind : kLandedLists) {
        SCOPED_TRACE(kind.getter);
        const std::shared_ptr<yxList> list = company->ListCollectionNamed(kind.getter);
        ASSERT_NE(list, nullptr);
        held[kind.table] = list->GetAll(0, {});
        EXPECT_GT(held[kind.table], 0);
        list->GetAll(0, Target());
        EXPECT_EQ(list->Errors()->Count(), 0);
        EXPECT_EQ(Count(kind.table), held[kind.table]);
        EXPECT_EQ(Value("SELECT count(*) FROM history WHERE TableName = '" + std::string(kind.table) + "'"), "1");
    }
    EXPECT_EQ(Count("standardterms") + Count("datedriventerms"), Count("terms"));
    for (const char* item_table : {"itemservice", "iteminventory", "itemnoninventory", "itemothercharge",
                                   "itemsubtotal", "itemgroup", "itemdiscount", "itempayment", "itemsalestax",
                                   "itemsalestaxgroup", "iteminventoryassembly", "itemfixedasset"}) {
        EXPECT_GT(Count(item_table), 0) << item_table;
    }

    // Again in Update: every record replaced by its key, and the deletion
    // sync of every table asks QuickBooks in a form it takes.
    ClearLog();
    connection->SetDatabaseMode(ywDBUpdate);
    for (const Landed& kind : kLandedLists) {
        SCOPED_TRACE(kind.getter);
        company->ListCollectionNamed(kind.getter)->GetAll(0, Target());
        EXPECT_EQ(Count(kind.table), held[kind.table]);
    }
    EXPECT_EQ(LogText().find("DoDeleteQuery"), std::string::npos) << LogText();

    testing::LinedInvoices invoices;
    const long invoice_count = invoices.GetAll(true);
    ASSERT_GT(invoice_count, 0);
    connection->SetDatabaseMode(ywDBOverwrite);
    invoices.GetAll(true, 0, qbPaidStatusAll, Target());
    EXPECT_EQ(Count("invoice"), invoice_count);
    EXPECT_GT(Count("invoicelinedetail"), 0);
}

TEST_P(MirrorSandboxTest, AClassDeletedInQuickBooksLeavesTheTableAtTheNextUpdate) {
    const auto connection = QuadrelGlobals::QBConnection();
    connection->SetDatabaseMode(ywDBUpdate);
    Classes reader;
    reader.GetAll(0, Target());
    const std::int64_t mirrored = Count("class");
    ASSERT_GT(mirrored, 1);

    const auto classes = QuadrelGlobals::Classes();
    const auto added = classes->Add("Mirror Test Class");
    ASSERT_EQ(classes->Commit(), 0);
    reader.GetAll(0, Target());
    ASSERT_EQ(Count("class"), mirrored + 1);

    classes->Delete(added->ListID());
    reader.GetAll(0, Target());
    EXPECT_EQ(Count("class"), mirrored);
    EXPECT_EQ(Value("SELECT count(*) FROM class WHERE ListID = '" + added->ListID() + "'"), "0");
}

TEST_P(MirrorSandboxTest, ACustomerDeletedInQuickBooksLeavesTheTableAtTheNextUpdate) {
    QuadrelGlobals::QBConnection()->SetDatabaseMode(ywDBUpdate);
    Customers reader;
    reader.GetAll(0, Target());
    const std::int64_t mirrored = Count("customer");
    ASSERT_GT(mirrored, 1);

    const auto customers = QuadrelGlobals::Customers();
    const auto added = customers->Add({.Name = "Mirror Test Customer"});
    ASSERT_EQ(customers->Commit(), 0);
    reader.GetAll(0, Target());
    ASSERT_EQ(Count("customer"), mirrored + 1);

    customers->Delete(added->ListID());
    reader.GetAll(0, Target());
    EXPECT_EQ(Count("customer"), mirrored);
    EXPECT_EQ(Value("SELECT count(*) FROM customer WHERE ListID = '" + added->ListID() + "'"), "0");
}

TEST_P(MirrorSandboxTest, AnInvoiceDeletedInQuickBooksLosesItsRowAndLinesAtTheNextUpdate) {
    QuadrelGlobals::QBConnection()->SetDatabaseMode(ywDBUpdate);
    testing::LinedInvoices reader;
    reader.GetAll(true, 0, qbPaidStatusAll, Target());
    const std::int64_t mirrored = Count("invoice");
    const std::string deleted = "10D-1698938100";
    ASSERT_EQ(Value("SELECT count(*) FROM invoice WHERE TxnID = '" + deleted + "'"), "1");
    ASSERT_NE(Value("SELECT count(*) FROM invoicelinedetail WHERE IDKey = '" + deleted + "'"), "0");
    const std::int64_t lines = Count("invoicelinedetail");
    const std::int64_t its_lines =
        std::stoll(Value("SELECT count(*) FROM invoicelinedetail WHERE IDKey = '" + deleted + "'"));

    reader.Delete(deleted);
    reader.GetAll(true, 0, qbPaidStatusAll, Target());
    EXPECT_EQ(Count("invoice"), mirrored - 1);
    EXPECT_EQ(Value("SELECT count(*) FROM invoice WHERE TxnID = '" + deleted + "'"), "0");
    EXPECT_EQ(Count("invoicelinedetail"), lines - its_lines);
}

TEST_P(MirrorSandboxTest, TheRecursiveUpdateBringsTheCustomersAndItemsMirroredInvoicesReferTo) {
    QuadrelGlobals::QBConnection()->SetDatabaseMode(ywDBUpdate);
    DBInterface mirror;
    mirror.SetDatabaseRecursiveUpdates(true);
    mirror.DynUpdateInit();
    testing::LinedInvoices invoices;
    invoices.GetAll(true, 0, qbPaidStatusAll, Target());
    ASSERT_GT(Count("invoice"), 0);
    EXPECT_EQ(Count("customer"), 0);
    EXPECT_EQ(Count("items"), 0);

    mirror.DynProcessUpdates();
    EXPECT_EQ(QuadrelGlobals::QBConnection()->DatabaseMode(), ywDBUpdate);
    const std::set<std::string> customers = Column("SELECT ListID FROM customer");
    for (const std::string& referred : Column("SELECT CustomerRef_ListID FROM invoice")) {
        EXPECT_TRUE(customers.count(referred)) << "customer " << referred;
    }
    // A job's customers came by their full names.
    const std::set<std::string> names = Column("SELECT FullName FROM customer");
    for (const std::string& parent : Column("SELECT ParentRef_FullName FROM customer")) {
        EXPECT_TRUE(names.count(parent)) << "parent " << parent;
    }
    EXPECT_FALSE(Column("SELECT ParentRef_FullName FROM customer").empty()) << "no job among the customers";
    // Each item in the table of its kind, and in the items index (the lines
    // of a line group are written without remembering their items).
    const std::set<std::string> items = Column("SELECT ListID FROM items");
    const std::set<std::string> referred_items =
        Column("SELECT ItemRef_ListID FROM invoicelinedetail WHERE GroupIDKey IS NULL OR GroupIDKey = ''");
    ASSERT_FALSE(referred_items.empty());
    for (const std::string& referred : referred_items) EXPECT_TRUE(items.count(referred)) << "item " << referred;
    for (const auto& row : Rows("SELECT ListID, TableName FROM items")) {
        EXPECT_EQ(Value("SELECT count(*) FROM " + row[1] + " WHERE ListID = '" + row[0] + "'"), "1") << row[0];
    }
}

TEST_P(MirrorSandboxTest, AFetchOfTheRecursiveUpdateQuickBooksRefusesIsLoggedAndKeptInTheKindsErrors) {
    QuadrelGlobals::QBConnection()->SetDatabaseMode(ywDBUpdate);
    DBInterface mirror;
    mirror.SetDatabaseRecursiveUpdates(true);
    mirror.DynUpdateInit();
    testing::LinedInvoices mirrored;
    mirrored.GetAll(true, 0, qbPaidStatusAll, Target());
    // A payment written meanwhile was applied to an invoice QuickBooks no
    // longer holds.
    MirrorRun().lists.invoices.Add("99999-1");
    const auto invoices = QuadrelGlobals::Invoices();
    invoices->Errors()->Clear();
    ClearLog();

    mirror.DynProcessUpdates();
    EXPECT_EQ(QuadrelGlobals::QBConnection()->DatabaseMode(), ywDBUpdate);
    ASSERT_EQ(invoices->Errors()->Count(), 1);
    const auto refusal = invoices->Errors()->Item(1);
    EXPECT_EQ(refusal->Number(), 500u);
    EXPECT_NE(refusal->Description().find("99999-1"), std::string::npos) << refusal->Description();
    const std::string log = LogText();
    EXPECT_NE(log.find("\t500\t"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: " + refusal->Description() + " (DynProcessUpdates: the Invoices query of the recursive "
                       "update)"),
              std::string::npos)
        << log;
    // The fetches QuickBooks took are written and record nothing.
    EXPECT_GT(Count("customer"), 0);
    EXPECT_EQ(QuadrelGlobals::Customers()->Errors()->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, MirrorSandboxTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         testing::BackendName);

}  // namespace
}  // namespace quadrel
