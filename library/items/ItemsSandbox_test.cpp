// The accounts and items against the sandbox host: a copy of the sample
// company is opened as QuickBooks would have it open, every request the
// lists write is checked against the qbXML definitions of its version, and
// the records come back as QuickBooks stores them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/items/Accounts.h"
#include "library/items/Items.h"
#include "library/records/DataExtension.h"
#include "library/records/ExpenseLine.h"
#include "library/session/Company.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// Drives the account and item lists against a scratch copy of the sample company held by the
// sandbox. The constructor starts the thread's module, begins a sandbox session and makes the
// recorder the session's request processor, so what the lists write passes through the recorder to
// the sandbox and the answer returns the same way. The tests change records through the fixture's
// own lists and then load a second list, which knows only what the company stored. Without a
// sample company the constructor leaves early, and SetUp skips the test before the null lists are
// touched.
class ItemsSandboxTest : public ::testing::Test {
protected:
    ItemsSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        // The tests add, rename and delete records, so they work on a copy. gtest builds a new
        // fixture for each test, which gives each one the sample's original content.
        std::filesystem::copy_file(sample, company_file);
        Module();  // the thread's start-up first: it resets the session's switches
        sandbox->OpenConnection("", "Quadrel item tests");
        const std::string ticket = sandbox->BeginSession(company_file.string(), 2);
        // This has to follow Module(), whose reset would otherwise undo the switches set here, and
        // BeginSession, which yields the ticket.
        session.Version(13.0).Connected(ticket).ErrorMode(true);
        // Every request goes to the sandbox through a recorder, which keeps its text.
        recorder->SetResponder([this, ticket](const std::string& request) {
            // The ticket is captured by value because the constructor's local is gone when the
            // first request arrives; the sandbox is reached through the fixture, which outlives
            // the test body.
            return sandbox->ProcessRequest(ticket, request);
        });
        // The processor belongs to the session and not to one list, so the extra reader lists of
        // the tests reach the same sandbox.
        Session().RequestProcessor = recorder;
        company = std::make_shared<Company>();
        Session().CompanyRoot = company;
        accounts = company->Accounts();
        items = company->Items();
    }

    void SetUp() override {
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    // Taken before and after a call, this count shows whether the call sent anything.
    std::size_t Sent() const { return recorder->Requests().size(); }
    // Needs at least one recorded request, since back() on an empty container is undefined.
    const std::string& LastRequest() const { return recorder->Requests().back(); }

    // Members are destroyed in reverse order, so the folder declared first goes last and the
    // company file stays in place until the sandbox object is gone.
    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    ScopedSessionForTesting session;
    std::shared_ptr<qbsandbox::SandboxProcessor> sandbox = std::make_shared<qbsandbox::SandboxProcessor>();
    std::shared_ptr<platform::testing::RecordingProcessor> recorder =
        std::make_shared<platform::testing::RecordingProcessor>();
    std::shared_ptr<Company> company;
    std::shared_ptr<Accounts> accounts;
    std::shared_ptr<Items> items;
};

TEST_F(ItemsSandboxTest, TheCompanyFindsItsAccountsAndLinesCheckTheirTypes) {
    EXPECT_EQ(company->DefaultARAccount(), "Accounts Receivable");
    // The default account is asked for by its type, so it is found even though the master list was
    // never loaded.
    EXPECT_NE(LastRequest().find("<AccountQueryRq><AccountType>AccountsReceivable</AccountType></AccountQueryRq>"),
              std::string::npos);
    EXPECT_EQ(company->DefaultBankAccount(), "Checking");
    EXPECT_EQ(accounts->Count(), 0);  // the master list holds nothing of it

    txnExpenseLine line;
    try {
        // SetAccount has to throw here. If it returns, FAIL records the failure and leaves the
        // test, so a missing error cannot pass unnoticed.
        line.SetAccount("Estimates");
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x8004070Fu);
        EXPECT_EQ(e.Description(), "Non-posting accounts cannot be used");
    }
    // The same line accepts a posting account after the refusal, so a rejected name does not spoil
    // the object.
    line.SetAccount("Rent Expense");
    EXPECT_EQ(line.Account(), "Rent Expense");
}

