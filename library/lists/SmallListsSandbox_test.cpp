// Sales reps, to-dos, wage items and sites against the sandbox host, through
// the global object as a client reaches them: each is added, read back whole
// by a collection of its own and (all but the wage item, which QuickBooks
// never deletes) deleted; form templates, non-wage items and
// unit-of-measure sets are read from a company that holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/lists/InventorySites.h"
#include "library/lists/PayrollItemNonWages.h"
#include "library/lists/PayrollItemWages.h"
#include "library/lists/Templates.h"
#include "library/lists/ToDoList.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/names/SalesReps.h"
#include "library/records/Address.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// Two unit-of-measure sets, one of them inactive, for the sample company.
constexpr std::string_view kUnitSets =
    "<UnitOfMeasureSetRet><ListID>80000E01-1698938100</ListID><TimeCreated>2023-11-02T10:15:00-05:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:15:00-05:00</TimeModified><EditSequence>1698938100</EditSequence><Name>Count"
    "</Name><IsActive>true</IsActive><UnitOfMeasureType>Count</UnitOfMeasureType><BaseUnit><Name>Each</Name>"
    "<Abbreviation>ea</Abbreviation></BaseUnit><RelatedUnit><Name>Pair</Name><Abbreviation>pr</Abbreviation>"
    "<ConversionRatio>2</ConversionRatio></RelatedUnit><RelatedUnit><Name>Dozen</Name><Abbreviation>dz"
    "</Abbreviation><ConversionRatio>12</ConversionRatio></RelatedUnit><RelatedUnit><Name>Gross</Name>"
    "<Abbreviation>gr</Abbreviation><ConversionRatio>144</ConversionRatio></RelatedUnit></UnitOfMeasureSetRet>"
    "<UnitOfMeasureSetRet><ListID>80000E02-1698938100</ListID><TimeCreated>2023-11-02T10:15:00-05:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:15:00-05:00</TimeModified><EditSequence>1698938100</EditSequence><Name>Length"
    "</Name><IsActive>false</IsActive><UnitOfMeasureType>Length</UnitOfMeasureType><BaseUnit><Name>Foot</Name>"
    "<Abbreviation>ft</Abbreviation></BaseUnit></UnitOfMeasureSetRet>";

// Gives each test its own copy of the sample company in a temporary folder, with the unit sets
// above added, and a sandbox connection opened on it. The constructor writes the copy and points
// the environment at it, SetUp connects, and the destructor closes the connection. An empty
// company_file is the one sign that no sample was found, and both SetUp and the destructor go by
// it. The tests write through the global object and mostly read back through a separate
// collection, so that a value has to have passed through the host to be found.
class SmallListsSandboxTest : public ::testing::Test {
protected:
    SmallListsSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        std::ifstream in(sample);
        std::stringstream text;
        text << in.rdbuf();
        std::string company = text.str();
        // The opening Lists tag is seven characters long, so the sets go in directly behind it,
        // ahead of the sample's own lists. The sample must contain that tag exactly as spelled
        // here.
        company.insert(company.find("<Lists>") + 7, kUnitSets);
        company_file = folder / "company.xml";
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed before anything opens it by its path.
        std::ofstream(company_file) << company;
        // These are set ahead of Module and the processor registration, so that whatever either
        // reads from the environment already points into the temporary folder and not at the
        // user's own files.
        environment.Set("HOME", folder.Path().string());
        environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
        environment.Set("QBSANDBOX_COMPANY", company_file.string());
        Module();
        qbsandbox::RegisterSandboxProcessors();
    }
    ~SmallListsSandboxTest() override {
        // Runs after a skipped test too, when nothing was connected. The members are still alive
        // in this body, so the connection closes while the company file and the environment are in
        // place.
        if (!company_file.empty()) QuadrelGlobals::QBConnection()->CloseConnection();
    }

    void SetUp() override {
        // Skipping here, like the fatal assertion below, keeps the test body from running without
        // a connection.
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
        ASSERT_EQ(QuadrelGlobals::QBConnection()->Connect("", "Quadrel list tests", 2), 0);
    }

    // Declared first and so destroyed last: the session and the environment are gone before the
    // folder is.
    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    platform::ScopedEnvironment environment;
    ScopedSessionForTesting session;
};

