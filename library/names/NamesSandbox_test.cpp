// The name lists against the sandbox host: a copy of the sample company is
// opened as QuickBooks would have it open, and customers with a job,
// vendors, employees and other names are added, read back, modified and
// deleted through it, the requests checked against Intuit's definitions;
// employees, and a customer's US tax fields, also on British and Canadian
// hosts.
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
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SampleCompanyTest.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// The five name lists' rows differ only in type, getter name and key, so the settings they share
// stand here once. The custom field definitions need other settings and spell their row out.
template <class T>
constexpr CompanyCollectionRow Filed(std::string_view getter, std::string_view key) {
    return detail::CollectionRow<T>(getter, CollectionMade::Filed, true, key, true, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

// Each test gets its own copy of the sample company, its own host and its own session, so what one
// test adds or leaves behind cannot reach another.
class NamesSandboxTest : public ::testing::Test {
protected:
    // The company root of these tests is built from these rows. The first string of a row is the
    // name Master passes to CollectionNamed, so a list without a row here cannot be fetched by a
    // test.
    static constexpr CompanyCollectionRow kRows[] = {
        Filed<Customers>("Customers", "Customer"),   Filed<Vendors>("Vendors", "Vendor"),
        Filed<OtherNames>("OtherNames", "OtherName"), Filed<Employees>("Employees", "Employee"),
        Filed<Entities>("Entities", "Entity"),
        detail::CollectionRow<DataExtensionDefinitions>("CustomFields", CollectionMade::Owned, true, "", false,
                                                        CollectionGuard::AnyEdition,
                                                        CollectionRole::PublicDefinitions),
    };

    // Brings up the host and then the session. Where no sample is found it stops early and leaves
    // company_file empty; a constructor cannot skip a test in GoogleTest, so SetUp reads that as
    // the sign to skip.
    NamesSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        // Tests add, change and delete records, so they work on a copy and the installed sample
        // stays as it was.
        std::filesystem::copy_file(sample, company_file);
        Module();  // the thread's start-up first: it resets the session's switches
        processor->OpenConnection("", "Quadrel name tests");
        // BeginSession needs the connection opened above, and what it returns is handed on to the
        // session as its connection. With error mode on, a commit that QuickBooks refuses raises
        // an Error instead of only returning a result.
        session.Version(13.0).Connected(processor->BeginSession(company_file.string(), 2)).ErrorMode(true);
        // The session sends through the very processor that holds the open company, so the library
        // and the fixture talk to one host.
        Session().RequestProcessor = processor;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
    }

    void SetUp() override {
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    // The cast is unchecked: T must be the type the row of that getter was made with, or the
    // behaviour is undefined.
    template <class T>
    std::shared_ptr<T> Master(std::string_view getter) {
        return std::static_pointer_cast<T>(Session().CompanyRoot->CollectionNamed(getter));
    }

    // Declared first and so destroyed last: the folder with the company file outlasts the session
    // and the fixture's own hold on the processor.
    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    ScopedSessionForTesting session;
    std::shared_ptr<qbsandbox::SandboxProcessor> processor = std::make_shared<qbsandbox::SandboxProcessor>();
};

// Follows one customer and one job through their whole life. Writes go through the company's list,
// while reads go through a separate Customers object, so what is checked came back from the host.
TEST_F(NamesSandboxTest, ACustomerAndItsJobAreAddedReadBackModifiedAndDeleted) {
    auto customers = Master<Customers>("Customers");
    // Quotes, an ampersand, angle brackets and a non-ASCII letter must survive the escaping on the
    // way out and the parsing on the way back.
    const std::string name = "Zoë & \"Daughters\" <Ltd>";
    // Add only files the customer in the list. The commit sends it, and the ListID is there to use
    // after that.
    auto zoe = customers->Add({.Name = name, .CompanyName = "Zoë's", .BillToLine1 = "1 Quay <Side>"});
    ASSERT_EQ(customers->Commit(), 0);
    ASSERT_FALSE(zoe->ListID().empty());
    // A job is a customer whose Parent holds the full name of another. Its own full name is the
    // parent's, a colon and its name, which puts it at sublevel 1.
    auto kitchen = customers->Add({.Name = "Kitchen", .Parent = name, .JobStatus = qbJobStatusPending});
    ASSERT_EQ(customers->Commit(), 0) << kitchen->Errors()->Count();
    EXPECT_EQ(kitchen->FullName(), name + ":Kitchen");
    EXPECT_EQ(kitchen->Sublevel(), 1);

    Customers reader;
    reader.GetAll();
    ASSERT_EQ(reader.Errors()->Count(), 0);
    ASSERT_TRUE(reader.ItemExists(name + ":Kitchen"));
    // Reading the whole list also links jobs to their customers, and Jobs() is keyed by the job's
    // full name, not by the short "Kitchen".
    EXPECT_TRUE(reader.Member(name)->Jobs()->ItemExists(name + ":Kitchen"));
    EXPECT_EQ(reader.Member(name)->BillTo()->Line1(), "1 Quay <Side>");
    EXPECT_EQ(reader.Member(name + ":Kitchen")->JobStatus(), qbJobStatusPending);

    zoe->SetPhone("555-0199");
    // The city sits in a nested address object, and a change made there has to travel with the
    // customer's own modify.
    zoe->ShipTo()->SetCity("Harbour");
    ASSERT_EQ(customers->Commit(), 0);
    EXPECT_EQ(zoe->ObjectState(), ywObjectStateClean);
    // Emptied first, so the checks below cannot be met by objects left over from the earlier read.
    reader.Clear();
    auto back = std::static_pointer_cast<Customer>(reader.GetByListID(zoe->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "555-0199");
    EXPECT_EQ(back->ShipTo()->City(), "Harbour");

    // The job goes before its customer, so the customer has no job under it when its own delete is
    // sent.
    EXPECT_EQ(customers->Delete(kitchen->ListID()), 0);
    EXPECT_EQ(customers->Delete(zoe->ListID()), 0);
    reader.Clear();
    // A lookup that finds nothing gives null, even with error mode on; it does not raise.
    EXPECT_EQ(reader.GetByFullName(name), nullptr);
}

// A value cleared on a stored customer is cleared in QuickBooks too: the
// job's dates, which an add leaves out when empty, and its texts.
TEST_F(NamesSandboxTest, AJobsDatesClearedOnAStoredCustomerAreClearedInQuickBooks) {
    auto customers = Master<Customers>("Customers");
    const OleDate start = OleDate::FromParts(2024, 3, 1);
    // All three dates and the company name start out filled, so that there is something to clear
    // later.
    auto job = customers->Add({.Name = "Dated Job", .JobStartDate = start,
                               .JobProjectedEndDate = OleDate::FromParts(2024, 6, 1),
                               .JobEndDate = OleDate::FromParts(2024, 7, 1), .CompanyName = "Dated Ltd"});
    ASSERT_EQ(customers->Commit(), 0);
    Customers reader;
    // Proves that the start date was stored. Without this, an empty date at the end could also
    // mean that it never arrived.
    ASSERT_EQ(std::static_pointer_cast<Customer>(reader.GetByListID(job->ListID()))->JobStartDate(), start);

    // A default OleDate stands for no date, which is what IsNone reports further down.
    job->SetJobStartDate({});
    job->SetJobProjectedEndDate({});
    job->SetJobEndDate({});
    job->SetCompanyName("");
    // Item counts from 1 and is asked for only if there is an error, so the message can be built
    // for a member without any.
    ASSERT_EQ(customers->Commit(), 0) << (job->Errors()->Count() ? job->Errors()->Item(1)->Description() : "");
    reader.Clear();
    auto back = std::static_pointer_cast<Customer>(reader.GetByListID(job->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->JobStartDate().IsNone());
    EXPECT_TRUE(back->JobProjectedEndDate().IsNone());
    EXPECT_TRUE(back->JobEndDate().IsNone());
    EXPECT_EQ(back->CompanyName(), "");
}

// The parent is named but never loaded. The full name is composed from the Parent text alone, and
// the list still counts one member before the commit, so no parent is pulled in on the side.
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

// Covers a vendor's add, its modify, a refused duplicate and the delete, in that order on the same
// list.
TEST_F(NamesSandboxTest, AVendorIsAddedGivenTermsAndDeleted) {
    auto vendors = Master<Vendors>("Vendors");
    auto vendor = vendors->Add({.Name = "Quill & Ink", .TaxId = "12-3456789", .Phone = "555-0100"});
    ASSERT_EQ(vendors->Commit(), 0) << (vendors->Errors()->Count() ? vendors->Errors()->Item(1)->Description() : "");
    ASSERT_EQ(vendor->CollectionKey(), "Quill & Ink");
    vendor->SetTerms("Net 30");
    // The notes were empty already. Setting them empty again must not get in the way of the modify
    // that carries the terms.
    vendor->SetNotes("");
    ASSERT_EQ(vendors->Commit(), 0);
    Vendors reader;
    auto back = reader.GetByFullName("Quill & Ink", {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Terms(), "Net 30");
    // The tax id was given only in the add, so finding it here shows that the modify did not wipe
    // it.
    EXPECT_EQ(back->TaxId(), "12-3456789");

    // A name QuickBooks holds already comes back as the member's error.
    auto twin = vendors->Add({.Name = "Quill & Ink"});
    // With error mode on the refusal is raised, yet the reason is also filed on the member that
    // caused it.
    EXPECT_THROW(vendors->Commit(), Error);
    ASSERT_EQ(twin->Errors()->Count(), 1);
    EXPECT_EQ(twin->Errors()->Item(1)->Number(), 0x800403F9u);
    // The refused twin would otherwise stay in the list. It is removed by its own key, not by the
    // name, because the name is the stored vendor's key; the string_view selects removal by key.
    vendors->Remove(std::string_view(twin->CollectionKey()));

    EXPECT_EQ(vendors->Delete(vendor->ListID()), 0);
    reader.Clear();
    EXPECT_EQ(reader.GetByFullName("Quill & Ink"), nullptr);
}

// Takes an employee and then an other name through add, modify and delete, each with a value that
// must outlive the modify.
TEST_F(NamesSandboxTest, AnEmployeeAndAnOtherNameAreAddedModifiedAndDeleted) {
    auto employees = Master<Employees>("Employees");
    auto ann = employees->Add({.Name = "Ann Lee", .FirstName = "Ann", .LastName = "Lee", .SSN = "123-45-6789",
                               .Gender = Female});
    // AccraulPeriod, spelled this way, sets the period, while AccrualPeriod reads it. It can be
    // set once, so it is done before the first commit.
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
    // Gender was sent with the add alone; the modify of the phone and the accrual must leave it in
    // place.
    EXPECT_EQ(back->Gender(), Female);
    EXPECT_EQ(employees->Delete(ann->ListID()), 0);

    auto others = Master<OtherNames>("OtherNames");
    auto sam = others->Add({.Name = "Sam Post", .FirstName = "Sam", .LastName = "Post"});
    // An other name takes notes only until it is stored, so they are set before the first commit.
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

// Notes travel from qbXML 3.0: a stored vendor's new notes reach
// QuickBooks; below 3.0 the setter refuses them.
TEST_F(NamesSandboxTest, AStoredVendorsNotesReachQuickBooksFromQbxml3) {
    auto vendors = Master<Vendors>("Vendors");
    auto vendor = vendors->Add({.Name = "Noted Supply"});
    ASSERT_EQ(vendors->Commit(), 0);
    vendor->SetNotes("Deliveries by the side gate");
    // The setter alone marks the stored vendor as changed, and that is what makes the commit send
    // it.
    EXPECT_EQ(vendor->ObjectState(), ywObjectStateDirty);
    ASSERT_EQ(vendors->Commit(), 0);
    Vendors reader;
    auto back = reader.GetByFullName("Noted Supply", {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Notes(), "Deliveries by the side gate");

    // Only the session's version drops; the host stays open. The setter judges by the session, so
    // it refuses without any request.
    session.Version(2.0);
    try {
        back->SetNotes("refused");
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
    }
    // A refused setter must leave both the value and the state as they were, or the next commit
    // would send a change nobody made.
    EXPECT_EQ(back->Notes(), "Deliveries by the side gate");
    EXPECT_EQ(back->ObjectState(), ywObjectStateClean);
}

// Reads customers, vendors, employees and other names through one list and checks that jobs still
// find their parents in it.
TEST_F(NamesSandboxTest, TheMixedListBuildsEachRecordAsItsOwnClass) {
    // The shared_ptr is gone after this line, so the reference relies on the company root to keep
    // the collection alive.
    Entities& entities = *Master<Entities>("Entities");
    EXPECT_GT(entities.GetAll(), 0);
    ASSERT_EQ(entities.Errors()->Count(), 0);
    bool job_linked = false;
    for (long i = 1; i <= entities.Count(); ++i) {
        auto member = entities.Item(i);
        // A record without a parent, or whose parent is not in the list, is passed over. The
        // string_view selects the lookup by name rather than by position.
        if (!member->Parent().empty() && entities.ItemExists(std::string_view(member->Parent()))) {
            // One linked job is enough; once found, the test before the || spares the remaining
            // lookups.
            job_linked = job_linked ||
                         entities.Item(std::string_view(member->Parent()))->Children()->ItemExists(member->FullName());
        }
    }
    EXPECT_TRUE(job_linked);
    // Nothing was changed since the read, so the commit has nothing to report.
    EXPECT_EQ(entities.Commit(), 0);
}

// The sample company has a "Region Code" field for customers. It must show up in their list, twice
// alike, and be absent from the employees' names.
TEST_F(NamesSandboxTest, CustomFieldNamesAreThoseOfTheCompanyAssignedToTheList) {
    auto customers = Master<Customers>("Customers");
    const std::vector<std::string> names = customers->CustomFieldNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Region Code"), names.end());
    EXPECT_EQ(customers->CustomFieldNames(), names);
    // If employees have no custom fields at all, the loop body does not run and the check holds.
    for (const std::string& name : Master<Employees>("Employees")->CustomFieldNames()) {
        EXPECT_NE(name, "Region Code") << "assigned to customers only";
    }
}

// --- employees through the company root, on hosts of each edition ----------------------------

class EmployeesSandboxTest : public testing::SampleCompanyTest {
protected:
    // With the defaults this uses the base fixture's own host and file. The British tests pass
    // another host, the Canadian ones another company file.
    explicit EmployeesSandboxTest(testing::SandboxHost host = {}, std::filesystem::path file = {})
        : SampleCompanyTest("Quadrel employee tests", std::move(host), std::move(file)) {}

    // Ann Lee with every field her edition's qbXML takes, New.
    static std::shared_ptr<Employee> AddAnn(Employees& employees) {
        auto ann = employees.Add({.Name = "Ann Lee", .FirstName = "Ann", .LastName = "Lee", .AddressLine1 = "1 Mill Lane",
                                  .AddressCity = "Leeds", .AddressState = "West Yorkshire", .Phone = "555-0100",
                                  .SSN = "QQ123456C", .Gender = Female});
        // True for a US host and for a British one, false for a Canadian one, whose setters for
        // these fields would raise and end the test here.
        if (!Session().IsNonUS || Session().IsUK) {
            ann->SetMobile("555-0101");
            ann->SetPager("555-0102");
            ann->SetNotes("Starts on Monday");
        }
        ann->SetBirthDate(OleDate::FromParts(1990, 4, 1));
        ann->SickTime()->AccraulPeriod(qbAccrualPeriodEveryPaycheck);
        return ann;
    }
    // The last request the host answered that holds `text`.
    std::string LastRequestWith(std::string_view text) const {
        // Searched from the newest request backwards. An empty string comes back if nothing
        // matches, so a later search in it fails the check instead of crashing.
        for (auto it = main->requests.rbegin(); it != main->requests.rend(); ++it) {
            if (it->find(text) != std::string::npos) return *it;
        }
        return {};
    }
    static std::string FirstError(Employees& employees) {
        return employees.Errors()->Count() ? employees.Errors()->Item(1)->Description() : std::string();
    }
};

// Both accruals of a new employee take their setters in either order, and
// the add carries all of them.
TEST_F(EmployeesSandboxTest, ANewEmployeesAccrualsTakeTheirSettersInEitherOrder) {
    if (Stopped()) return;
    auto employees = QuadrelGlobals::Employees();
    auto ann = employees->Add({.Name = "Ann Lee", .FirstName = "Ann", .LastName = "Lee"});
    ann->SickTime()->SetResetEachYear(true);
    ann->SickTime()->AccraulPeriod(qbAccrualPeriodEveryPaycheck);
    ann->VacationTime()->AccraulPeriod(qbAccrualPeriodBeginningOfYear);
    ann->VacationTime()->SetResetEachYear(true);
    // The limit of one setting applies from the first call on, not only after the employee is
    // stored.
    EXPECT_THROW(ann->SickTime()->AccraulPeriod(qbAccrualPeriodBeginningOfYear), Error) << "set once";
    ASSERT_EQ(employees->Commit(), 0);

    Employees reader;
    auto back = std::static_pointer_cast<Employee>(reader.GetByListID(ann->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SickTime()->AccrualPeriod(), qbAccrualPeriodEveryPaycheck);
    EXPECT_TRUE(back->SickTime()->ResetEachYear());
    EXPECT_EQ(back->VacationTime()->AccrualPeriod(), qbAccrualPeriodBeginningOfYear);
    EXPECT_TRUE(back->VacationTime()->ResetEachYear());
    // A period read from QuickBooks stays.
    EXPECT_THROW(back->SickTime()->AccraulPeriod(qbAccrualPeriodBeginningOfYear), Error);
}

// A payroll change of a stored employee is kept by QuickBooks and read back.
TEST_F(EmployeesSandboxTest, AnEmployeesPayrollModifyIsReadBack) {
    // Stopped() is asked before anything else, since the rest of the test needs a running session.
    if (Stopped()) return;
    auto employees = QuadrelGlobals::Employees();
    auto ann = employees->Add({.Name = "Ann Lee", .FirstName = "Ann", .LastName = "Lee"});
    ann->EarningsTypes()->Add("Salary", Amount::FromWhole(4000));
    ann->SetPayFrequency(qbPayFrequencyMonthly);
    ASSERT_EQ(employees->Commit(), 0);

    ann->SetPayFrequency(qbPayFrequencyWeekly);
    // Joins the salary line already stored. Both lines must come back with their own rates, so the
    // modify may not replace one with the other.
    ann->EarningsTypes()->Add("Hourly", Amount::FromWhole(30));
    ann->SickTime()->SetResetEachYear(true);
    ASSERT_EQ(employees->Commit(), 0);

    Employees reader;
    auto back = std::static_pointer_cast<Employee>(reader.GetByListID(ann->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PayFrequency(), qbPayFrequencyWeekly);
    ASSERT_EQ(back->EarningsTypes()->Count(), 2);
    EXPECT_EQ(back->EarningsTypes()->Item("Salary")->Rate(), Amount::FromWhole(4000));
    EXPECT_EQ(back->EarningsTypes()->Item("Hourly")->Rate(), Amount::FromWhole(30));
    EXPECT_TRUE(back->SickTime()->ResetEachYear());
}

// A British host of qbXML 6.0 and later takes the identity number as SSN,
// and an employee's add and modify with all her fields.
class BritishEmployeesSandboxTest : public EmployeesSandboxTest, public ::testing::WithParamInterface<const char*> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam may be used here to
    // choose the highest version the host offers.
    BritishEmployeesSandboxTest() : EmployeesSandboxTest({"UK", {"1.0", "1.1", GetParam()}}) {}
};

TEST_P(BritishEmployeesSandboxTest, AnEmployeeIsAddedAndModified) {
    if (Stopped()) return;
    // Without this check a host wrongly taken for a US one could pass, since it writes SSN as
    // well.
    ASSERT_TRUE(Session().IsUK);
    auto employees = QuadrelGlobals::Employees();
    auto ann = AddAnn(*employees);
    ASSERT_EQ(employees->Commit(), 0) << FirstError(*employees);
    ASSERT_FALSE(ann->ListID().empty());
    EXPECT_NE(LastRequestWith("<EmployeeAddRq").find("<SSN>QQ123456C</SSN>"), std::string::npos);

    ann->SetPhone("555-0199");
    ann->SetMobile("555-0198");
    ann->SetNotes("Moved to the night shift");
    ann->Address()->SetCity("York");
    ASSERT_EQ(employees->Commit(), 0) << FirstError(*employees);
    Employees reader;
    auto back = std::static_pointer_cast<Employee>(reader.GetByListID(ann->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "555-0199");
    EXPECT_EQ(back->Mobile(), "555-0198");
    // The pager was not touched after the add, nor was the state of the address; both must survive
    // a modify that changes their neighbours.
    EXPECT_EQ(back->Pager(), "555-0102");
    EXPECT_EQ(back->Notes(), "Moved to the night shift");
    EXPECT_EQ(back->Address()->City(), "York");
    EXPECT_EQ(back->Address()->State(), "West Yorkshire");
    EXPECT_EQ(back->SickTime()->AccrualPeriod(), qbAccrualPeriodEveryPaycheck);
}

INSTANTIATE_TEST_SUITE_P(Versions, BritishEmployeesSandboxTest, ::testing::Values("UK6.0", "UK13.0"));

// Canada's own qbXML has no sales tax code or sales tax item for a
// customer (its customers take the tax code): a stored customer refuses
// them, and nothing is sent.
class CanadianCustomersSandboxTest : public testing::SampleCompanyTest {
protected:
    CanadianCustomersSandboxTest()
        : SampleCompanyTest("Quadrel customer tests", {},
                            std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "ca-3.xml") {}
};

TEST_F(CanadianCustomersSandboxTest, AStoredCustomerRefusesTheUSSalesTaxCodeAndItem) {
    if (Stopped()) return;
    auto customers = QuadrelGlobals::Customers();
    auto customer = std::static_pointer_cast<Customer>(customers->GetByFullName("Bouleau"));
    ASSERT_NE(customer, nullptr);
    // Counted after the customer was read, so the comparison at the end covers only the refused
    // setters and the commit.
    const std::size_t sent = main->requests.size();
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have two types,
    // and the braced list needs one.
    for (const auto& set :
         {+[](Customer& c) { c.SetSalesTaxCode("E"); }, +[](Customer& c) { c.SetSalesTaxItem("GST"); }}) {
        try {
            set(*customer);
            ADD_FAILURE() << "no error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x80040408u);
            EXPECT_NE(e.Description().find("Ref"), std::string::npos) << e.Description();
        }
    }
    EXPECT_EQ(customer->SalesTaxCode(), "");
    // Since neither refusal marked the customer as changed, the commit finds nothing to send and
    // the request count stays the same.
    EXPECT_EQ(customer->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(customers->Commit(), 0);
    EXPECT_EQ(main->requests.size(), sent);
}

// Canada's own qbXML has no mobile, pager, fax or notes for an employee:
// they are refused, and the add and modify carry what it has.
class CanadianEmployeesSandboxTest : public EmployeesSandboxTest {
protected:
    CanadianEmployeesSandboxTest()
        : EmployeesSandboxTest({}, std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "ca-3.xml") {}
};

TEST_F(CanadianEmployeesSandboxTest, AnEmployeeIsAddedAndModified) {
    if (Stopped()) return;
    auto employees = QuadrelGlobals::Employees();
    auto ann = AddAnn(*employees);
    // AddAnn left these out for Canada, so the calls here are the first to try them on this
    // employee. All are refused by the same error number.
    for (const auto& set : {+[](Employee& e) { e.SetNotes("n"); }, +[](Employee& e) { e.SetMobile("1"); },
                            +[](Employee& e) { e.SetFax("1"); }}) {
        try {
            set(*ann);
            ADD_FAILURE() << "no error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu);
        }
    }
    // The refusals above must leave the new employee fit to be added.
    ASSERT_EQ(employees->Commit(), 0) << FirstError(*employees);
    // The same identity number travels as SIN here, where the British hosts above sent SSN.
    EXPECT_NE(LastRequestWith("<EmployeeAddRq").find("<SIN>QQ123456C</SIN>"), std::string::npos);
    ann->SetPhone("555-0199");
    ASSERT_EQ(employees->Commit(), 0) << FirstError(*employees);
    Employees reader;
    auto back = std::static_pointer_cast<Employee>(reader.GetByListID(ann->ListID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "555-0199");
}

}  // namespace
}  // namespace quadrel
