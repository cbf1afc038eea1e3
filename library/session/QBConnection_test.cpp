// The connection: call order, negotiation, refusals, authorisation
// preferences, ending sessions, processor choice, trace switch and the
// display of QuickBooks forms.
#include "library/session/QBConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/framework/SessionState.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace quadrel {
namespace {

using platform::testing::RecordingProcessor;
using testing::FakeHost;
using testing::ScriptedHost;

// Each test sets up a scripted host, opens it through connection objects and then checks two
// records: the calls the processor received, in order, and the state in Session(). That state
// belongs to the thread and not to a connection object, so what one object opens, replaces or
// closes shows up for the others too.
class ConnectionTest : public testing::SessionTest {
protected:
    // The program id has to be set before the first connect, because connecting creates the
    // processor by that name. Tests declare the ScriptedHost before the connection, so the
    // connection is destroyed first and its closing calls still find the host's processor.
    std::unique_ptr<QBConnection> Connection() {
        auto c = std::make_unique<QBConnection>();
        c->SetRequestProcessorProgId(ScriptedHost::kProgId);
        return c;
    }
    // Keeps the order and any repeats of the operations and drops the names that are not wanted. A
    // test can so check the relative order of a few calls while others run between them: of A, X,
    // B with A and B wanted, A, B is left.
    static std::vector<std::string> Only(const std::vector<std::string>& operations,
                                         std::initializer_list<std::string_view> wanted) {
        std::vector<std::string> kept;
        for (const std::string& op : operations) {
            if (std::find(wanted.begin(), wanted.end(), op) != wanted.end()) kept.push_back(op);
        }
        return kept;
    }
};

TEST_F(ConnectionTest, ConnectWithoutAPathRunsTheStepsInOrder) {
    FakeHost host;
    // The last entry, 7.0, is the one that counts. At this version the connect sends all four
    // queries, while a host that ends at 1.0 gets only the first two.
    host.supported_versions = {"1.0", "6.0", "7.0"};
    ScriptedHost scripted(host);
    auto c = Connection();
    // Records how many calls had been made at the moment the event was raised. It must equal the
    // final total of 8, which proves that the event comes after the last query, when the company
    // and its preferences are already loaded.
    std::size_t calls_when_opened = 0;
    c->ConnectionOpened.Connect([&] { calls_when_opened = scripted.processor().Calls().size(); });

    EXPECT_EQ(c->Connect("app-id", "Tessaly", 2), 0);

    const std::vector<std::string> operations = {"OpenConnection", "BeginSession", "GetCurrentCompanyFileName",
                                                 "QBXMLVersionsForSession", "ProcessRequest", "ProcessRequest",
                                                 "ProcessRequest", "ProcessRequest"};
    EXPECT_EQ(scripted.processor().Operations(), operations);
    const std::vector<std::string> requests = {"HostQueryRq", "CompanyQueryRq", "PreferencesQueryRq",
                                               "UnitOfMeasureSetQueryRq"};
    EXPECT_EQ(scripted.RequestNames(), requests);
    // Call 1 is BeginSession, with the path first and the open mode as text second. The path stays
    // empty here, so the company path checked below has to come from the processor's current file
    // name.
    EXPECT_EQ(scripted.processor().Calls()[1].args, (std::vector<std::string>{"", "2"}));
    EXPECT_EQ(calls_when_opened, operations.size());
    EXPECT_EQ(c->CompanyPath(), "/companies/hollin.qbw");
    EXPECT_EQ(c->ProductName(), "QuickBooks Pro 2014");
    EXPECT_EQ(c->QBMajorVersion(), 24);
    EXPECT_EQ(Session().SessionTicket, "{recorded-ticket}");
    ASSERT_NE(c->Company(), nullptr);
    EXPECT_EQ(c->Company()->Name(), "Hollin & Rowe");
}

TEST_F(ConnectionTest, HostVersionsBeyondSixteenBitsOverflow) {
    FakeHost host;
    // 99999 is above 32767, the highest 16-bit value. The connect still succeeds, because the
    // host's text is stored as it is and converted only when QBMinorVersion is called.
    host.minor_version = "99999";
    ScriptedHost scripted(host);
    auto c = Connection();
    ASSERT_EQ(c->Connect("id", "app", 0), 0);
    EXPECT_EQ(c->QBMajorVersion(), 24);
    try {
        c->QBMinorVersion();
        ADD_FAILURE() << "no overflow";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Overflow("").Number());
    }
    // The value is rounded before its range is checked: -32768.4 lies just below the 16-bit range
    // but rounds to -32768, its lowest number, and is accepted. The second connect is needed
    // because the object keeps the host values of its last one.
    scripted.host().minor_version = "-32768.4";
    ASSERT_EQ(c->Connect("id", "app", 0), 0);
    EXPECT_EQ(c->QBMinorVersion(), -32768);
}

