// The program's QuickBooks session: the start-up failures by description,
// the Simple Start retry, the retrieval failures by number, the trace file
// and the close on unload.
#include "exporter/program/ProgramConnection.h"

#include "exporter/program/testing/ProgramTestSupport.h"

namespace tessaly {
namespace {

using testing::FakeSession;

// Runs a ProgramConnection against a FakeSession and a recording user interface, and checks what
// the user is shown and what the session is asked to do. Failures are queued in
// `session.connectFailures` beforehand; the test then calls IsQuickBooksRunning, Reconnect or
// Unload and compares boxes, log lines, status and the session's ordered call list. One Connection
// stands for one run of the program: its records pile up and are not cleared, so table rows and
// sub-cases that need a fresh count build their own.
struct Connection {
    // Both callbacks capture `this`, so a Connection has to stay where it was built; a copied or
    // moved one would still write into the old object.
    explicit Connection(std::vector<std::string> arguments = {})
        : commandLine(std::move(arguments)),
          connection(session, ui, commandLine, TraceFolders{"/opt/tsy", "/home/ann/.local/share/tsy"},
                     [this](const std::string& page) { pages.push_back(page); }, [this] { closed = true; }) {}
    FakeSession session;
    RecordingUserInterface ui;
    CommandLine commandLine;
    std::vector<std::string> pages;
    // Set by the close callback and not reset, so it tells that the window was asked to close, not
    // how often.
    bool closed = false;
    // Declared last because its constructor is handed the members above: they are built before it
    // and destroyed after it.
    ProgramConnection connection;
};

// The source is fixed since no test depends on it; start-up failures are told apart by
// description, retrieval failures by number.
quadrel::Error Failure(std::uint32_t number, std::string description) {
    return quadrel::Error(number, "QBXMLRP2.RequestProcessor", std::move(description));
}

TEST(ProgramConnectionTest, StartupConnectsWithTheProgramsName) {
    Connection c;
    EXPECT_TRUE(c.connection.IsQuickBooksRunning());
    // The text reads id/name/open mode/company path. Nothing follows the last slash because the
    // path is empty, which means the company file open in QuickBooks.
    EXPECT_EQ(c.session.calls,
              std::vector<std::string>{"Connect Vellacott Rudedazozi/Vellacott Rudedazozi/2/"});
    EXPECT_TRUE(c.ui.boxes.empty());
}

TEST(ProgramConnectionTest, StartupFailuresAreToldByTheirDescription) {
    struct Case {
        std::string description;
        std::string text;  // empty: the standard error box
        BoxIcon icon;
    };
    // Every row is raised with the same number, 0x80040401, so only the description can lead to
    // the different texts.
    const std::vector<Case> cases = {
        {"QuickBooks is not running", std::string(kStartQuickBooksText), BoxIcon::None},
        {"Could not start QuickBooks.", std::string(kStartQuickBooksText), BoxIcon::None},
        // Both texts: the first row decides.
        {"If QuickBooks is not running... The QuickBooks user has denied access.",
         std::string(kStartQuickBooksText), BoxIcon::None},
        {"The QuickBooks user has denied access.", std::string(kAccessInstructionsWizard),
         BoxIcon::Critical},
        {"If the QuickBooks company data file is not open, ...",
         "Please open a QuickBooks company file before continuing.", BoxIcon::None},
        {"Unexpected", "", BoxIcon::None},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.description);
        Connection c;
        c.session.connectFailures.push_back(Failure(0x80040401, test.description));
        EXPECT_FALSE(c.connection.IsQuickBooksRunning());
        // ASSERT, because the lines below index `boxes[0]`; a missing box ends the whole test,
        // later rows included.
        ASSERT_EQ(c.ui.boxes.size(), 1u);
        if (test.text.empty()) {
            EXPECT_EQ(c.ui.boxes[0].title, "Error in frmLantern: Function IsQuickBooksRunning.");
            // Only the presence of the description is checked, so the rest of the standard box's
            // wording may change.
            EXPECT_NE(c.ui.boxes[0].text.find("Unexpected"), std::string::npos);
        } else {
            EXPECT_EQ(c.ui.boxes[0].text, test.text);
        }
        EXPECT_EQ(c.ui.boxes[0].icon, test.icon);
        EXPECT_EQ(c.ui.boxes[0].buttons, BoxButtons::Ok);
        // A failed connect must not count as an opened session, or Unload would close one that was
        // never there.
        EXPECT_FALSE(c.connection.SessionOpened());
    }
}

// One failure is queued: Connect takes it, and Connect2 then finds the queue empty and succeeds.
TEST(ProgramConnectionTest, SimpleStartRetriesWithThePreferencesThenConnect2) {
    Connection c;
    c.session.connectFailures.push_back(
        Failure(0x8004041C, "This application does not support QuickBooks Simple Start Edition."));
    EXPECT_TRUE(c.connection.IsQuickBooksRunning());
    EXPECT_TRUE(c.ui.boxes.empty());
    // The whole list is compared, so the order counts too: the preferences must be set before
    // Connect2. 2147483663 is 0x8000000F (2147483648 + 15) printed unsigned, and the final 1 is
    // the local connection preference.
    EXPECT_EQ(c.session.calls, (std::vector<std::string>{
                                   "Connect Vellacott Rudedazozi/Vellacott Rudedazozi/2/",
                                   "PutAuthFlags 2147483663", "PutIsReadOnly false",
                                   "PutPersonalDataPref 1", "PutUnattendedModePref 1",
                                   "Connect2 Vellacott Rudedazozi/1"}));
}

// Connect takes the first failure and Connect2 the second. The first has an arbitrary number and a
// shortened description, so the retry has to be chosen by that part of the text.
TEST(ProgramConnectionTest, AFailedSimpleStartRetryReachesTheCaller) {
    Connection c;
    c.session.connectFailures.push_back(Failure(1, "does not support QuickBooks Simple Start Edition"));
    c.session.connectFailures.push_back(Failure(2, "still refused"));
    EXPECT_THROW(c.connection.IsQuickBooksRunning(), quadrel::Error);
    EXPECT_TRUE(c.ui.boxes.empty());
}

// Either answer leaves QuickBooks not running. Ok opens the page once and closes the window;
// Cancel does neither.
TEST(ProgramConnectionTest, DownloadRowsOpenThePageOnOkAndCloseTheWindow) {
    for (BoxAnswer answer : {BoxAnswer::Ok, BoxAnswer::Cancel}) {
        Connection c;
        // Must be set before the call. The page only reaches the recording callback, so no browser
        // is started.
        c.connection.downloadPage = "https://example.invalid/download";
        c.ui.answers.push_back(answer);
        c.session.connectFailures.push_back(Failure(0x800A01AD, "ActiveX component can't create object"));
        EXPECT_FALSE(c.connection.IsQuickBooksRunning());
        ASSERT_EQ(c.ui.boxes.size(), 1u);
        EXPECT_EQ(c.ui.boxes[0].text, kDownloadInstallText);
        EXPECT_EQ(c.ui.boxes[0].buttons, BoxButtons::OkCancel);
        EXPECT_EQ(c.closed, answer == BoxAnswer::Ok);
        EXPECT_EQ(c.pages.size(), answer == BoxAnswer::Ok ? 1u : 0u);
    }
}

TEST(ProgramConnectionTest, LogErrorSetsTheTraceBesideTheExecutableCaseCounting) {
    Connection lower({"/log_error"});
    lower.connection.IsQuickBooksRunning();
    // One call is the connect alone: the lower-case argument asked for no trace.
    EXPECT_EQ(lower.session.calls.size(), 1u);
    EXPECT_TRUE(lower.ui.logged.empty());

    Connection upper({"/LOG_ERROR"});
    upper.connection.IsQuickBooksRunning();
    // Two calls are the trace path and then the connect; the trace has to start first if it is to
    // cover the connect.
    ASSERT_EQ(upper.session.calls.size(), 2u);
    EXPECT_EQ(upper.session.calls[0], "DebugLogPath /opt/tsy/debuglog.txt");
    EXPECT_EQ(upper.ui.logged,
              std::vector<std::string>{"The request trace (/LOG_ERROR) is written to /opt/tsy/debuglog.txt"});
}

TEST(ProgramConnectionTest, ATraceTheExecutablesFolderCannotHoldGoesToTheDataFolder) {
    Connection installed({"/LOG_ERROR"});
    installed.session.unwritableTracePaths = {"/opt/tsy/debuglog.txt"};
    EXPECT_TRUE(installed.connection.IsQuickBooksRunning());
    EXPECT_EQ(installed.session.calls[1], "DebugLogPath /home/ann/.local/share/tsy/debuglog.txt");
    EXPECT_EQ(installed.ui.logged, std::vector<std::string>{"The request trace (/LOG_ERROR) is written to "
                                                            "/home/ann/.local/share/tsy/debuglog.txt"});

    // Neither can: said, and the program goes on without a trace.
    Connection nowhere({"/LOG_ERROR"});
    nowhere.session.unwritableTracePaths = {"/opt/tsy/debuglog.txt", "/home/ann/.local/share/tsy/debuglog.txt"};
    EXPECT_TRUE(nowhere.connection.IsQuickBooksRunning());
    EXPECT_EQ(nowhere.ui.logged,
              std::vector<std::string>{"The request trace (/LOG_ERROR) could not be started: neither "
                                       "/opt/tsy/debuglog.txt nor /home/ann/.local/share/tsy/debuglog.txt can be "
                                       "written."});
    // A trace that cannot start is told in the log alone, without a box that the user would have
    // to answer.
    EXPECT_TRUE(nowhere.ui.boxes.empty());
}

// The reverse of the start-up table: every row has the same meaningless description, so the number
// alone must pick the text.
TEST(ProgramConnectionTest, RetrievalFailuresAreToldByTheirNumber) {
    struct Case {
        std::uint32_t number;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0x80040408, "Please start QuickBooks and open a company file before starting this utility"},
        {0x80040416, "Please start QuickBooks and open a company file before starting this utility"},
        {0x80040417, "Please open a QuickBooks file before starting this utility"},
        {0x8004041A, std::string(kAccessInstructionsUtility)},
        {0x80040420, std::string(kAccessInstructionsUtility)},
        {0x800A01AE, std::string(kDownloadLatestText)},
    };
    for (const Case& test : cases) {
        Connection c;
        c.session.connectFailures.push_back(Failure(test.number, "whatever"));
        EXPECT_FALSE(c.connection.Reconnect());
        ASSERT_EQ(c.ui.boxes.size(), 1u);
        EXPECT_EQ(c.ui.boxes[0].text, test.text);
        // The status must be back at rest after a failure, or the window would go on showing a
        // connect that has ended.
        EXPECT_EQ(c.ui.LastStatus(), "Idle");
        EXPECT_FALSE(c.connection.RetrievalConnected());
    }
    // 0x80040401 is in no row above, so this failure falls through to the standard error box,
    // which names a different form and function than the start-up's.
    Connection other;
    other.session.connectFailures.push_back(Failure(0x80040401, "Could not access QuickBooks."));
    EXPECT_FALSE(other.connection.Reconnect());
    // `at(0)` throws when no box was shown, where plain indexing would be undefined; no ASSERT is
    // needed before it.
    EXPECT_EQ(other.ui.boxes.at(0).title, "Error in frmMain: Function fnQBConnect");
}

