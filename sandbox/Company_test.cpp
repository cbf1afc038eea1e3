// Loading and writing company files, and the indexes.
#include "sandbox/Company.h"

#include <gtest/gtest.h>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

TEST(sandbox_Company, SampleLoadsWithEveryKindItPromises) {
    auto company = Company::Load(testing::SampleCompany());
    std::set<std::string> kinds;
    company->ForEachRecord([&](const Record& record) { kinds.insert(record.kind->name); });
    for (const char* kind : {"Account", "Class", "CustomerType", "JobType", "VendorType", "ShipMethod", "PaymentMethod",
                             "CustomerMsg", "Customer", "Vendor", "Employee", "OtherName", "ItemService", "ItemInventory",
                             "ItemNonInventory", "ItemGroup", "ItemInventoryAssembly", "Invoice", "Bill", "Check",
                             "JournalEntry", "Deposit", "ReceivePayment", "SalesReceipt", "CreditMemo"}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
    const Record* job = company->FindByName("Entity", "abercrombie & kent:KITCHEN REMODEL");
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(company->FindById(*job->kind, job->id), job);
    EXPECT_EQ(company->FindByRefNumber(*KindByName("Invoice"), "1003").size(), 1u);
    EXPECT_EQ(company->SupportedVersions().back(), "13.0");
    EXPECT_DOUBLE_EQ(company->HostVersionNumber(), 13.0);
}

TEST(sandbox_Company, RefusesFilesItCannotUseNamingThePath) {
    platform::TemporaryFolder folder;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<QBSandboxCompany><HostRet/>", "not well-formed"},
        {"<Other/>", "root element"},
        {"<QBSandboxCompany/>", "HostRet"},
        {"<QBSandboxCompany><HostRet/><Lists><WidgetRet><ListID>1</ListID></WidgetRet></Lists></QBSandboxCompany>", "WidgetRet"},
        {"<QBSandboxCompany><HostRet/><Lists><ClassRet><Name>A</Name></ClassRet></Lists></QBSandboxCompany>", "ListID"},
        {"<QBSandboxCompany><HostRet/><Lists><ClassRet><ListID>1</ListID><Name>A</Name></ClassRet>"
         "<ClassRet><ListID>2</ListID><Name>a</Name></ClassRet></Lists></QBSandboxCompany>", "the name \"a\" is used twice"},
        // Customers and vendors are one list, the item kinds another.
        {"<QBSandboxCompany><HostRet/><Lists><VendorRet><ListID>1</ListID><Name>A</Name></VendorRet>"
         "<CustomerRet><ListID>1</ListID><Name>B</Name></CustomerRet></Lists></QBSandboxCompany>",
         "the id \"1\" is used twice in the Entity list (VendorRet and CustomerRet)"},
        {"<QBSandboxCompany><HostRet/><Lists><ItemServiceRet><ListID>1</ListID><Name>A</Name></ItemServiceRet>"
         "<ItemGroupRet><ListID>1</ListID><Name>B</Name></ItemGroupRet></Lists></QBSandboxCompany>",
         "the id \"1\" is used twice in the Item list"},
        {"<QBSandboxCompany><HostRet/><Transactions><BillRet><TxnID>1</TxnID></BillRet>"
         "<BillRet><TxnID>1</TxnID></BillRet></Transactions></QBSandboxCompany>",
         "the id \"1\" is used twice by two BillRet records"},
    };
    for (const auto& c : cases) {
        const auto path = folder / "bad.xml";
        platform::WriteFileAtomically(path, c.text);
        try {
            Company::Load(path);
            ADD_FAILURE() << c.text;
        } catch (const quadrel::Error& error) {
            EXPECT_EQ(error.Number(), platform::processor_errors::kCouldNotOpenCompanyFile);
            EXPECT_NE(error.Description().find(c.reason), std::string::npos) << error.Description();
            EXPECT_NE(error.Description().find(path.string()), std::string::npos);
        }
    }
    EXPECT_THROW(Company::Load(folder / "missing.xml"), quadrel::Error);
}