TEST_F(ConnectionTest, AtVersion10NoPreferencesAreAskedFor) {
    FakeHost host;
    host.supported_versions = {"1.0"};
    ScriptedHost scripted(host);
    // The temporary connection ends with this statement, so its session is already closed when the
    // names are compared. Closing adds no request to the list.
    Connection()->Connect("id", "app", 0);
    EXPECT_EQ(scripted.RequestNames(), (std::vector<std::string>{"HostQueryRq", "CompanyQueryRq"}));
}

// QuickBooks' Australian edition has no preferences query at qbXML 6.x:
// the host is known by its version's prefix or by its country.
TEST_F(ConnectionTest, AnAustralianHostOfQbxml6IsAskedForNoPreferences) {
    struct Case {
        std::vector<std::string> supported;
        const char* country;
        bool asks_preferences;
    };
    // The first three rows identify the Australian host by prefix AU, by country alone and by
    // prefix OZ. The rows for 7.0 and 3.0 show that the exception covers only 6.x, and the UK and
    // US rows that version 6.0 alone does not trigger it.
    const Case cases[] = {
        {{"AU6.0"}, "AU", false}, {{"6.0"}, "AU", false},  {{"OZ6.0"}, "AU", false},
        {{"AU7.0"}, "AU", true},  {{"AU3.0"}, "AU", true}, {{"UK6.0"}, "UK", true},
        {{"6.0"}, "US", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supported.back() + " " + c.country);
        // The session state belongs to the thread and would carry over from one case to the next.
        // By now the previous case's connection and host are destroyed, so nothing still uses the
        // state being reset.
        testing::ResetSession();
        FakeHost host;
        host.supported_versions = c.supported;
        host.country = c.country;
        ScriptedHost scripted(host);
        const auto connection = Connection();
        ASSERT_EQ(connection->Connect("id", "app", 0), 0);
        const auto names = scripted.RequestNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "PreferencesQueryRq"), c.asks_preferences ? 1 : 0);
        // Leaving out the preferences query must not stop the company root from being loaded.
        EXPECT_NE(connection->Company(), nullptr);
    }
}

// What one list of supported versions must lead to: the text kept whole with its prefix, the
// number without it, and the edition flags. In the cases below uk and au come only together with
// non_us, while the CA prefix sets non_us alone.
struct NegotiationCase {
    std::vector<std::string> supported;
    const char* version_text;
    double session_version;
    bool non_us, uk, au;
};