TEST(ProgramConnectionTest, UnloadEndsEverySessionTheProgramOpened) {
    Connection none;
    none.session.connectFailures.push_back(Failure(0x80040408, "Could not start QuickBooks."));
    none.connection.IsQuickBooksRunning();
    none.connection.Unload();
    // The last call is still the failed Connect, which shows that Unload closed nothing.
    EXPECT_EQ(none.session.calls.back(), "Connect Vellacott Rudedazozi/Vellacott Rudedazozi/2/");

    // The start-up session alone is closed as well.
    Connection startup;
    startup.connection.IsQuickBooksRunning();
    startup.connection.Unload();
    EXPECT_EQ(startup.session.calls.back(), "CloseConnection");
    EXPECT_EQ(startup.session.openSessions, 0);

    // A good, then a failed retrieval connection: still closed, once.
    Connection retrieval;
    retrieval.connection.IsQuickBooksRunning();
    EXPECT_TRUE(retrieval.connection.Reconnect());
    // Queued only after the first Reconnect has returned, so it hits the second one.
    retrieval.session.connectFailures.push_back(Failure(0x80040408, "gone"));
    EXPECT_FALSE(retrieval.connection.Reconnect());
    // Unlike a first connect that fails, a later failure does not take back the earlier success;
    // Unload relies on knowing that something was opened.
    EXPECT_TRUE(retrieval.connection.RetrievalConnected());
    retrieval.connection.Unload();
    retrieval.connection.Unload();
    // Counted over the whole run: the start-up connect, two reconnects and two unloads make one
    // close. Reconnect therefore does not close the session it replaces, and a second Unload does
    // nothing.
    EXPECT_EQ(std::count(retrieval.session.calls.begin(), retrieval.session.calls.end(), "CloseConnection"), 1);
}

}  // namespace
}  // namespace tessaly
