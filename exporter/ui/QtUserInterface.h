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
// While the request processor waits for QuickBooks to call in, the wait's
// text stands in the splash window while that is up, else in the status
// bar beside its Cancel, with the rest of the main window held but for the
// controls that stay usable (Exit); each new text of the wait replaces the
// one shown at once. Events are handled at each of the processor's calls,
// so that Cancel can be pressed: it takes the focus, Return and Space on it
// and Escape anywhere in the window press it. Closing the main window (or
// its Exit, LeaveAfterSessionWait) cancels the wait and closes the window
// once the connection has given up, as it would at any other moment; the
// boxes that would come before are not shown (their text goes to standard
// error, a question takes the answer that does nothing). The splash's own
// keys and close are SplashWindow's.
// An unattended run shows the text and offers no Cancel.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <filesystem>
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

    // The window that owns the boxes and dialogs, and the status label.
    void Attach(QWidget* owner, QLabel* status);
    // The status bar's Cancel of a wait for QuickBooks, the part of the
    // window held (disabled) while it lasts, and the controls inside it that
    // stay usable.
    void AttachSessionWait(QPushButton* cancel, QWidget* held, QList<QWidget*> usable = {});
    // The splash window, which shows a wait at start.
    void AttachSplash(SplashWindow* splash);
    // The status bar's progress bar of a query's records.
    void AttachProgress(QProgressBar* progress);
    bool Unattended() const noexcept { return unattended_; }

    std::string ChooseFile(const FileDialog& dialog) override;
    void SetStatus(std::string_view text) override;
    void SetBusy(bool busy) override;
    void SetProgress(std::uint64_t done, std::uint64_t total) override;
    bool ShowSessionWait(std::string_view text) override;
    void EndSessionWait() override;

    // True while a wait for QuickBooks is shown in the main window or the
    // splash.
    bool InSessionWait() const noexcept { return waiting_; }
    // Cancels the wait shown and closes the main window once it is over.
    void LeaveAfterSessionWait();

    // The room a box keeps beside its title for the title bar's icon and
    // buttons, in pixels.
    static constexpr int kTitleBarRoom = 120;

protected:
    BoxAnswer ShowBox(const MessageBox& box) override;

private:
    // The window a box or dialog belongs to: the window that holds the
    // program (the field map window) while one does, else the splash while
    // it is up, else the main window.
    QWidget* BoxOwner() const;

    bool unattended_;
    QPointer<QWidget> owner_;
    QPointer<QLabel> status_;
    QPointer<QPushButton> waitCancel_;
    QPointer<QWidget> waitHeld_;
    QList<QPointer<QWidget>> waitUsable_;
    QPointer<SplashWindow> splash_;
    QPointer<QProgressBar> progress_;
    bool waiting_ = false;
    bool waitCancelled_ = false;
    bool leaving_ = false;                 // the window closes once the wait is over
    QList<QPointer<QWidget>> heldNow_;     // what the wait disabled
    QPointer<QWidget> focusBeforeWait_;
    std::unique_ptr<QObject> waitGuard_;   // Escape and the window's close cancel the wait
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