TEST_F(ConnectionTest, TheHostsLastVersionDecidesVersionAndEdition) {
    // The first row has three versions and the last, 3.0, wins. A known prefix is cut off before
    // the number is read, so "CA3.0" gives 3.0. Prefixes are case-sensitive: "ca3.0" is not
    // recognised, counts as a US edition and gives 0, since the text does not start with a number.
    const NegotiationCase cases[] = {
        {{"1.0", "2.0", "3.0"}, "3.0", 3.0, false, false, false},
        {{"CA3.0"}, "CA3.0", 3.0, true, false, false},
        {{"UK2.0"}, "UK2.0", 2.0, true, true, false},
        {{"OZ2.0"}, "OZ2.0", 2.0, true, false, true},
        {{"AU2.0"}, "AU2.0", 2.0, true, false, true},
        {{"ca3.0"}, "ca3.0", 0.0, false, false, false},
        {{"8.0"}, "8.0", 8.0, false, false, false},
    };
    for (const auto& c : cases) {
        testing::ResetSession();
        FakeHost host;
        host.supported_versions = c.supported;
        ScriptedHost scripted(host);
        auto connection = Connection();
        connection->Connect("id", "app", 0);
        const SessionState& s = Session();
        EXPECT_EQ(s.VersionText, c.version_text);
        EXPECT_EQ(s.SessionVersion, Amount::FromDouble(c.session_version)) << c.version_text;
        EXPECT_EQ(s.IsNonUS, c.non_us) << c.version_text;
        EXPECT_EQ(s.IsUK, c.uk) << c.version_text;
        EXPECT_EQ(s.IsAU, c.au) << c.version_text;
        EXPECT_EQ(connection->IsUSProduct(), !c.non_us);
        EXPECT_EQ(connection->qbxmlVersion(), c.version_text);
        // The host query goes out under the session's list, later requests
        // under the negotiated text.
        const auto& requests = scripted.processor().Requests();
        EXPECT_NE(requests[0].find("QBD 13.0//EN"), std::string::npos);
        if (std::string_view(c.version_text) != "1.0") {
            // The prefix goes into the envelope unchanged, for example "QBD UK2.0//EN". Even
            // "ca3.0", whose numeric version is 0, is declared exactly as the host gave it.
            EXPECT_NE(requests[1].find(std::string("QBD ") + c.version_text + "//EN"), std::string::npos);
        }
    }
}

TEST_F(ConnectionTest, AHostBeforeVersion10IsRefusedAfterClosingTheConnection) {
    FakeHost host;
    host.major_version = "9";
    ScriptedHost scripted(host);
    try {
        Connection()->Connect("id", "app", 0);
        FAIL() << "a version 9 host must be refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403ECu);
        EXPECT_EQ(e.Source(), "Quadrel");
        EXPECT_EQ(e.Description(), "Quadrel must have QuickBooks Pro 2002 or higher installed");
    }
    // The host's version is known only from the host query, which needs an open session, so the
    // refusal comes late and has to undo what was opened: the connection is closed, the ticket
    // cleared and the processor released.
    EXPECT_EQ(scripted.processor().Operations().back(), "CloseConnection");
    EXPECT_TRUE(Session().SessionTicket.empty());
    EXPECT_EQ(Session().RequestProcessor, nullptr);

    // 10 is the lowest major version accepted, next to the refused 9. The connect also shows that
    // a refusal leaves the thread able to connect again.
    scripted.host().major_version = "10";
    auto c = Connection();
    EXPECT_EQ(c->Connect("id", "app", 0), 0);
    EXPECT_FALSE(Session().SessionTicket.empty());
}

