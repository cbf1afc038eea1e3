// The program's side of its QuickBooks session: the first connection at
// start, a fresh one before every retrieval, the optional trace file, the
// one retry for the Simple Start edition, the messages that explain a
// failed connection, and the close when the main window unloads.
//
// A start-up failure is told apart by the text of its description (the
// first row of kStartupFailures whose text it contains decides); a
// retrieval failure by its number (kRetrievalFailures). Some rows offer to
// open the download page and then close the main window. Unloading ends
// every session the program opened, the first one included, so no session
// is left open behind the program. The download page the boxes open is the
// setting "DownloadPage" (ProgramSettings.h); without one, OK only closes
// the window.
//
// A processor that waits for QuickBooks to call in while its session
// begins (the Web Connector) says so while the program connects: the text
// goes to standard error when the wait begins and again whenever it changes
// (QBWC called with a wrong password), and stands in the splash or the
// status bar with a Cancel (UserInterface::ShowSessionWait). A connection that failed
// after such a wait is told apart (SessionWaitEnded), so that an unattended
// run ends with the status of a program that found no QuickBooks session.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "exporter/options/CommandLine.h"
#include "exporter/program/ProgramSession.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace tessaly {

inline constexpr std::string_view kDebugLogFileName = "debuglog.txt";

// Where "/LOG_ERROR" writes the request trace "debuglog.txt": beside the
// executable when that folder can be written, else in the program's data
// folder (an installed program's bin/ is not the user's to write). Where it
// went, or that it could go nowhere, is said on standard error.
struct TraceFolders {
    std::filesystem::path executable;
    std::filesystem::path data;
};

// How a failed connection is answered.
enum class ConnectFailureKind {
    Message,      // a box with an OK button
    Download,     // an OK/Cancel box; OK opens the download page and closes the window
    SimpleStart,  // no box: connect again with the Simple Start preferences
};

struct StartupFailureRow {
    std::string_view descriptionContains;
    ConnectFailureKind kind;
    BoxIcon icon;
    std::string_view text;
};

struct RetrievalFailureRow {
    std::uint32_t number;
    ConnectFailureKind kind;
    BoxIcon icon;
    std::string_view text;
};

inline constexpr std::string_view kStartQuickBooksText =
    "Please start Quickbooks and open your company file before continuing.";
inline constexpr std::string_view kAccessInstructionsWizard =
    "You need the QuickBooks administrator to grant access for this application. If you have "
    "already denied access for this application, you will need to exit this program and return "
    "to QuickBooks and do the following\r\n\r\n1. Click Edit/Preferences\r\n2. Select Integrated "
    "Applications and select the Company Preferences tab\r\n3. Remove the Application - "
    "Vellacott Rudedazozi\r\n4. Restart the wizard and when QuickBooks prompts for access choose "
    "YES, WHENEVER THIS QUICKBOOKS COMPANY FILE IS OPEN";
inline constexpr std::string_view kAccessInstructionsUtility =
    "You need the QuickBooks administrator to grant access for this application. If you have "
    "already denied access for this application,\r\nyou will need to exit this program and "
    "return to QuickBooks and do the following\r\n\r\n1. Click Edit/Preferences\r\n2. Select "
    "Integrated Applications and select the Company Preferences tab\r\n3. Remove the "
    "Application - Vellacott Rudedazozi\r\n4. Restart the utility and when QuickBooks prompts "
    "for access choose YES, WHENEVER THIS QUICKBOOKS COMPANY FILE IS OPEN";
inline constexpr std::string_view kDownloadLatestText =
    "Error connecting to QuickBooks. This error can be repaired by downloading the latest "
    "version of the software. Click OK to close this program and open a web browser to "
    "download the latest version of the software.";
inline constexpr std::string_view kDownloadInstallText =
    "Error connecting to QuickBooks. Be sure QuickBooks is installed on this machine. If it is "
    "then this error can be repaired by downloading the latest version of the software. Click "
    "OK to close this program and open a web browser to download the latest version of the "
    "software.";

// The platform's run-time error "Class does not support Automation".
inline constexpr std::uint32_t kNoAutomationError = 430;
inline constexpr std::string_view kNoAutomationErrorText = "Class does not support Automation";

// The words of an error's text that tell its start-up failure; the build
// stops when the text does not hold them.
consteval std::string_view PhraseOf(std::string_view text, std::string_view words) {
    const std::size_t at = text.find(words);
    if (at == std::string_view::npos) throw "the error's text does not hold the words";
    return text.substr(at, words.size());
}

// In the order they are tried; the search is case-sensitive. The texts are
// the failures' own (ProcessorErrors.def, the platform's errors); only the
// refusal of the Simple Start edition is QuickBooks' alone.
inline constexpr std::array<StartupFailureRow, 7> kStartupFailures = {{
    {PhraseOf(platform::processor_errors::kQuickBooksNotRunningText, "QuickBooks is not running"),
     ConnectFailureKind::Message, BoxIcon::None, kStartQuickBooksText},
    {PhraseOf(platform::processor_errors::kCouldNotStartQuickBooksText, "Could not start QuickBooks"),
     ConnectFailureKind::Message, BoxIcon::None, kStartQuickBooksText},
    {platform::processor_errors::kAccessDeniedText, ConnectFailureKind::Message, BoxIcon::Critical,
     kAccessInstructionsWizard},
    {PhraseOf(platform::processor_errors::kCompanyFileNotOpenText, "If the QuickBooks company data file is not open"),
     ConnectFailureKind::Message, BoxIcon::None, "Please open a QuickBooks company file before continuing."},
    {kNoAutomationErrorText, ConnectFailureKind::Download, BoxIcon::Exclamation, kDownloadLatestText},
    {platform::kCannotCreateObjectText, ConnectFailureKind::Download, BoxIcon::Exclamation, kDownloadInstallText},
    {"does not support QuickBooks Simple Start Edition", ConnectFailureKind::SimpleStart, BoxIcon::None, ""},
}};

