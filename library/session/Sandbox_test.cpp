// End to end against the sandbox host: connecting to the sample company and
// reading its company record and preferences, a Canadian host, a host too
// old, the trace of a real session and QuickBooks' settings file.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/framework/SessionState.h"
#include "library/items/Accounts.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/reports/SubscriptionCollections.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// Drives whole connects against the sandbox host and checks what they leave in the connection
// object, the thread's session state and the company root. Some tests use the global object and
// its shared connection, while others build a QBConnection of their own, yet both kinds are
// checked through the same Session(). Tests that name a company file work on a copy in the
// fixture's temporary folder.
std::filesystem::path SandboxData(std::string_view name) {
    return std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / name;
}

class SandboxTest : public testing::SessionTest {
protected:
    void SetUp() override {
        // This override hides the base set-up from the test runner, so it has to be called here.
        // The processors are registered afterwards, still before a test body can connect.
        SessionTest::SetUp();
        qbsandbox::RegisterSandboxProcessors();
    }
    // A copy of a sandbox company, so that the session's write-back never
    // touches the test data.
    std::string CopyOf(std::string_view name) {
        const auto copy = folder / name;
        // With its default options copy_file throws when the target exists, so a test can copy
        // each name just once.
        std::filesystem::copy_file(SandboxData(name), copy);
        return copy.string();
    }
    // As a fixture member it is made anew for each test and outlives the connection objects local
    // to a test body.
    platform::TemporaryFolder folder;
};

TEST_F(SandboxTest, TheSampleCompanyAndItsPreferences) {
    ASSERT_EQ(QuadrelGlobals::QBConnect("quadrel-test", "Quadrel tests", 2), 0);
    const auto connection = QuadrelGlobals::QBConnection();
    EXPECT_EQ(connection->ProductName(), "QuickBooks Pro 2014");
    EXPECT_EQ(connection->qbxmlVersion(), "13.0");
    EXPECT_TRUE(connection->IsUSProduct());
    EXPECT_EQ(connection->Country(), "US");
    // The connect was given no path, so the test asks only that the host named some file.
    EXPECT_FALSE(connection->CompanyPath().empty());
    // The session keeps the version as a number: the text "13.0" above is 13 here.
    EXPECT_EQ(Session().SessionVersion, Amount::FromWhole(13));

    const auto company = QuadrelGlobals::Company();
    // Company() may return null on a connected thread, so the test must stop here before the
    // pointer is used below.
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->Name(), "Hollin & Rowe Ltd.");
    EXPECT_TRUE(company->IsSampleCompany());
    EXPECT_EQ(company->FirstMonthFiscalYear(), "1");
    EXPECT_EQ(company->CompanyType(), "Retail");

    const auto preferences = company->Preferences();
    EXPECT_TRUE(preferences->IsRequiringAccounts());
    EXPECT_TRUE(preferences->IsUsingClassTracking());
    EXPECT_EQ(preferences->AnnualInterestRate(), Amount::FromWhole(18));
    EXPECT_EQ(preferences->GracePeriod(), 10);
    EXPECT_EQ(preferences->CalculateChargesFrom(), 1);  // DueDate

    EXPECT_NO_THROW(company->Refresh());
    // The name is read again to show that the refresh reloaded the record without losing it.
    EXPECT_EQ(company->Name(), "Hollin & Rowe Ltd.");
    EXPECT_EQ(company->DefaultBankAccount(), "Checking");
    // Only the absence of an error is checked for these two times, not their values.
    EXPECT_NO_THROW(company->LastRestoreTime());
    EXPECT_NO_THROW(company->LastCondenseTime());
    EXPECT_THROW(company->SetClearedStatus(1, "NO-SUCH-TXN", ""), Error);

    connection->CloseConnection();
    // RequireConnection tests this same ticket, so once it is empty Company() throws on the next
    // line, although the test still holds the old company.
    EXPECT_TRUE(Session().SessionTicket.empty());
    EXPECT_THROW(QuadrelGlobals::Company(), Error);
}

TEST_F(SandboxTest, TheCompanyRootLoadsTheCustomFieldDefinitions) {
    ASSERT_EQ(QuadrelGlobals::QBConnect("quadrel-test", "Quadrel tests", 2), 0);
    const auto fields = QuadrelGlobals::Company()->CustomFields();
    ASSERT_NE(fields, nullptr);
    EXPECT_GE(fields->Count(), 3);
    // The key differs from the stored name in case, so the lookup must ignore case to find "Region
    // Code".
    EXPECT_EQ(fields->Item("region code")->Name(), "Region Code");
    QuadrelGlobals::QBConnection()->CloseConnection();
}