TEST_F(ItemsSandboxTest, AnAccountUnderAParentIsAddedAndReadBack) {
    // The full load comes first so that the parent Sales is already held when the new account is
    // added under it.
    ASSERT_GT(accounts->GetAll(), 20);
    ASSERT_TRUE(accounts->ItemExists("Sales:Consulting Income"));
    const auto fees = accounts->Add(9, "Speaking Fees", "Sales", {}, "Talks and panels", true, "4150");
    EXPECT_EQ(accounts->Commit(), 0) << accounts->Errors()->Count();
    // Commit updates the very object that Add returned: it becomes clean and gains the ListID that
    // the delete below relies on.
    EXPECT_EQ(fees->ObjectState(), ywObjectStateClean);
    EXPECT_FALSE(fees->ListID().empty());
    EXPECT_EQ(fees->FullName(), "Sales:Speaking Fees");

    // A separate list shares no objects with the first, so what it finds was read from the
    // company.
    Accounts reader;
    ASSERT_GT(reader.GetAll(), 20);
    const auto read = reader.Member("Sales:Speaking Fees");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Number(), "4150");
    EXPECT_EQ(read->AccountType(), 9);
    EXPECT_TRUE(reader.Member("Sales")->Children()->ItemExists("Sales:Speaking Fees"));
    // "Speaking Fees" is no key (the account sits under Sales): its number finds it.
    EXPECT_EQ(reader.Member("4150 \xC2\xB7 Speaking Fees"), read);
    EXPECT_EQ(reader.Item("4150"), read);

    // Delete needs no commit after it: the answer is 0 at once and the member has left the list.
    EXPECT_EQ(accounts->Delete(fees->ListID()), 0);
    EXPECT_FALSE(accounts->ItemExists("Sales:Speaking Fees"));
}

// A parent QuickBooks holds but the master list does not (yet) is no
// failure: the new entry keeps its parent's name, goes unlinked, and its add
// is sent under that parent; a parent QuickBooks lacks fails Validate only.
TEST_F(ItemsSandboxTest, AnAccountOrItemUnderAParentTheListDoesNotHoldIsAddedUnderIt) {
    // NotYet is committed and then cleared from the list, which gives a parent that QuickBooks
    // holds and the list does not.
    accounts->Add(9, "NotYet");
    ASSERT_EQ(accounts->Commit(), 0);
    accounts->Clear();
    const auto child = accounts->Add(9, "Child", "NotYet");
    EXPECT_EQ(child->Parent(), "NotYet");
    // The full name is built from the parent's name alone, NotYet plus a colon plus Child, and one
    // name in front makes the sublevel 1.
    EXPECT_EQ(child->FullName(), "NotYet:Child");
    EXPECT_EQ(child->Sublevel(), 1);
    const auto orphan = accounts->Add(9, "Orphan", "Nowhere");
    EXPECT_EQ(orphan->FullName(), "Nowhere:Orphan");
    EXPECT_FALSE(orphan->Validate());
    EXPECT_EQ(orphan->Errors()->Item(1)->Number(), 0x800403F2u);
    // The orphan was never stored, so it is removed from the list under its full name; left in, it
    // would fail the commit that Child needs.
    accounts->Remove("Nowhere:Orphan");
    EXPECT_EQ(accounts->Commit(), 0) << accounts->Errors()->Count();
    EXPECT_EQ(child->ObjectState(), ywObjectStateClean);
    // LastRequest is still the add only because nothing else is sent after the commit; keep these
    // checks ahead of the reader's load.
    EXPECT_NE(LastRequest().find("<AccountAdd><Name>Child</Name>"), std::string::npos);
    EXPECT_NE(LastRequest().find("<ParentRef>"), std::string::npos);
    Accounts reader;
    ASSERT_GT(reader.GetAll(), 20);
    ASSERT_NE(reader.Member("NotYet:Child"), nullptr);
    // A full load holds both records, so here the link missing from the first list is made.
    EXPECT_TRUE(reader.Member("NotYet")->Children()->ItemExists("NotYet:Child"));

    // The item list has loaded nothing either, so Consulting is known to the new item by name
    // only.
    const auto junior = items->AddServiceWithSalesOrPurchase("Junior", "Consulting", "Junior consulting", 60,
                                                             "Sales:Consulting Income", "Non");
    EXPECT_EQ(junior->FullName(), "Consulting:Junior");
    EXPECT_EQ(items->Commit(), 0) << junior->Errors()->Count();
    EXPECT_EQ(junior->ObjectState(), ywObjectStateClean);
    Items item_reader;
    EXPECT_NE(item_reader.GetByFullName("Consulting:Junior", {}), nullptr);
}