TEST_F(ConnectionTest, Connect2HandsOverTheAuthorisationPreferencesBeforeTheSession) {
    ScriptedHost scripted;
    // The processor is told to report the preferences as obeyed. A false result after the first
    // connect therefore means that the answer was not read, not that it was negative.
    scripted.processor().SetPreferencesObeyed(true);
    auto c = Connection();
    auto preferences = c->AuthPreferences();
    EXPECT_EQ(preferences->GetPersonalDataPref(), 0);
    EXPECT_EQ(preferences->GetUnattendedModePref(), 0);
    EXPECT_FALSE(preferences->GetIsReadOnly());
    EXPECT_EQ(preferences->GetAuthFlags(), 0);
    EXPECT_FALSE(preferences->WasAuthPreferencesObeyed());
    // The flags are combined by adding them; the sum of these two is the 3 checked at the end of
    // the test.
    preferences->PutAuthFlags(SupportQBSimpleStart + SupportQBPro);
    preferences->PutPersonalDataPref(pdpOptional);

    c->Connect2("id", "app", 0, "", 1);
    // The preferences have to arrive after the connection is opened and before the session begins.
    // All four are handed over, including the read-only and unattended settings that this test
    // leaves at their defaults.
    const std::vector<std::string> expected = {
        "OpenConnection2",  "AuthPreferences.PutAuthFlags",          "AuthPreferences.PutPersonalDataPref",
        "AuthPreferences.PutIsReadOnly", "AuthPreferences.PutUnattendedModePref", "BeginSession"};
    const auto operations = scripted.processor().Operations();
    EXPECT_EQ(Only(operations, {"OpenConnection2", "AuthPreferences.PutAuthFlags",
                                "AuthPreferences.PutPersonalDataPref", "AuthPreferences.PutIsReadOnly",
                                "AuthPreferences.PutUnattendedModePref", "BeginSession"}),
              expected);
    // The third argument of OpenConnection2 is the connection preference, passed as text.
    EXPECT_EQ(scripted.processor().Calls()[0].args[2], "1");
    // On the company file open in QuickBooks nothing is read back.
    EXPECT_FALSE(preferences->WasAuthPreferencesObeyed());

    // With a named company file the processor's answer is read back, so the flag turns true. The
    // preferences object is the same one as before and keeps its settings across both connects.
    c->Connect2("id", "app", 0, "/companies/other.qbw", 1);
    EXPECT_TRUE(preferences->WasAuthPreferencesObeyed());
    EXPECT_EQ(c->CompanyPath(), "/companies/other.qbw");
    EXPECT_EQ(preferences->GetAuthFlags(), 3);
    EXPECT_EQ(c->AuthPreferences(), preferences);
}

TEST_F(ConnectionTest, ACompanyQueryThatFailsFailsTheConnect) {
    FakeHost host;
    // The company query is answered with an error status and not by a failing call. The connect
    // must turn that status into an Error with the same number, 3250, and with the host's message
    // in its description.
    host.company_status = 3250;
    ScriptedHost scripted(host);
    auto c = Connection();
    try {
        c->Connect("id", "app", 0);
        FAIL() << "a session without a company root must not be left open";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3250u);
        EXPECT_NE(e.Description().find("The company is locked"), std::string::npos);
    }
    // By the time the company query fails a session is open, so the connect has to close it again.
    // Neither a ticket nor a company root nor a path may remain, or callers would take the thread
    // for connected.
    EXPECT_TRUE(Session().SessionTicket.empty());
    EXPECT_EQ(c->Company(), nullptr);
    EXPECT_TRUE(c->CompanyPath().empty());
}

TEST_F(ConnectionTest, ANewConnectEndsThePreviousSessionsFirst) {
    ScriptedHost scripted;
    auto legacy = std::make_shared<RecordingProcessor>();
    auto c = Connection();
    c->Connect("id", "app", 0);
    // The second processor and its ticket are set by hand, so that the next connect finds two open
    // sessions to end.
    Session().LegacyRequestProcessor = legacy;
    Session().LegacyTicket = "{legacy}";
    // After this, entry 0 of the operations is the first call made by the second connect.
    scripted.processor().ClearCalls();

    c->Connect("id", "app", 0);
    const auto operations = scripted.processor().Operations();
    // Stops the test before the indexed checks below could read past the end of a shorter list.
    ASSERT_GE(operations.size(), 3u);
    // A session is ended before its connection is closed, and both happen before the new
    // connection is opened.
    EXPECT_EQ(operations[0], "EndSession");
    EXPECT_EQ(operations[1], "CloseConnection");
    EXPECT_EQ(operations[2], "OpenConnection");
    EXPECT_EQ(legacy->Operations(), (std::vector<std::string>{"EndSession", "CloseConnection"}));
    EXPECT_EQ(Session().LegacyRequestProcessor, nullptr);
    EXPECT_TRUE(Session().LegacyTicket.empty());
}