// The numbers are the request processor's (ProcessorErrors.def).
inline constexpr std::array<RetrievalFailureRow, 6> kRetrievalFailures = {{
    {platform::processor_errors::kCouldNotStartQuickBooks, ConnectFailureKind::Message, BoxIcon::Critical,
     "Please start QuickBooks and open a company file before starting this utility"},
    {platform::processor_errors::kQuickBooksNotRunning, ConnectFailureKind::Message, BoxIcon::Critical,
     "Please start QuickBooks and open a company file before starting this utility"},
    {platform::processor_errors::kCompanyFileNotOpen, ConnectFailureKind::Message, BoxIcon::Critical,
     "Please open a QuickBooks file before starting this utility"},
    {platform::processor_errors::kApplicationNotPermitted, ConnectFailureKind::Message, BoxIcon::Critical,
     kAccessInstructionsUtility},
    {platform::processor_errors::kAccessDenied, ConnectFailureKind::Message, BoxIcon::Critical,
     kAccessInstructionsUtility},
    {kNoAutomationError, ConnectFailureKind::Download, BoxIcon::Exclamation, kDownloadLatestText},
}};

// The first row whose text the description contains; nullptr for none.
const StartupFailureRow* FindStartupFailure(std::string_view description) noexcept;
// The row of the error number (compared as a signed 32-bit number, so the
// platform's run-time error 430 matches 0x800A01AE as well as 430).
const RetrievalFailureRow* FindRetrievalFailure(std::uint32_t number) noexcept;

// Shows the processor's waits for QuickBooks (platform::NotifySessionWait:
// a session's start, a request whose answer is long in coming) for as long
// as it lives: the text on standard error once (again when it changes) and
// through the interface with its Cancel at every call. One made while
// another lives (a connection within a retrieval) shows the waits in its
// stead and hands them back when it ends. The waits are told on the
// thread that called the processor (platform::NotifySessionWait), which is
// the thread that makes the watch (the program's main thread); a wait told
// on another is a fault, and stops the program.
class SessionWaitWatch {
public:
    explicit SessionWaitWatch(UserInterface& ui);
    ~SessionWaitWatch();
    SessionWaitWatch(const SessionWaitWatch&) = delete;
    SessionWaitWatch& operator=(const SessionWaitWatch&) = delete;

    bool Waited() const noexcept { return waited_; }

private:
    bool Notify(const std::string& text);

    static SessionWaitWatch* current_;
    UserInterface& ui_;
    SessionWaitWatch* const outer_;
    const std::thread::id shower_;  // the thread that shows the waits
    bool waited_ = false;
    std::string told_;
};

class ProgramConnection {
public:
    // `openPage` opens an address in the desktop's browser; `closeWindow`
    // unloads the main window (which ends the program).
    ProgramConnection(ProgramSession& session, UserInterface& ui, const CommandLine& commandLine,
                      TraceFolders traceFolders,
                      std::function<void(const std::string&)> openPage = {},
                      std::function<void()> closeWindow = {});

    // The download page's address (a setting; empty: nothing is opened).
    std::string downloadPage;

    // `frmMain.IsQuickBooksRunning`: true when a session is open. A failure
    // of the Simple Start retry is raised to the caller.
    bool IsQuickBooksRunning();
    // `frmMain.fnQBConnect`: true when a new session is open.
    bool Reconnect();
    // `frmMain.Form_Unload`: ends the sessions the program opened.
    void Unload();

    bool RetrievalConnected() const noexcept { return retrievalConnected_; }
    bool SessionOpened() const noexcept { return sessionOpened_; }
    // True when the last connection failed after the processor waited for
    // QuickBooks to call in: the wait ran out, the user cancelled it, or
    // the Web Connector came but could not open the company.
    bool SessionWaitEnded() const noexcept { return sessionWaitEnded_; }
    // Why the last connection for a retrieval failed, in the words its box
    // used, on one line; empty after one that succeeded.
    const std::string& Failure() const noexcept { return failure_; }

private:
    void SimpleStartRetry();
    void OfferDownload(std::string_view text);
    // "/LOG_ERROR": the trace in the first of the trace folders it can be
    // written to.
    void StartTrace();

    ProgramSession& session_;
    UserInterface& ui_;
    const CommandLine& commandLine_;
    TraceFolders traceFolders_;
    std::function<void(const std::string&)> openPage_;
    std::function<void()> closeWindow_;
    bool retrievalConnected_ = false;
    bool sessionOpened_ = false;
    bool sessionWaitEnded_ = false;
    std::string failure_;
};

}  // namespace tessaly