TEST_F(ItemsSandboxTest, EveryKindIsAddedInOneCommitChangedRenamedAndDeleted) {
    // A non-ASCII letter, an ampersand, quotes and angle brackets make the name depend on both the
    // encoding and the XML escaping, on the way out and back.
    const std::string name = "Zo\xC3\xAB & \"Sons\" <Ltd>";
    const auto service =
        items->AddServiceWithSalesAndPurchase(name, {}, {}, "Rent Expense", "Sales", 40, "Bought in", 95, "Sold on");
    const auto part = items->AddInventory("Sprocket", "Sales", "Cost of Goods Sold", "Inventory Asset", {}, 2.5,
                                          "Sprocket, bought", 123456.78, "Sprocket");
    const auto kit = items->AddGroup("Sprocket Kit", "Sprockets and brochure");
    // The kit refers to the Sprocket created in this same commit, which covers a reference from
    // one new item to another.
    kit->GroupLines()->Add(2, "Sprocket");
    kit->GroupLines()->Add(1, "Brochure");
    const auto county = items->AddSalesTax("County Tax", "County", Amount::FromUnits(83750));
    const auto both = items->AddSalesTaxGroup("State and County");
    // State Tax is not added here and must come from the sample company, while County Tax is new
    // in this commit.
    both->GroupLines()->Add(1, "State Tax");
    both->GroupLines()->Add(1, "County Tax");
    const auto van = items->AddFixedAsset("Delivery Van", false, "Furniture and Equipment", {}, {}, 0, {}, {}, {},
                                          18000, OleDate::FromParts(2024, 2, 1), "Used van");

    EXPECT_EQ(items->Commit(), 0);
    // The list type is spelled out because the handles point to different classes, from which no
    // common type can be deduced.
    for (const auto& item : std::initializer_list<std::shared_ptr<ItemBase>>{service, part, kit, county, both, van}) {
        SCOPED_TRACE(item->FullName());
        EXPECT_EQ(item->ObjectState(), ywObjectStateClean);
        EXPECT_FALSE(item->ListID().empty());
        EXPECT_EQ(item->Errors()->Count(), 0);
    }
    EXPECT_EQ(service->Name(), name);
    EXPECT_EQ(kit->GroupLines()->Count(), 2);
    EXPECT_EQ(both->GroupLines()->Count(), 2);
    EXPECT_EQ(county->TaxRate(), Amount::FromUnits(83750));
    EXPECT_EQ(part->SalesPrice(), 123456.78);

    // A second commit has nothing to send.
    const std::size_t sent = Sent();
    EXPECT_EQ(items->Commit(), 0);
    EXPECT_EQ(Sent(), sent);

    // Each loads as its class.
    Items reader;
    ASSERT_GT(reader.GetAll(), 15);
    EXPECT_NE(reader.CastObject<ItemService>(reader.Member(name)), nullptr);
    EXPECT_NE(reader.CastObject<ItemInventory>(reader.Member("Sprocket")), nullptr);
    EXPECT_NE(reader.CastObject<ItemGroup>(reader.Member("Sprocket Kit")), nullptr);
    EXPECT_NE(reader.CastObject<ItemSalesTaxGroup>(reader.Member("State and County")), nullptr);
    EXPECT_NE(reader.CastObject<ItemFixedAsset>(reader.Member("Delivery Van")), nullptr);
    EXPECT_EQ(reader.CastObject<ItemGroup>(reader.Member("Sprocket Kit"))->GroupLines()->Count(), 2);

    // A price, an income account, a rename: sent, and read back.
    service->SalesAndPurchase()->SetSalesPrice(99.5);
    part->SetIncomeAccount("Sales:Consulting Income");
    ASSERT_TRUE(items->Rename(van, "Box Van"));
    EXPECT_EQ(items->Commit(), 0);
    EXPECT_EQ(service->ObjectState(), ywObjectStateClean);
    // Clearing drops the objects loaded before the changes, so the lookups below have to fetch the
    // records again.
    reader.Clear();
    const auto fresh_service = reader.CastObject<ItemService>(reader.GetByFullName(name, {}));
    ASSERT_NE(fresh_service, nullptr);
    EXPECT_EQ(fresh_service->SalesAndPurchase()->SalesPrice(), 99.5);
    EXPECT_EQ(reader.CastObject<ItemInventory>(reader.GetByFullName("Sprocket", {}))->IncomeAccount(),
              "Sales:Consulting Income");
    EXPECT_NE(reader.GetByFullName("Box Van", {}), nullptr);
    EXPECT_EQ(reader.GetByFullName("Delivery Van", {}), nullptr);

    // The ListID survives the rename, and the kind is passed along because a delete request names
    // the type of record.
    EXPECT_EQ(items->Delete(van->ListID(), qbItemFixedAsset), 0);
    EXPECT_FALSE(items->ItemExists("Box Van"));
    reader.Clear();
    EXPECT_EQ(reader.GetByFullName("Box Van", {}), nullptr);
}

TEST_F(ItemsSandboxTest, AnItemsCustomFieldIsReadAndStoredAfterItsCommit) {
    const std::vector<std::string> names = items->CustomFieldNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Shelf"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Region Code"), names.end());

    // The switch is set before the query, so that the Widget arrives with its custom fields; the
    // reader below needs it as well.
    items->SetIncludeDataExtensions(true);
    const auto widget = items->CastObject<ItemInventory>(items->GetByFullName("Widget", {}));
    ASSERT_NE(widget, nullptr);
    // The explicit std::string selects the string alternative of the value, the one std::get asks
    // for at the end.
    widget->CustomFields()->Item("Shelf")->SetValue(std::string("B4"));
    EXPECT_EQ(items->Commit(), 0);
    EXPECT_EQ(widget->ObjectState(), ywObjectStateClean);

    Items reader;
    reader.SetIncludeDataExtensions(true);
    const auto read = reader.CastObject<ItemInventory>(reader.GetByFullName("Widget", {}));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::get<std::string>(read->CustomFields()->Item("Shelf")->Value()), "B4");
}

}  // namespace
}  // namespace quadrel
