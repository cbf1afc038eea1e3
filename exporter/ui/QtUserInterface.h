// The core's user interface in Qt: message boxes, file dialogs, the status
// bar and the wait cursor.
//
// Boxes are sized to their title, and they and the file dialogs come up
// centred over the window they belong to: the field map window for its own,
// the splash while it is up, else the main window (Placement.h). The status bar paints a new status at
// once, also while a retrieval keeps the event loop from running, and a
// moving count at most every 50 ms; a status of several messages, or a
// long one, is held whole in its tooltip. Its progress bar shows while a
// query's records come in pages, painted with the count.
//
// In an unattended run (or without a display) a box never waits: its
// title and text go to standard error and a question takes its default
// answer, and a file dialog takes its preset name; the status bar still
// shows the run's progress.
//
// While the program works (the wait cursor is up) nothing a user does in
// the main window is carried out: a click or a key there is dropped, also
// one that reached the program before the work ended, so that nothing is
// done behind the user's back once the controls are free again.
//
// While the program awaits QuickBooks (the request processor waits for
// the Web Connector to call in or to answer, or a query's records come in
// pages) the main window is held but for the status bar's Cancel and the
// controls that stay usable (Exit); a wait's text stands in the splash
// window while that is up, else in the status bar beside the Cancel, and
// each new text of the wait replaces the one shown at once. Events are
// handled at each of the processor's calls and at each page, so that
// Cancel can be pressed: it takes the focus, Return and Space on it and
// Escape anywhere in the window press it, and it gives the wait or the
// query up at the next page at the latest. Closing the main window (or its
// Exit, LeaveAfterTheWait) while it is held, or while the program works,
// gives the work up and closes the window once the work has ended, as it
// would at any other moment; the boxes that would come before are not
// shown (their text goes to standard error, a question takes the answer
// that does nothing). The splash's own keys and close are SplashWindow's.
// An unattended run shows the text and offers no Cancel.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "exporter/userinterface/UserInterface.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tessaly::ui {

class SplashWindow;

class QtUserInterface : public UserInterface {
public:
    QtUserInterface(std::string programTitle, bool unattended);
    ~QtUserInterface() override;

    // The window that owns the boxes and dialogs, and the status label.
    void Attach(QWidget* owner, QLabel* status);
    // The status bar's Cancel of a wait for QuickBooks, the part of the
    // window held (disabled) while it lasts, the controls inside it that
    // stay usable, and what the window does when the hold begins and ends
    // (shows its controls' states anew).
    void AttachSessionWait(QPushButton* cancel, QWidget* held, QList<QWidget*> usable = {},
                           std::function<void()> heldChanged = {});
    // The splash window, which shows a wait at start.
    void AttachSplash(SplashWindow* splash);
    // The status bar's progress bar of a query's records.
    void AttachProgress(QProgressBar* progress);
    bool Unattended() const noexcept { return unattended_; }

    std::string ChooseFile(const FileDialog& dialog) override;
    void SetStatus(std::string_view text) override;
    void SetBusy(bool busy) override;
    void SetProgress(std::uint64_t done, std::uint64_t total) override;
    bool GoOnReceiving() override;
    bool ShowSessionWait(std::string_view text) override;
    void EndSessionWait() override;

    // True while the main window is held for QuickBooks: a wait shown in
    // it, or a query's records coming in pages.
    bool AwaitingQuickBooks() const noexcept { return held_; }
    // Gives up what QuickBooks is awaited for and closes the main window
    // once that is over.
    void LeaveAfterTheWait();

    // The room a box keeps beside its title for the title bar's icon and
    // buttons, in pixels.
    static constexpr int kTitleBarRoom = 120;

protected:
    BoxAnswer ShowBox(const MessageBox& box) override;

private:
    class InputGuard;

    // The window a box or dialog belongs to: the window that holds the
    // program (the field map window) while one does, else the splash while
    // it is up, else the main window.
    QWidget* BoxOwner() const;
    // The main window held for QuickBooks while a wait is shown in it or a
    // query's pages come, and let go once neither is so.
    void UpdateHold();
    void Hold();
    void Release();
    // The main window's input dropped (Guard) while the program works or
    // the window is held; Unguard drops what came meanwhile, then lets
    // input through again and closes the window when the user left it.
    void Guard();
    void Unguard();

    bool unattended_;
    QPointer<QWidget> owner_;
    QPointer<QLabel> status_;
    QPointer<QPushButton> waitCancel_;
    QPointer<QWidget> waitHeld_;
    QList<QPointer<QWidget>> waitUsable_;
    std::function<void()> heldChanged_;
    QPointer<SplashWindow> splash_;
    QPointer<QProgressBar> progress_;
    int busy_ = 0;                 // depth of the wait cursor
    bool waiting_ = false;         // a wait for QuickBooks is shown (main window or splash)
    bool waitInSplash_ = false;    // the wait is shown in the splash
    bool receiving_ = false;       // a query's records come in pages
    bool held_ = false;            // the main window is held for one of them
    bool cancelled_ = false;       // the user gave the wait or the query up
    bool leaving_ = false;         // the window closes once the work is over
    bool draining_ = false;        // what came while the program worked is being dropped
    QList<QPointer<QWidget>> heldNow_;     // what the hold disabled
    QPointer<QWidget> focusBeforeHold_;
    std::unique_ptr<InputGuard> guard_;
    static constexpr qint64 kStatusPaintInterval = 50;  // milliseconds
    static constexpr qsizetype kStatusWholeLength = 80;  // longer statuses get a tooltip
    QElapsedTimer statusPainted_;
    QString paintedText_;  // the status last painted
};

// Where a file dialog opens: its preset name in its folder; a name with a
// folder of its own stands as it is.
std::filesystem::path DialogStart(const FileDialog& dialog);

// "Comma Delimited (*.csv)|*.csv|Tab (*.txt)|*.txt" as Qt's name filter.
QString QtNameFilter(std::string_view filter);

}  // namespace tessaly::ui