TEST_F(SandboxTest, ACanadianHostGivesTheNonUSEdition) {
    const std::string path = CopyOf("ca-3.xml");
    // This connection is the test's own and not the global one, yet its connect fills in the
    // thread's Session() that the checks below read.
    QBConnection c;
    ASSERT_EQ(c.Connect("quadrel-test", "Quadrel tests", 0, path), 0);
    EXPECT_EQ(Session().VersionText, "CA3.0");
    // The edition letters stay out of the number: "CA3.0" gives 3. They show up in the flags
    // instead, where non-US does not imply UK.
    EXPECT_EQ(Session().SessionVersion, Amount::FromWhole(3));
    EXPECT_TRUE(Session().IsNonUS);
    EXPECT_FALSE(Session().IsUK);
    EXPECT_FALSE(c.IsUSProduct());
    EXPECT_EQ(c.Country(), "CA");
    EXPECT_EQ(c.CompanyPath(), path);
    ASSERT_NE(c.Company(), nullptr);
    // Each \xC3\xA9 pair is one é in UTF-8, so the name must come back in that encoding. The t
    // that follows is not a hex digit, which is what ends the first pair's escape.
    EXPECT_EQ(c.Company()->Name(), "Petite Soci\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(c.LastOpenCompanyFile(), path);
    c.CloseConnection();
}

// The Australian 6.0 definitions hold no preferences query, and the host
// refuses a message set that asks one: the connect reads what the edition
// answers and keeps the preferences a new company root starts with.
TEST_F(SandboxTest, AnAustralianHostOfQbxml60Connects) {
    const std::string path = CopyOf("au-6.xml");
    QBConnection c;
    ASSERT_EQ(c.Connect("quadrel-test", "Quadrel tests", 0, path), 0);
    EXPECT_EQ(Session().VersionText, "AU6.0");
    EXPECT_TRUE(Session().IsAU);
    EXPECT_EQ(c.Country(), "");  // the edition's host record names none
    ASSERT_NE(c.Company(), nullptr);
    EXPECT_EQ(c.Company()->Name(), "Wattle & Gum Pty Ltd");
    EXPECT_FALSE(c.Company()->Preferences()->IsUsingClassTracking());

    // The query the edition lacks is refused whole, as QuickBooks refuses it.
    xmlBldr builder;
    // The builder is given no connection, so this has to run before c closes the session it
    // opened.
    builder.NewClear();
    builder.InsertRawXML("<PreferencesQueryRq requestID = \"1\"></PreferencesQueryRq>");
    EXPECT_THROW(builder.NewSendRequest(), Error);
    c.CloseConnection();
}

// The connection's subscription collections come through the global object
// without a session: a subscription connect opens none.
TEST_F(SandboxTest, TheGlobalSubscriptionCollectionsNeedNoSession) {
    platform::ScopedEnvironment environment;
    // ConnectForSubscriptions takes no file path, so the company copy is named through the
    // environment, and before that connect runs.
    environment.Set("QBSANDBOX_COMPANY", CopyOf("us-13.xml"));
    const auto connection = QuadrelGlobals::QBConnection();
    const auto menus = QuadrelGlobals::UIExtensionSubscriptions();
    const auto events = QuadrelGlobals::UISubscriptions();
    ASSERT_NE(menus, nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(menus, connection->UIExtensionSubscriptions());
    EXPECT_EQ(events, connection->UISubscriptions());

    connection->ConnectForSubscriptions("quadrel-test", "Quadrel tests");
    connection->RegisterEventGUID("{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}");
    // The connection is open for subscriptions, but there is still no session ticket, so a company
    // getter refuses.
    EXPECT_THROW(QuadrelGlobals::Accounts(), Error);
    // The entry is added through the held pointer and committed through a fresh getter call. That
    // works only because both reach the same collection, as checked above.
    events->Add("Ledger Sync", "Ledger.Callback")->SetCompanyFileOpenEvent(true);
    ASSERT_EQ(QuadrelGlobals::UISubscriptions()->Commit(), 0);
    const auto menu = menus->Add("Ledger Sync", qbMnuCustomers, "Ledger.Callback");
    // The item and its texts have to be in place before the commit below sends the menu.
    const auto sync = menu->MenuItems()->Add();
    sync->SetText("Sync now");
    sync->SetEventTag("SYNC");
    ASSERT_EQ(QuadrelGlobals::UIExtensionSubscriptions()->Commit(), 0);

    // These readers are new objects that never saw the Add calls, so a count of 1 must come from
    // what the commits stored.
    UISubscriptions event_reader;
    EXPECT_EQ(event_reader.GetAll(), 1);
    UIExtensionSubscriptions menu_reader;
    EXPECT_EQ(menu_reader.GetAll(), 1);
}

TEST_F(SandboxTest, AHostOlderThanQuickBooksPro2002IsRefused) {
    const std::string path = CopyOf("v9.xml");
    QBConnection c;
    // A try block is used because EXPECT_THROW would check only the type, and the error number
    // matters here.
    try {
        c.Connect("quadrel-test", "Quadrel tests", 0, path);
        FAIL() << "a version 9 host must be refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403ECu);
    }
    // A ticket left behind by the refused connect would make the thread pass as connected.
    EXPECT_TRUE(Session().SessionTicket.empty());
}

TEST_F(SandboxTest, ARealSessionIsTraced) {
    const auto trace = folder / "trace.log";
    QBConnection c;
    // The path is set before the connect so that the trace catches the host query, which is looked
    // for below as request 1.
    c.SetDebugLogPath(trace.string());
    c.Connect("quadrel-test", "Quadrel tests", 2);
    c.CloseConnection();
    c.SetDebugLogPath("");
    // The file is read only after the close and the clearing of the path, since the closing tag is
    // expected at its end. Reading bytes lets the \r\n line ends be matched exactly.
    const std::string text = platform::ReadFileBytes(trace);
    // This connect names no company file, and the opening tag is expected to show an empty
    // CompanyPath.
    EXPECT_TRUE(text.starts_with("<QuadrelLog CompanyPath=\"\""));
    EXPECT_NE(text.find("<HostQueryRq requestID = \"1\">"), std::string::npos);
    EXPECT_NE(text.find("<RETURNS>\r\n"), std::string::npos);
    EXPECT_NE(text.find("PreferencesQueryRs"), std::string::npos);
    EXPECT_TRUE(text.ends_with("</QuadrelLog>\r\n"));
}

}  // namespace
}  // namespace quadrel
