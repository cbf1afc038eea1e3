// The classification lists against the sandbox host: a copy of the sample
// company is opened as QuickBooks would have it open, and the lists query,
// add, commit and delete through it for real.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/lists/Classes.h"
#include "library/lists/CustomerMessages.h"
#include "library/lists/CustomerTypes.h"
#include "library/lists/JobTypes.h"
#include "library/lists/PaymentMethods.h"
#include "library/lists/ShipMethods.h"
#include "library/lists/VendorTypes.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

class ListsSandboxTest : public ::testing::Test {
protected:
    static constexpr CompanyCollectionRow kRows[] = {
        detail::CollectionRow<Classes>("Classes", CollectionMade::Filed, true, "Class", true,
                                       CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<ShipMethods>("ShipMethods", CollectionMade::Filed, true, "ShipMethod", true,
                                           CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<CustomerMessages>("CustomerMessages", CollectionMade::Filed, true, "CustomerMessage",
                                                true, CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<CustomerTypes>("CustomerTypes", CollectionMade::Filed, true, "CustomerType", true,
                                             CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<JobTypes>("JobTypes", CollectionMade::Filed, true, "JobType", true,
                                        CollectionGuard::AnyEdition, CollectionRole::Plain),
        detail::CollectionRow<VendorTypes>("VendorTypes", CollectionMade::Filed, true, "VendorType", true,
                                           CollectionGuard::AnyEdition, CollectionRole::Plain),
    };

    ListsSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        std::filesystem::copy_file(sample, company_file);
        Module();  // the thread's start-up first: it resets the session's switches
        processor->OpenConnection("", "Quadrel list tests");
        session.Version(13.0).Connected(processor->BeginSession(company_file.string(), 2)).ErrorMode(true);
        Session().RequestProcessor = processor;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
        classes = std::static_pointer_cast<Classes>(Session().CompanyRoot->CollectionNamed("Classes"));
        ship_methods = std::static_pointer_cast<ShipMethods>(Session().CompanyRoot->CollectionNamed("ShipMethods"));
    }

    void SetUp() override {
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    ScopedSessionForTesting session;
    std::shared_ptr<qbsandbox::SandboxProcessor> processor = std::make_shared<qbsandbox::SandboxProcessor>();
    std::shared_ptr<Classes> classes;
    std::shared_ptr<ShipMethods> ship_methods;
};

TEST_F(ListsSandboxTest, AClassUnderAParentIsAddedQueriedBackAndDeleted) {
    ASSERT_GT(classes->GetAll(), 0);
    ASSERT_EQ(classes->Errors()->Count(), 0);
    ASSERT_TRUE(classes->ItemExists("Region:North"));
    EXPECT_GE(classes->Member("Region")->Children()->Count(), 2);

    auto east = classes->Add("East", true, "Region:North");
    EXPECT_EQ(classes->Commit(), 0);
    EXPECT_EQ(east->ObjectState(), ywObjectStateClean);
    ASSERT_FALSE(east->ListID().empty());
    EXPECT_EQ(east->FullName(), "Region:North:East");
    EXPECT_EQ(east->Sublevel(), 2);

    // Queried back by a fresh collection, as another caller would.
    Classes reader;
    auto found = reader.GetByFullName("Region:North:East", {});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ListID(), east->ListID());
    EXPECT_EQ(found->Parent(), "Region:North");

    EXPECT_EQ(classes->Delete(east->ListID()), 0);
    EXPECT_FALSE(classes->ItemExists("Region:North:East"));
    EXPECT_EQ(reader.GetAll(), classes->Count());
    EXPECT_FALSE(reader.ItemExists("Region:North:East"));
    EXPECT_THROW(classes->Delete(east->ListID()), Error);
}

// A parent QuickBooks holds but the master list does not: the new entry
// keeps its parent's name, goes unlinked, and is added under that parent.
TEST_F(ListsSandboxTest, AnEntryUnderAParentTheListDoesNotHoldIsAddedUnderIt) {
    const auto add_under = [](auto& list, std::string_view parent) {
        SCOPED_TRACE(parent);
        ASSERT_EQ(list.Count(), 0);
        const auto entry = list.Add("Newcomer", true, std::string(parent));
        EXPECT_EQ(entry->FullName(), std::string(parent) + ":Newcomer");
        ASSERT_EQ(list.Commit(), 0) << entry->Errors()->Count();
        EXPECT_EQ(entry->ObjectState(), ywObjectStateClean);
        EXPECT_FALSE(entry->ListID().empty());
        EXPECT_EQ(entry->Sublevel(), 2);
    };
    auto& root = *Session().CompanyRoot;
    add_under(*classes, "Region:North");
    add_under(*std::static_pointer_cast<CustomerTypes>(root.CollectionNamed("CustomerTypes")), "Wholesale:Export");
    add_under(*std::static_pointer_cast<VendorTypes>(root.CollectionNamed("VendorTypes")), "Suppliers:Local");
    auto& job_types = *std::static_pointer_cast<JobTypes>(root.CollectionNamed("JobTypes"));
    job_types.Add("Outdoor", true, "Installation");
    ASSERT_EQ(job_types.Commit(), 0);
    job_types.Clear();
    add_under(job_types, "Installation:Outdoor");
}

TEST_F(ListsSandboxTest, ANameInUseComesBackAsTheMembersError) {
    ASSERT_GT(ship_methods->GetAll(), 0);
    const std::string taken = ship_methods->Member(1)->Name();
    ship_methods->Clear();
    auto fresh = ship_methods->Add("Pigeon Post");
    auto twin = ship_methods->Add(taken);
    try {
        ship_methods->Commit();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FFu);
        EXPECT_EQ(e.Source(), "ShipMethod");
    }
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(twin->ObjectState(), ywObjectStateNew);
    ASSERT_EQ(twin->Errors()->Count(), 1);
    EXPECT_EQ(twin->Errors()->Item(1)->Number(), 0x800403F9u);
    EXPECT_EQ(ship_methods->Errors()->Item(1)->Field(), taken);
}

TEST_F(ListsSandboxTest, FilterQueriesSelectWhatTheySay) {
    EXPECT_GT(classes->GetByNameMatch("North", 2), 0);
    for (auto c : *classes) EXPECT_NE(c->FullName().find("North"), std::string::npos) << c->FullName();
    const long all = classes->GetAll();
    EXPECT_LT(classes->GetActive(), all);  // the sample holds an inactive class
}

TEST_F(ListsSandboxTest, AStoredCustomerMessageKeepsQuickBooksNameAndRefusesANewOne) {
    const auto messages =
        std::static_pointer_cast<CustomerMessages>(Session().CompanyRoot->CollectionNamed("CustomerMessages"));
    const auto thanks = messages->GetByFullName("thank YOU for your business.", {});
    ASSERT_NE(thanks, nullptr);
    EXPECT_EQ(thanks->Name(), "Thank you for your business.");
    EXPECT_EQ(messages->MemberStore().KeyAt(1), "Thank you for your business.");

    // qbXML has no modify of a customer message: the rename is refused
    // before anything would be lost, and nothing goes to QuickBooks.
    try {
        thanks->SetName("Thanks again");
        FAIL() << "a stored message took a new name";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
    }
    EXPECT_EQ(thanks->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(messages->Commit(), 0);
    CustomerMessages reader;
    ASSERT_NE(reader.GetByFullName("Thank you for your business.", {}), nullptr);
    EXPECT_EQ(reader.GetByFullName("Thanks again", {}), nullptr);
}

// Through the global object, as a program reaches them: connected to the
// sandbox, each list is the company root's master collection.
TEST(ListsThroughTheGlobalObjectTest, TheCompanyRootServesEveryList) {
    const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
    if (sample.empty()) GTEST_SKIP() << "the sample company is not installed";
    platform::TemporaryFolder folder;
    std::filesystem::copy_file(sample, folder / "company.xml");
    platform::ScopedEnvironment environment;
    environment.Set("HOME", folder.Path().string());
    environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
    environment.Set("QBSANDBOX_COMPANY", (folder / "company.xml").string());
    ScopedSessionForTesting session;
    Module();
    qbsandbox::RegisterSandboxProcessors();

    auto connection = QuadrelGlobals::QBConnection();
    ASSERT_EQ(connection->Connect("", "Quadrel list tests", 2), 0);
    auto messages = QuadrelGlobals::CustomerMessages();
    EXPECT_TRUE(messages->IsMasterCollection());
    EXPECT_EQ(QuadrelGlobals::Company()->Lists()->Item("CustomerMessage"), messages);
    EXPECT_GT(messages->GetAll(), 0);
    EXPECT_EQ(messages->Errors()->Count(), 0);

    EXPECT_GT(QuadrelGlobals::ShipMethods()->GetActive(), 0);
    EXPECT_GT(QuadrelGlobals::PaymentMethods()->GetAll(), 0);
    EXPECT_GT(QuadrelGlobals::CustomerTypes()->GetAll(), 0);
    EXPECT_GE(QuadrelGlobals::JobTypes()->GetAll(), 0);
    EXPECT_GE(QuadrelGlobals::VendorTypes()->GetAll(), 0);
    const long classes = QuadrelGlobals::Classes()->GetAll();
    EXPECT_GT(classes, 0);
    EXPECT_EQ(QuadrelGlobals::Company()->Classes()->Count(), classes);
    EXPECT_TRUE(QuadrelGlobals::Company()->ValidateAll());
    connection->CloseConnection();
}

}  // namespace
}  // namespace quadrel