TEST_F(ConnectionTest, SecondConnectMakesANewCompanyRoot) {
    ScriptedHost scripted;
    auto first = Connection();
    auto second = Connection();
    first->Connect("id", "app", 0);
    // Holding the first root keeps it alive, so the new root cannot be given the same address and
    // the comparison below is reliable.
    const auto root = first->Company();
    scripted.processor().SetCompanyFileName("/companies/second.qbw");
    second->Connect("id", "app", 0);
    EXPECT_NE(second->Company(), root);
    EXPECT_EQ(first->CompanyPath(), "/companies/hollin.qbw");  // each keeps its own
    EXPECT_EQ(second->CompanyPath(), "/companies/second.qbw");
}

TEST_F(ConnectionTest, CloseConnectionEndsTheSessionAndKeepsTheCompanyRoot) {
    ScriptedHost scripted;
    auto c = Connection();
    int closed = 0;
    c->ConnectionClosed.Connect([&] { ++closed; });
    c->Connect("id", "app", 0);
    scripted.processor().ClearCalls();
    c->CloseConnection();
    EXPECT_EQ(scripted.processor().Operations(), (std::vector<std::string>{"EndSession", "CloseConnection"}));
    EXPECT_TRUE(c->CompanyPath().empty());
    EXPECT_NE(c->Company(), nullptr);
    // Closing twice is allowed. The second call reaches the processor with nothing, so the count
    // of operations stays at 2, but ConnectionClosed is still raised, which brings its count to 2.
    c->CloseConnection();
    EXPECT_EQ(scripted.processor().Operations().size(), 2u);
    EXPECT_EQ(closed, 2);
}

TEST_F(ConnectionTest, CloseConnectionDBClosesOnlyWhatConnectForDBOpened) {
    ScriptedHost scripted;
    auto c = Connection();
    c->Connect("id", "app", 0);
    // This session was opened by Connect, so the call leaves it alone and the ticket stays. The
    // same call after ConnectForDB below does close the session.
    c->CloseConnectionDB();
    EXPECT_FALSE(Session().SessionTicket.empty());
    EXPECT_EQ(c->ConnectForDB("id", "app", 0), 0);
    c->CloseConnectionDB();
    EXPECT_TRUE(Session().SessionTicket.empty());
}

TEST_F(ConnectionTest, AfterASubscriptionConnectNoSessionIsEnded) {
    ScriptedHost scripted;
    scripted.processor().SetVersion(13, 0);
    auto c = Connection();
    c->ConnectForSubscriptions("id", "app");
    // There is no session whose supported versions could be asked for. The text "13.0" matches the
    // major and minor version set on the processor above.
    EXPECT_EQ(c->qbxmlVersion(), "13.0");
    EXPECT_EQ(Session().VersionText, "13.0");
    c->Connect("id", "app", 0);
    scripted.processor().ClearCalls();
    // The subscription mode outlasts the later Connect: closing sends only CloseConnection,
    // without the EndSession that an ordinary session gets.
    c->CloseConnection();
    EXPECT_EQ(scripted.processor().Operations(), (std::vector<std::string>{"CloseConnection"}));
}