TEST_F(SmallListsSandboxTest, ASalesRepForAnEmployeeIsAddedReadBackAndDeleted) {
    // Ampersand, less-than and quote must be escaped in XML, so the initial comes back unchanged
    // only if writing and reading agree on it.
    const std::string initial = "Z&<\"";
    auto reps = QuadrelGlobals::SalesReps();
    auto rep = reps->Add(initial, true, "Émile Zola");
    EXPECT_EQ(reps->Commit(), 0);
    ASSERT_EQ(rep->ObjectState(), ywObjectStateClean);
    // Fatal, because the comparisons and the delete below all depend on the ListID that the commit
    // brought back.
    ASSERT_FALSE(rep->ListID().empty());

    SalesReps reader;
    auto back = reader.GetByFullName(initial, {});
    // Item counts from 1 and is asked for only when an error exists, so that a failed lookup
    // without one still prints its message.
    ASSERT_NE(back, nullptr) << (reader.Errors()->Count() ? reader.Errors()->Item(1)->Description() : "");
    EXPECT_EQ(back->Initial(), initial);
    EXPECT_EQ(back->ListID(), rep->ListID());
    EXPECT_EQ(back->Entity(), "Émile Zola");
    // The rep was added with the entity's name alone; its ListID can only come from the record
    // read back.
    EXPECT_FALSE(back->SalesRepEntityRef()->ListID().empty());
    EXPECT_TRUE(back->IsActive());

    // A customer cannot be a rep: nothing is sent for it.
    auto customer_rep = reps->Add("CUS", true, "Abercrombie & Kent");
    EXPECT_THROW(reps->Commit(), Error);
    EXPECT_EQ(customer_rep->Errors()->Item(1)->Number(), 0x8004089Bu);
    // Takes the refused rep out of the shared list, where it would otherwise remain as an
    // uncommitted member.
    reps->Remove("CUS");

    EXPECT_EQ(reps->Delete(rep->ListID()), 0);
    EXPECT_FALSE(reps->ItemExists(initial));
    // Another new collection, because the reader above already holds the rep and might answer from
    // its own members.
    SalesReps after;
    EXPECT_EQ(after.GetByListID(rep->ListID(), {}), nullptr);
}

