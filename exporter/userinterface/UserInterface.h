// What the exporter core asks of its user interface: message boxes, file
// dialogs, the status bar, its progress bar and the wait cursor.
//
// The core never draws anything itself. The windows implement this with
// QMessageBox, QFileDialog and QStatusBar (and standard error for Log); an unattended run or a machine
// without a display uses ConsoleUserInterface (boxes go to standard error,
// questions take their default answer, so nothing ever blocks); tests use
// RecordingUserInterface.
//
// exporter/userinterface/: this interface, the console interface
// (ConsoleUserInterface) and the program's error box (ErrorBox); the
// recording interface of the tests is in testing/. It uses platform/ only,
// and no Qt: the windows' implementation is in exporter/ui/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly {

enum class BoxIcon { None, Critical, Question, Exclamation, Information };
enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct MessageBox {
    std::string title;  // empty: the program's title
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    std::optional<BoxAnswer> defaultAnswer;  // empty: the first button
};

// The answer a box gives when nobody is there to click: its default button.
BoxAnswer DefaultAnswer(const MessageBox& box) noexcept;

struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Save;
    // Filter in the form "Comma Delimited Text (*.csv)|*.csv".
    std::string filter;
    // The name the dialog starts with; may be empty.
    std::string fileName;
    // The folder the dialog opens in, where `fileName` names none of its
    // own; empty: the dialog's own choice.
    std::string folder;
};

class UserInterface {
public:
    explicit UserInterface(std::string programTitle) : programTitle_(std::move(programTitle)) {}
    virtual ~UserInterface() = default;
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

    // The title of boxes that have none of their own.
    const std::string& ProgramTitle() const noexcept { return programTitle_; }
    void SetProgramTitle(std::string title) { programTitle_ = std::move(title); }

    // Shows the box and waits for its answer. A box without a title carries
    // the program's title.
    BoxAnswer Show(MessageBox box) {
        if (box.title.empty()) box.title = programTitle_;
        return ShowBox(box);
    }

    // The chosen path, or empty text when the user cancelled.
    virtual std::string ChooseFile(const FileDialog& dialog) = 0;

    // The status bar's text ("Idle" while the program waits). Several
    // messages at once stand one a line; the bar shows them side by side
    // on its one line and each whole on demand.
    virtual void SetStatus(std::string_view text) = 0;
    // The first panel of the status bar; where the bar has one text only,
    // that text.
    virtual void SetStatusPanel(std::string_view text) { SetStatus(text); }
    // The wait cursor on or off.
    virtual void SetBusy(bool busy) = 0;
    // The progress bar beside the status: `done` of `total` (records of a
    // query as they come); a total of 0 takes it away. Where there is no
    // bar, nothing.
    virtual void SetProgress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
    }
    // After each page of a query's records, while more are to come: takes
    // what the user did meanwhile and answers false once they gave the
    // query up (the Cancel beside the progress, the window's close). Where
    // nobody can give it up, true.
    virtual bool GoOnReceiving() { return true; }

    // A line for whoever started the program, on standard error: the
    // unattended run's status lines, the switches the program could not
    // take, where the request trace goes. Windows and unattended runs alike
    // write it; nothing waits for it.
    virtual void Log(std::string_view line);

    // While the request processor waits for QuickBooks to call in (the Web
    // Connector on the QuickBooks computer), the text of the wait, shown
    // with a Cancel; called again about every quarter second while the wait
    // lasts. False when the user cancelled. Where nobody can cancel (no
    // window, an unattended run) the status shows the text and the wait
    // goes on.
    virtual bool ShowSessionWait(std::string_view text) {
        SetStatus(text);
        return true;
    }
    // The wait is over: its Cancel goes.
    virtual void EndSessionWait() {}

protected:
    virtual BoxAnswer ShowBox(const MessageBox& box) = 0;

private:
    std::string programTitle_;
};

// An interface that hands every call on to another: the base of the
// interfaces a reaction wraps around the window's own to watch or to add
// to some of its calls (it overrides those only).
class ForwardingUserInterface : public UserInterface {
public:
    explicit ForwardingUserInterface(UserInterface& inner) : UserInterface(inner.ProgramTitle()), inner_(inner) {}

    std::string ChooseFile(const FileDialog& dialog) override { return inner_.ChooseFile(dialog); }
    void SetStatus(std::string_view text) override { inner_.SetStatus(text); }
    void SetStatusPanel(std::string_view text) override { inner_.SetStatusPanel(text); }
    void SetBusy(bool busy) override { inner_.SetBusy(busy); }
    void SetProgress(std::uint64_t done, std::uint64_t total) override { inner_.SetProgress(done, total); }
    bool GoOnReceiving() override { return inner_.GoOnReceiving(); }
    void Log(std::string_view line) override { inner_.Log(line); }
    bool ShowSessionWait(std::string_view text) override { return inner_.ShowSessionWait(text); }
    void EndSessionWait() override { inner_.EndSessionWait(); }

protected:
    BoxAnswer ShowBox(const MessageBox& box) override { return inner_.Show(box); }

private:
    UserInterface& inner_;
};

// Shows the wait cursor for as long as it lives.
class BusyCursor {
public:
    explicit BusyCursor(UserInterface& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~BusyCursor() { ui_.SetBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    UserInterface& ui_;
};

// Status texts the program shows.
inline constexpr std::string_view kStatusIdle = "Idle";

// The words of a box for the status bar's one line: each run of line ends
// becomes one blank.
std::string OnOneLine(std::string_view text);

// "Overwrite existing file?" with the file it asks about, and the buttons
// OK and Cancel.
MessageBox OverwriteQuestion(std::string_view path);

}  // namespace tessaly