TEST_F(ConnectionTest, FailuresOfTheProcessorAreRaisedWithTheLibraryAsSource) {
    ScriptedHost scripted;
    // The error keeps its number and description on the way to the caller, but its source
    // "QBXMLRP2" is replaced by "Quadrel".
    scripted.processor().FailOn("BeginSession", Error(0x80040416, "QBXMLRP2", "QuickBooks is not running"));
    try {
        Connection()->Connect("id", "app", 0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040416u);
        EXPECT_EQ(e.Source(), "Quadrel");
        EXPECT_EQ(e.Description(), "QuickBooks is not running");
    }
    // The connection was already open when BeginSession failed, so it has to be closed although no
    // session ever existed.
    EXPECT_EQ(scripted.processor().Operations().back(), "CloseConnection");

    auto c = std::make_unique<QBConnection>();
    // No processor is registered under this name, so creating it fails before any call is made.
    // This error has its own number, and its source is spelled "quadrel" in lower case, which
    // matters to callers that compare it.
    c->SetRequestProcessorProgId("Nobody.RequestProcessor");
    try {
        c->Connect("id", "app", 0);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040000u);
        EXPECT_EQ(e.Source(), "quadrel");
        EXPECT_EQ(e.Description(), "QuickBooks is not installed.");
    }
}

TEST_F(ConnectionTest, TheLastConnectionObjectEndsTheSession) {
    // The host is declared outside the inner block, so it outlives the connection and can still be
    // asked what the destructor called.
    ScriptedHost scripted;
    {
        auto c = Connection();
        c->Connect("id", "app", 0);
        scripted.processor().ClearCalls();
    }
    EXPECT_EQ(scripted.processor().Operations(), (std::vector<std::string>{"EndSession", "CloseConnection"}));
    EXPECT_EQ(Session().CompanyRoot, nullptr);
    EXPECT_EQ(Session().InstanceCount, 0);
}

TEST_F(ConnectionTest, TheRemoteProcessorGetsTheConfiguredIdentifier) {
    auto remote = std::make_shared<RecordingProcessor>();
    // The factory returns this same processor each time, so the test can read the calls that the
    // connection made on it.
    platform::RegisterRequestProcessor(platform::kRemoteRequestProcessorProgId, [remote] { return remote; });
    platform::SetRemoteProcessorIdentifier("{11111111-2222-3333-4444-555555555555}");
    QBConnection c;
    c.SetRequestProcessorProgId(std::string(platform::kRemoteRequestProcessorProgId));
    // The connect fails only at the host query. OpenConnection has been recorded by then, and its
    // arguments can be checked although the connect throws.
    EXPECT_THROW(c.Connect("id", "app", 0), Error);  // the recording host sends no host record
    EXPECT_EQ(remote->Calls()[0].args,
              (std::vector<std::string>{"id", "app", "{11111111-2222-3333-4444-555555555555}"}));
    // The identifier and the registration are not tied to an object of this test, so they are
    // withdrawn by hand.
    platform::SetRemoteProcessorIdentifier({});
    platform::UnregisterRequestProcessor(platform::kRemoteRequestProcessorProgId);
}

// The processor choice, with the two standard processors registered as
// recording ones.
class ProcessorChoiceTest : public ConnectionTest {
protected:
    // The factories capture this fixture, so they must be gone before it is destroyed. Both names
    // are withdrawn even when a test registered only the first.
    void TearDown() override {
        platform::UnregisterRequestProcessor(platform::kRequestProcessor1ProgId);
        platform::UnregisterRequestProcessor(platform::kRequestProcessor2ProgId);
        ConnectionTest::TearDown();
    }
    // Each factory makes a new processor and notes it in the list, so a test sees how many
    // instances were created and in which order. The first reports version 3.0, the case in which
    // the second processor is looked for.
    void Register(bool with_version2) {
        platform::RegisterRequestProcessor(platform::kRequestProcessor1ProgId, [this] {
            auto p = std::make_shared<RecordingProcessor>();
            p->SetVersion(3, 0);
            made.push_back("v1");
            return p;
        });
        if (with_version2) {
            platform::RegisterRequestProcessor(platform::kRequestProcessor2ProgId, [this] {
                made.push_back("v2");
                return std::make_shared<RecordingProcessor>();
            });
        }
    }
    std::vector<std::string> made;
};