TEST(sandbox_Company, AnIdIsUniqueWithinItsListOnly) {
    // QuickBooks numbers each list on its own, and each transaction kind.
    auto company = Company::FromText(
        "<QBSandboxCompany><HostRet/><Lists>"
        "<VendorRet><ListID>1</ListID><Name>Patton</Name></VendorRet>"
        "<ItemServiceRet><ListID>1</ListID><Name>Painting</Name></ItemServiceRet>"
        "<ClassRet><ListID>2</ListID><Name>New</Name></ClassRet>"
        "<StandardTermsRet><ListID>2</ListID><Name>Net 30</Name></StandardTermsRet>"
        "</Lists><Transactions><BillRet><TxnID>3</TxnID></BillRet><CheckRet><TxnID>3</TxnID></CheckRet>"
        "</Transactions></QBSandboxCompany>",
        "memory.xml");
    const auto name = [&](const char* kind, const char* id) {
        const Record* record = company->FindById(*KindByName(kind), id);
        return record == nullptr ? std::string("none") : record->kind->name + " " + record->full_name;
    };
    EXPECT_EQ(name("Vendor", "1"), "Vendor Patton");
    EXPECT_EQ(name("Customer", "1"), "Vendor Patton");  // the same list
    EXPECT_EQ(name("ItemInventory", "1"), "ItemService Painting");
    EXPECT_EQ(name("Class", "2"), "Class New");
    EXPECT_EQ(name("DateDrivenTerms", "2"), "StandardTerms Net 30");
    EXPECT_EQ(name("Account", "1"), "none");
    EXPECT_EQ(name("Check", "3"), "Check ");
    // A TxnID alone: the first kind of the table holding it.
    EXPECT_EQ(company->FindTxnById("3")->kind->name, "Bill");
    EXPECT_EQ(company->FindTxnById("1"), nullptr);
}

TEST(sandbox_Company, HandWrittenHierarchiesGetFullNamesAndSublevels) {
    auto company = Company::FromText(
        "<QBSandboxCompany><HostRet/><Lists><ClassRet><ListID>1</ListID><Name>Top</Name></ClassRet>"
        "<ClassRet><ListID>2</ListID><Name>Mid</Name><ParentRef><FullName>Top</FullName></ParentRef></ClassRet></Lists></QBSandboxCompany>",
        "memory.xml");
    const Record* mid = company->FindByName("Class", "Top:Mid");
    ASSERT_NE(mid, nullptr);
    EXPECT_STREQ(mid->node.child_value("Sublevel"), "1");
}

TEST(sandbox_Company, SerializedFileLoadsBackTheSame) {
    auto company = Company::Load(testing::SampleCompany());
    const std::string text = company->Serialize();
    auto again = Company::FromText(text, "again.xml");
    EXPECT_EQ(again->RecordCount(), company->RecordCount());
    EXPECT_EQ(again->Serialize(), text);
}

TEST(sandbox_Company, TabsLineFeedsAndCarriageReturnsSurviveTheFile) {
    // In a record's text and in a stored report's attribute values.
    auto company = Company::FromText(
        "<QBSandboxCompany><HostRet/><Lists><ClassRet><ListID>1</ListID><Name>a&#9;b&#10;c&#13;&#10;d</Name>"
        "</ClassRet></Lists><Reports><StoredReport request=\"a&#9;b&#10;c&#13;&#10;d\"/></Reports>"
        "</QBSandboxCompany>",
        "memory.xml");
    auto again = Company::FromText(company->Serialize(), "again.xml");
    EXPECT_STREQ(again->Section("Lists").child("ClassRet").child_value("Name"), "a\tb\nc\r\nd");
    EXPECT_STREQ(again->Section("Reports").child("StoredReport").attribute("request").value(), "a\tb\nc\r\nd");
}

TEST(sandbox_Company, NewIdsAndEditSequencesAreUnique) {
    auto company = Company::Load(testing::TestData("us-13.xml"));
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(ids.insert(company->NewListId()).second);
        EXPECT_TRUE(ids.insert(company->NewTxnId()).second);
    }
    long long previous = 0;
    for (int i = 0; i < 5; ++i) {
        const long long sequence = std::stoll(company->NewEditSequence());
        EXPECT_GT(sequence, previous);
        previous = sequence;
    }
    // New ids do not repeat those already in the file.
    company->ForEachRecord([&](const Record& record) { EXPECT_FALSE(ids.contains(record.id)); });
}

}  // namespace
}  // namespace qbsandbox
