// The name lists against the sandbox host: a copy of the sample company is
// opened as QuickBooks would have it open, and customers with a job,
// vendors, employees and other names are added, read back, modified and
// deleted through it, the requests checked against Intuit's definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/Entities.h"
#include "library/names/OtherNames.h"
#include "library/names/Vendors.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/session/Company.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

template <class T>
constexpr CompanyCollectionRow Filed(std::string_view getter, std::string_view key) {
    return detail::CollectionRow<T>(getter, CollectionMade::Filed, true, key, true, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

class NamesSandboxTest : public ::testing::Test {
protected:
    static constexpr CompanyCollectionRow kRows[] = {
        Filed<Customers>("Customers", "Customer"),   Filed<Vendors>("Vendors", "Vendor"),
        Filed<OtherNames>("OtherNames", "OtherName"), Filed<Employees>("Employees", "Employee"),
        Filed<Entities>("Entities", "Entity"),
        detail::CollectionRow<DataExtensionDefinitions>("CustomFields", CollectionMade::Owned, true, "", false,
                                                        CollectionGuard::AnyEdition,
                                                        CollectionRole::PublicDefinitions),
    };

    NamesSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        std::filesystem::copy_file(sample, company_file);
        Module();  // the thread's start-up first: it resets the session's switches
        processor->OpenConnection("", "Quadrel name tests");
        session.Version(13.0).Connected(processor->BeginSession(company_file.string(), 2)).ErrorMode(true);
        Session().RequestProcessor = processor;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
    }

    void SetUp() override {
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    template <class T>
    std::shared_ptr<T> Master(std::string_view getter) {
        return std::static_pointer_cast<T>(Session().CompanyRoot->CollectionNamed(getter));
    }

    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    ScopedSessionForTesting session;
    std::shared_ptr<qbsandbox::SandboxProcessor> processor = std::make_shared<qbsandbox::SandboxProcessor>();
};

TEST_F(NamesSandboxTest, ACustomerAndItsJobAreAddedReadBackModifiedAndDeleted) {
    auto customers = Master<Customers>("Customers");
    const std::string name = "Zoë & \"Daughters\" <Ltd>";
    auto zoe = customers->Add({.Name = name, .CompanyName = "Zoë's", .BillToLine1 = "1 Quay <Side>"});
    ASSERT_EQ(customers->Commit(), 0);
    ASSERT_FALSE(zoe->ListID().empty());
    auto kitchen = customers->Add({.Name = "Kitchen", .Parent = name, .JobStatus = qbJobStatusPending});
    ASSERT_EQ(customers->Commit(), 0) << kitchen->Errors()->Count();
    EXPECT_EQ(kitchen->FullName(), name + ":Kitchen");
    EXPECT_EQ(kitchen->Sublevel(), 1);

    Customers reader;
    reader.GetAll();
    ASSERT_EQ(reader.Errors()->Count(), 0);
    ASSERT_TRUE(reader.ItemExists(name + ":Kitchen"));
    EXPECT_TRUE(reader.Member(name)->Jobs()->ItemExists(name + ":Kitchen"));
    EXPECT_EQ(reader.Member(name)->BillTo()->Line1(), "1 Quay <Side>");
    EXPECT_EQ(reader.Member(name + ":Kitchen")->JobStatus(), qbJobStatusPending);

    zoe->SetPhone("555-0199");
    zoe->ShipTo()->SetCity("Harbour");
    ASSERT_EQ(customers->Commit(), 0);
    EXPECT_EQ(zoe->ObjectState(), ywObjectStateClean);
    reader.Clear();
    auto back = std::static_pointer_cast<Customer>(reader.GetByListID(zoe->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "555-0199");
    EXPECT_EQ(back->ShipTo()->City(), "Harbour");

    EXPECT_EQ(customers->Delete(kitchen->ListID()), 0);
    EXPECT_EQ(customers->Delete(zoe->ListID()), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByFullName(name), nullptr);
}

TEST_F(NamesSandboxTest, AJobOfACustomerTheListDoesNotHoldIsAddedUnderIt) {
    auto customers = Master<Customers>("Customers");
    auto shed = customers->Add({.Name = "Garden Shed", .Parent = "Abercrombie & Kent"});
    EXPECT_EQ(shed->FullName(), "Abercrombie & Kent:Garden Shed");
    EXPECT_EQ(customers->Count(), 1);
    ASSERT_EQ(customers->Commit(), 0) << shed->Errors()->Count();
    EXPECT_EQ(shed->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(shed->Sublevel(), 1);
    Customers reader;
    ASSERT_NE(reader.GetByFullName("Abercrombie & Kent:Garden Shed"), nullptr);
}

TEST_F(NamesSandboxTest, AVendorIsAddedGivenTermsAndDeleted) {
    auto vendors = Master<Vendors>("Vendors");
    auto vendor = vendors->Add({.Name = "Quill & Ink", .TaxId = "12-3456789", .Phone = "555-0100"});
    ASSERT_EQ(vendors->Commit(), 0) << (vendors->Errors()->Count() ? vendors->Errors()->Item(1)->Description() : "");
    ASSERT_EQ(vendor->CollectionKey(), "Quill & Ink");
    vendor->SetTerms("Net 30");
    vendor->SetNotes("");
    ASSERT_EQ(vendors->Commit(), 0);
    Vendors reader;
    auto back = reader.GetByFullName("Quill & Ink", {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Terms(), "Net 30");
    EXPECT_EQ(back->TaxId(), "12-3456789");

    // A name QuickBooks holds already comes back as the member's error.
    auto twin = vendors->Add({.Name = "Quill & Ink"});
    EXPECT_THROW(vendors->Commit(), Error);
    ASSERT_EQ(twin->Errors()->Count(), 1);
    EXPECT_EQ(twin->Errors()->Item(1)->Number(), 0x800403F9u);
    vendors->Remove(std::string_view(twin->CollectionKey()));

    EXPECT_EQ(vendors->Delete(vendor->ListID()), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByFullName("Quill & Ink"), nullptr);
}

TEST_F(NamesSandboxTest, AnEmployeeAndAnOtherNameAreAddedModifiedAndDeleted) {
    auto employees = Master<Employees>("Employees");
    auto ann = employees->Add({.Name = "Ann Lee", .FirstName = "Ann", .LastName = "Lee", .SSN = "123-45-6789",
                               .Gender = Female});
    ann->SickTime()->AccraulPeriod(qbAccrualPeriodEveryPaycheck);
    ASSERT_EQ(employees->Commit(), 0);
    ASSERT_FALSE(ann->ListID().empty());
    ann->SetPhone("555-0123");
    ann->SickTime()->SetResetEachYear(true);
    ASSERT_EQ(employees->Commit(), 0);
    Employees reader;
    auto back = std::static_pointer_cast<Employee>(reader.GetByListID(ann->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "555-0123");
    EXPECT_EQ(back->Gender(), Female);
    EXPECT_EQ(employees->Delete(ann->ListID()), 0);

    auto others = Master<OtherNames>("OtherNames");
    auto sam = others->Add({.Name = "Sam Post", .FirstName = "Sam", .LastName = "Post"});
    sam->SetNotes("met at the fair");
    ASSERT_EQ(others->Commit(), 0);
    sam->SetFirstName("Samuel");
    ASSERT_EQ(others->Commit(), 0);
    OtherNames other_reader;
    auto again = other_reader.GetByFullName("Sam Post", {});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FirstName(), "Samuel");
    EXPECT_EQ(again->Notes(), "met at the fair");
    EXPECT_EQ(others->Delete(sam->ListID()), 0);
}

TEST_F(NamesSandboxTest, TheMixedListBuildsEachRecordAsItsOwnClass) {
    Entities& entities = *Master<Entities>("Entities");
    EXPECT_GT(entities.GetAll(), 0);
    ASSERT_EQ(entities.Errors()->Count(), 0);
    bool job_linked = false;
    for (long i = 1; i <= entities.Count(); ++i) {
        auto member = entities.Item(i);
        if (!member->Parent().empty() && entities.ItemExists(std::string_view(member->Parent()))) {
            job_linked = job_linked ||
                         entities.Item(std::string_view(member->Parent()))->Children()->ItemExists(member->FullName());
        }
    }
    EXPECT_TRUE(job_linked);
    EXPECT_EQ(entities.Commit(), 0);
}

TEST_F(NamesSandboxTest, CustomFieldNamesAreThoseOfTheCompanyAssignedToTheList) {
    auto customers = Master<Customers>("Customers");
    const std::vector<std::string> names = customers->CustomFieldNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Region Code"), names.end());
    EXPECT_EQ(customers->CustomFieldNames(), names);
    for (const std::string& name : Master<Employees>("Employees")->CustomFieldNames()) {
        EXPECT_NE(name, "Region Code") << "assigned to customers only";
    }
}

}  // namespace
}  // namespace quadrel