TEST_F(ProcessorChoiceTest, AVersion3ProcessorLeadsToTheVersion2Processor) {
    Register(true);
    QBConnection c;
    // The recording processors send no host record, so the connect throws in all three choice
    // tests. The choice has been made by then, and the list is what counts.
    EXPECT_THROW(c.Connect("id", "app", 0), Error);
    EXPECT_EQ(made, (std::vector<std::string>{"v1", "v2"}));
}

TEST_F(ProcessorChoiceTest, WithoutTheVersion2ProcessorAFreshVersion1IsUsed) {
    Register(false);
    QBConnection c;
    EXPECT_THROW(c.Connect("id", "app", 0), Error);
    // The first instance is made to learn its version. When the second processor cannot be
    // created, that instance is not reused and another one is made, hence two entries.
    EXPECT_EQ(made, (std::vector<std::string>{"v1", "v1"}));
}

TEST_F(ProcessorChoiceTest, UseRequestProcessor1KeepsTheFirstInstance) {
    Register(true);
    QBConnection c;
    c.SetUseRequestProcessor1(true);
    EXPECT_THROW(c.Connect("id", "app", 0), Error);
    // With the switch on, the reported version 3.0 leads nowhere else: one instance is created and
    // used.
    EXPECT_EQ(made, (std::vector<std::string>{"v1"}));
}

TEST_F(ConnectionTest, VersionOverrideChangesOnlyTheEnvelope) {
    FakeHost host;
    host.supported_versions = {"8.0"};
    ScriptedHost scripted(host);
    auto c = Connection();
    c->Connect("id", "app", 0);
    c->qbxmlVersionOverride("5.0");
    // A request built after the override carries 5.0 in its envelope. Both version accessors still
    // give 8.0, so decisions based on the host's version are not affected.
    xmlBldr b;
    b.QueryFullTableExecute("HostQueryRq");
    EXPECT_NE(scripted.processor().Requests().back().find("QBD 5.0//EN"), std::string::npos);
    EXPECT_EQ(c->qbxmlVersion(), "8.0");
    EXPECT_EQ(c->qbXMLVersionNumber(), 8.0);
}

TEST_F(ConnectionTest, BeforeAnyConnect) {
    QBConnection c;
    EXPECT_TRUE(c.IsUSProduct());
    EXPECT_EQ(c.Country(), "");
    EXPECT_EQ(c.Company(), nullptr);
    // The field names are still empty before a connect, but the account types can already be
    // looked up by code. A client may rely on the second without a session, not on the first.
    EXPECT_EQ(c.FieldNames()->Count(), 0);
    EXPECT_EQ(c.AccountTypes()->ItemByCode(2)->Description(), "Accounts Receivable");
    EXPECT_TRUE(c.ErrorMode());
    EXPECT_EQ(c.version(), c.QuadrelVersion());
}

TEST_F(ConnectionTest, TheTraceSwitch) {
    platform::TemporaryFolder folder;
    const auto first = folder / "first.log";
    const auto second = folder / "second.log";
    ScriptedHost scripted;
    auto c = Connection();
    c->SetDebugLogPath("");  // nothing running: nothing happens
    EXPECT_TRUE(Session().TracePath.empty());
    c->SetDebugLogPath(first.string());
    EXPECT_EQ(c->DebugLogPath(), first.string());
    // The header is written as soon as the path is set. Both attributes are empty because no
    // company file is open yet.
    EXPECT_TRUE(platform::ReadFileBytes(first).starts_with("<QuadrelLog CompanyPath=\"\" qbXMLVersion=\"\""));
    c->Connect("id", "app", 0);
    // Switching files first finishes the old one with its closing tag, so the first file is
    // complete before the second gets its first entry.
    c->SetDebugLogPath(second.string());
    const std::string first_text = platform::ReadFileBytes(first);
    EXPECT_NE(first_text.find("<OUTGOING>"), std::string::npos);
    EXPECT_TRUE(first_text.ends_with("</QuadrelLog>\r\n"));
    xmlBldr b;
    b.QueryFullTableExecute("HostQueryRq");
    EXPECT_TRUE(platform::ReadFileBytes(second).starts_with("<OUTGOING>"));  // no header in the second file
    c->SetDebugLogPath("");
    EXPECT_TRUE(Session().TracePath.empty());
    // The folder does not exist, so the file cannot be created. The setter does not throw; it
    // leaves the trace off and the path empty.
    c->SetDebugLogPath((folder / "missing" / "trace.log").string());
    EXPECT_TRUE(Session().TracePath.empty());
    EXPECT_EQ(c->DebugLogPath(), "");  // the caller can tell the trace is off
}

