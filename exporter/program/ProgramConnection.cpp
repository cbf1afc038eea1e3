// The program's connections to QuickBooks and the messages of their failures.
#include "exporter/program/ProgramConnection.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/requestprocessor/SessionWait.h"

namespace tessaly {

// Connects the program to QuickBooks, turns a failed connection into the box that explains it, and
// closes what was opened. The start-up path looks its failure up by description text and may go on
// to a second attempt with other preferences, while the path before a retrieval looks its failure
// up by error number and keeps a one-line reason. A wait watch stands around every connection
// attempt, so the processor's waits reach the interface, and it is taken down before a failure's
// box is shown. A successful connection sets sessionOpened_, which tells Unload that there is
// something to close.
ConnectArguments ProgramConnectArguments() {
    ConnectArguments arguments;
    arguments.applicationId = std::string(kQuickBooksApplicationName);
    arguments.applicationName = std::string(kQuickBooksApplicationName);
    return arguments;
}

const StartupFailureRow* FindStartupFailure(std::string_view description) noexcept {
    for (const StartupFailureRow& row : kStartupFailures) {
        if (description.find(row.descriptionContains) != std::string_view::npos) return &row;
    }
    return nullptr;
}

// Two comparisons are needed because row.number is unsigned. A row with the high bit set widens to
// a positive 64-bit value and could not equal a negative displayed number, so the signed 32-bit
// forms are compared as well. The displayed number serves the row 430: 0x800A01AE differs from it
// as a signed number but is displayed as 430.
const RetrievalFailureRow* FindRetrievalFailure(std::uint32_t number) noexcept {
    const auto signedNumber = static_cast<std::int32_t>(number);
    const std::int64_t shown = DisplayedErrorNumber(number);
    for (const RetrievalFailureRow& row : kRetrievalFailures) {
        if (static_cast<std::int32_t>(row.number) == signedNumber || row.number == shown) return &row;
    }
    return nullptr;
}

ProgramConnection::ProgramConnection(ProgramSession& session, UserInterface& ui,
                                     const CommandLine& commandLine,
                                     TraceFolders traceFolders,
                                     std::function<void(const std::string&)> openPage,
                                     std::function<void()> closeWindow)
    : session_(session),
      ui_(ui),
      commandLine_(commandLine),
      traceFolders_(std::move(traceFolders)),
      openPage_(std::move(openPage)),
      closeWindow_(std::move(closeWindow)) {}

namespace {

void ShowMessage(UserInterface& ui, std::string_view text, BoxIcon icon) {
    MessageBox box;
    box.text = std::string(text);
    box.icon = icon;
    ui.Show(std::move(box));
}

}  // namespace

SessionWaitWatch* SessionWaitWatch::current_ = nullptr;

// Watches nest like a stack: outer_ takes the previous current_ before the body overwrites it. The
// observer holds a bare pointer to this object, so the destructor must replace it before the
// object is gone.
SessionWaitWatch::SessionWaitWatch(UserInterface& ui)
    : ui_(ui), outer_(current_), shower_(std::this_thread::get_id()) {
    current_ = this;
    platform::SetSessionWaitObserver([this](const std::string& text) { return Notify(text); });
}

SessionWaitWatch::~SessionWaitWatch() {
    current_ = outer_;
    if (outer_ != nullptr) {
        SessionWaitWatch* outer = outer_;
        platform::SetSessionWaitObserver([outer](const std::string& text) { return outer->Notify(text); });
    } else {
        platform::SetSessionWaitObserver({});
    }
    // Only a watch that was told of a wait ends the display, so a connection without one leaves
    // the interface alone.
    if (waited_) ui_.EndSessionWait();
}

bool SessionWaitWatch::Notify(const std::string& text) {
    // waited_ and told_ have no lock, and the interface is called directly from here, so the call
    // must come on the thread that made the watch.
    if (std::this_thread::get_id() != shower_) {
        std::fputs("tessaly-exporter: a wait for QuickBooks was told on a thread that does not show it\n", stderr);
        std::abort();
    }
    // Testing waited_ as well gets the first wait logged whatever its text; after that only a
    // changed text is logged.
    if (!waited_ || text != told_) {
        ui_.Log(text);
        told_ = text;
    }
    waited_ = true;
    // Runs even for an unchanged text, since the interface's answer goes back to the processor at
    // every call.
    return ui_.ShowSessionWait(text);
}

void ProgramConnection::OfferDownload(std::string_view text) {
    MessageBox box;
    box.text = std::string(text);
    box.icon = BoxIcon::Exclamation;
    box.buttons = BoxButtons::OkCancel;
    if (ui_.Show(std::move(box)) != BoxAnswer::Ok) return;
    // Both callbacks default to an empty std::function, which throws when called, hence the
    // checks. The window is closed even when no page could be opened.
    if (openPage_ && !downloadPage.empty()) openPage_(downloadPage);
    if (closeWindow_) closeWindow_();
}

// The preferences are put before Connect2 so that the new connection is made under them. If any
// call throws, sessionOpened_ is left as it was.
void ProgramConnection::SimpleStartRetry() {
    session_.PutAuthFlags(kSimpleStartAuthFlags);
    session_.PutIsReadOnly(false);
    session_.PutPersonalDataPref(kPersonalDataRequired);
    session_.PutUnattendedModePref(kUnattendedModeRequired);
    session_.Connect2(ProgramConnectArguments(), kConnectionPreferenceLocalQBD);
    sessionOpened_ = true;
}

void ProgramConnection::StartTrace() {
    std::vector<std::string> tried;
    for (const std::filesystem::path* folder : {&traceFolders_.executable, &traceFolders_.data}) {
        if (folder->empty()) continue;
        const std::string path = (*folder / kDebugLogFileName).string();
        if (session_.SetDebugLogPath(path)) {
            ui_.Log("The request trace (/LOG_ERROR) is written to " + path);
            return;
        }
        tried.push_back(path);
    }
    // Folders with an empty path were skipped, so tried holds none, one or two paths, and each
    // count has its own wording.
    std::string why = "no folder for it is known.";
    if (tried.size() == 1) why = tried[0] + " cannot be written.";
    if (tried.size() == 2) why = "neither " + tried[0] + " nor " + tried[1] + " can be written.";
    ui_.Log("The request trace (/LOG_ERROR) could not be started: " + why);
}

bool ProgramConnection::IsQuickBooksRunning() {
    if (commandLine_.LogError()) StartTrace();
    sessionWaitEnded_ = false;
    // Held in an optional so that the handler can end the watch before this function returns.
    std::optional<SessionWaitWatch> watch(std::in_place, ui_);
    try {
        session_.Connect(ProgramConnectArguments());
        sessionOpened_ = true;
        return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Must be read before the reset below, which destroys the watch and its answer with it.
        sessionWaitEnded_ = watch->Waited();
        watch.reset();
        const FailureText text = DescribeFailure(failure);
        const StartupFailureRow* row = FindStartupFailure(text.description);
        if (row == nullptr) {
            ShowErrorBox(ui_, "frmLantern: Function IsQuickBooksRunning.", failure);
            return false;
        }
        switch (row->kind) {
            case ConnectFailureKind::Message: ShowMessage(ui_, row->text, row->icon); return false;
            case ConnectFailureKind::Download: OfferDownload(row->text); return false;
            // Leaves the switch and then the handler, so control goes on to the retry below.
            case ConnectFailureKind::SimpleStart: break;
        }
    }
    watch.emplace(ui_);
    SimpleStartRetry();  // outside the handler: its failure reaches the caller
    return true;
}

bool ProgramConnection::Reconnect() {
    ui_.SetStatus("Connecting to QuickBooks..");
    sessionWaitEnded_ = false;
    failure_.clear();
    std::optional<SessionWaitWatch> watch(std::in_place, ui_);
    try {
        session_.Connect(ProgramConnectArguments());
        retrievalConnected_ = true;
        sessionOpened_ = true;
        return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        sessionWaitEnded_ = watch->Waited();
        watch.reset();
        ui_.SetStatus(kStatusIdle);
        std::uint32_t number = 0;
        try {
            // Thrown again only to recover its type; a failure that is not a quadrel::Error keeps
            // the number 0.
            std::rethrow_exception(failure);
        } catch (const quadrel::Error& error) {
            number = error.Number();
        } catch (...) {
        }
        const RetrievalFailureRow* row = FindRetrievalFailure(number);
        // Set before the box opens. Box texts such as the access instructions contain line breaks,
        // which is why the text is put on one line.
        failure_ = OnOneLine(row != nullptr ? std::string_view(row->text) : DescribeFailure(failure).description);
        if (row == nullptr) {
            ShowErrorBox(ui_, "frmMain: Function fnQBConnect", failure);
        } else if (row->kind == ConnectFailureKind::Download) {
            OfferDownload(row->text);
        } else {
            ShowMessage(ui_, row->text, row->icon);
        }
        return false;
    }
}

// Does nothing when no session was opened. The flags are cleared even if closing fails, so a
// second call neither tries again nor shows the error twice.
void ProgramConnection::Unload() {
    if (!sessionOpened_) return;
    try {
        session_.CloseConnection();
    } catch (...) {
        ShowErrorBox(ui_, "frmMain: Sub Form_Unload");
    }
    sessionOpened_ = false;
    retrievalConnected_ = false;
}

}  // namespace tessaly