TEST_F(SmallListsSandboxTest, AToDoIsAddedReadBackByItsDoneStatusAndDeleted) {
    const std::string notes = "Zoë & \"Sons\" <Ltd>";
    auto todos = QuadrelGlobals::ToDoList();
    auto todo = todos->Add(notes, true, true, OleDate::FromParts(2024, 6, 1));
    EXPECT_EQ(todos->Commit(), 0);
    ASSERT_FALSE(todo->ListID().empty());

    ToDoList reader;
    auto back = reader.GetByListID(todo->ListID(), {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Notes(), notes);
    EXPECT_TRUE(back->IsDone());
    EXPECT_EQ(back->ReminderDate(), OleDate::FromParts(2024, 6, 1));

    // The three results are 1, 2 and 1: each is the count for its own query, not a running total.
    // The done to-do is the one added here and the open one is the sample's, which makes 2 for
    // all.
    EXPECT_EQ(reader.GetByDoneStatus(qbDoneStatusDoneOnly), 1);
    EXPECT_EQ(reader.Member("1~")->Notes(), notes);
    EXPECT_EQ(reader.GetByDoneStatus(qbDoneStatusAll), 2);
    EXPECT_EQ(reader.GetByDoneStatus(qbDoneStatusNotDoneOnly), 1);
    EXPECT_EQ(reader.Errors()->Count(), 0);

    EXPECT_EQ(todos->Delete(todo->ListID()), 0);
    // The shared list held only the to-do added here; the sample's open one was never loaded into
    // it, but still counts in the reader's query below.
    EXPECT_EQ(todos->Count(), 0);
    EXPECT_EQ(reader.GetByDoneStatus(qbDoneStatusAll), 1);
}

TEST_F(SmallListsSandboxTest, AWageItemIsAddedAndReadBack) {
    auto wages = QuadrelGlobals::PayrollItemWages();
    // An unknown account is refused by Add itself, before any commit, and leaves no item behind:
    // the total of 3 below is the sample's two items and the one added next.
    EXPECT_THROW(wages->Add("Overtime", "No Such Account", qbWageTypeHourlyOverTime), Error);
    auto item = wages->Add("Overtime", "Payroll Expenses", qbWageTypeHourlyOverTime);
    EXPECT_EQ(wages->Commit(), 0);
    ASSERT_FALSE(item->ListID().empty());

    PayrollItemWages reader;
    EXPECT_EQ(reader.GetAll(50000), 3);
    auto back = reader.Member("Overtime");
    EXPECT_EQ(back->ListID(), item->ListID());
    EXPECT_EQ(back->WageType(), qbWageTypeHourlyOverTime);
    EXPECT_EQ(back->ExpenseAccount(), "Payroll Expenses");
    EXPECT_EQ(reader.Member("Salary")->WageType(), qbWageTypeSalaryRegular);
}

TEST_F(SmallListsSandboxTest, ASiteWithItsAddressAndContactIsAddedReadBackAndDeleted) {
    // No two fields share a value, so a field written to or read from the wrong element shows up
    // in the comparisons.
    InventorySiteValues v;
    v.name = "Harbour Depot";
    v.site_desc = "Cold store & dock";
    v.contact = "Ann Ødegård";
    v.phone = "503-555-0190";
    v.fax = "503-555-0191";
    v.email = "depot@hollinrowe.example";
    v.line1 = "Hollin & Rowe";
    v.line2 = "Pier 4";
    v.line3 = "Gate B";
    v.line4 = "Bay 2";
    v.line5 = "Door 7";
    v.city = "Portland";
    v.state = "OR";
    v.postal_code = "97201";
    v.country = "US";
    auto sites = QuadrelGlobals::InventorySites();
    auto site = sites->Add(v);
    EXPECT_EQ(sites->Commit(), 0);
    ASSERT_FALSE(site->ListID().empty());

    InventorySites reader;
    auto back = reader.GetByFullName("Harbour Depot", {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ListID(), site->ListID());
    EXPECT_EQ(back->SiteDesc(), v.site_desc);
    EXPECT_EQ(back->Contact(), v.contact);
    EXPECT_EQ(back->Phone(), v.phone);
    EXPECT_EQ(back->Fax(), v.fax);
    EXPECT_EQ(back->Email(), v.email);
    const Address& a = *back->Address();
    // Joining the lines checks their order as well as their text: two swapped lines would change
    // the joined string.
    EXPECT_EQ(a.Line1() + "|" + a.Line2() + "|" + a.Line3() + "|" + a.Line4() + "|" + a.Line5(),
              "Hollin & Rowe|Pier 4|Gate B|Bay 2|Door 7");
    EXPECT_EQ(a.City() + "|" + a.State() + "|" + a.PostalCode() + "|" + a.Country(), "Portland|OR|97201|US");
    // The name lies between the bounds because the a in Harbour sorts before the z of the upper
    // one.
    EXPECT_EQ(reader.GetByNameRange("H", "Hz", 5), 1);
    EXPECT_EQ(reader.Errors()->Count(), 0);

    EXPECT_EQ(sites->Delete(site->ListID()), 0);
    EXPECT_EQ(sites->Count(), 0);
    // The reader still held the site from its lookup, so 0 shows that the query replaces its
    // members with what the host now has, which is no site at all.
    EXPECT_EQ(reader.GetAll(), 0);
}

TEST_F(SmallListsSandboxTest, TemplatesNonWageItemsAndUnitSetsAreRead) {
    auto templates = QuadrelGlobals::Templates();
    auto invoice = templates->GetByFullName("Intuit Product Invoice", {});
    ASSERT_NE(invoice, nullptr) << (templates->Errors()->Count() ? templates->Errors()->Item(1)->Description() : "");
    EXPECT_EQ(invoice->AppliesTo(), 13);
    // QuickBooks deletes no form template: refused before anything is sent.
    try {
        templates->Delete(invoice->ListID());
        // Reached only if Delete returns. The try block is used in place of EXPECT_THROW because
        // the number and the source of the error are checked too.
        ADD_FAILURE() << "deleted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), "Template");
    }
    EXPECT_TRUE(templates->ItemExists("Intuit Product Invoice"));

    auto non_wages = QuadrelGlobals::PayrollItemNonWages();
    // Empties the shared list first, so that the count below does not depend on what it held
    // before.
    non_wages->Clear();
    EXPECT_EQ(non_wages->GetAll(0, {}), 1);
    auto withholding = non_wages->Member("Federal Withholding");
    EXPECT_EQ(withholding->NonWageType(), qbNonWageTax);
    EXPECT_EQ(withholding->LiabilityAccount(), "Payroll Liabilities");
    EXPECT_EQ(withholding->ExpenseAccount(), "");

    auto sets = QuadrelGlobals::UnitOfMeasureSets();
    EXPECT_TRUE(QuadrelGlobals::Company()->Preferences()->IsUOMEnabled());
    // No query is made in this test before the count: the list is already filled when the global
    // object hands it out.
    EXPECT_EQ(sets->Count(), 3);  // the two above and the sample's inactive "Count Units"
    // Of the three sets, Length and the sample's own are inactive, which leaves Count.
    EXPECT_EQ(sets->GetActive(0, {}), 1);
    auto count = sets->Member("Count");
    EXPECT_EQ(count->BaseUnitName(), "Each");
    // Pair, Dozen and Gross; the base unit is not counted among them. Fatal, because the third is
    // read next.
    ASSERT_EQ(count->RelatedUnits()->Count(), 3);
    EXPECT_EQ(count->RelatedUnits()->Item(3)->Name, "Gross");
    // The ratio is in base units: one Gross is 144 Each. Items keep the record's order, so Gross
    // is the third.
    EXPECT_DOUBLE_EQ(count->RelatedUnits()->Item(3)->ConversionRatio, 144);
    EXPECT_EQ(sets->Errors()->Count(), 0);
}

}  // namespace
}  // namespace quadrel