TEST_F(ConnectionTest, DisplayQBFormAsksForTheFormOfTheType) {
    FakeHost host;
    host.supported_versions = {"2.0"};
    ScriptedHost scripted(host);
    auto c = Connection();
    c->Connect("id", "app", 0);
    try {
        c->DisplayQBForm(14);
        FAIL() << "forms need qbXML 3.0";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    // A changed host takes effect only with a new connect, which negotiates 6.0 in place of 2.0.
    scripted.host().supported_versions = {"6.0"};
    c->Connect("id", "app", 0);
    // Type 14 is a list form, and without an id the request is an Add, which opens a new form.
    c->DisplayQBForm(14);
    EXPECT_NE(scripted.processor().Requests().back().find(
                  "<ListDisplayAddRq><ListDisplayAddType>Customer</ListDisplayAddType></ListDisplayAddRq>"),
              std::string::npos);
    // Type 36 is a transaction form. The id turns the request into a Mod, which shows the existing
    // transaction.
    c->DisplayQBForm(36, "12-345");
    EXPECT_NE(scripted.processor().Requests().back().find(
                  "<TxnDisplayModRq><TxnDisplayModType>Invoice</TxnDisplayModType><TxnID>12-345</TxnID>"),
              std::string::npos);
    // Type 1 has no form and must be refused before anything is sent, so the number of requests
    // has to be the same afterwards.
    const std::size_t sent = scripted.processor().Requests().size();
    try {
        c->DisplayQBForm(1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040406u);
        EXPECT_EQ(e.Source(), "quadrel:QBConnection:DisplayQBForm");
    }
    EXPECT_EQ(scripted.processor().Requests().size(), sent);

    // QuickBooks' refusal reaches the caller.
    scripted.processor().QueueResponse(
        testing::QbxmlResponse(testing::StatusResponse("ListDisplayAddRs", 3250, "Forms are not available")));
    // The queued response answers the next request, so type 20 must be one that is really sent.
    // Its status 3250 and its message become the number and description of the error.
    try {
        c->DisplayQBForm(20);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 3250u);
        EXPECT_EQ(e.Description(), "Forms are not available");
    }
}

// Reading stops at the first character that does not belong to the number, and a leading blank is
// skipped. Text that starts with a letter, is empty or has a point without digits gives 0 and
// raises no error; this is how a host version of "ca3.0" comes to be 0.
TEST(LeadingNumber, ReadsTheLeadingDecimalNumber) {
    EXPECT_EQ(detail::LeadingNumber("8.0"), Amount::FromWhole(8));
    EXPECT_EQ(detail::LeadingNumber("13.0 beta"), Amount::FromWhole(13));
    EXPECT_EQ(detail::LeadingNumber(" 2.1"), Amount::FromDouble(2.1));
    EXPECT_EQ(detail::LeadingNumber("ca3.0"), Amount{});
    EXPECT_EQ(detail::LeadingNumber(""), Amount{});
    EXPECT_EQ(detail::LeadingNumber("."), Amount{});
}

}  // namespace
}  // namespace quadrel
