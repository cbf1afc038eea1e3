// The core's user interface in Qt: message boxes, file dialogs, the status
// bar and the wait cursor.
//
// Boxes are sized to their title. The status bar paints a new status at
// once, also while a retrieval keeps the event loop from running, and a
// moving count at most every 50 ms; a status of several messages, or a
// long one, is held whole in its tooltip.
//
// In an unattended run (or without a display) a box never waits: its
// title and text go to standard error and a question takes its default
// answer, and a file dialog takes its preset name; the status bar still
// shows the run's progress.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <filesystem>

#include "exporter/userinterface/UserInterface.h"

class QLabel;
class QWidget;

namespace tessaly::ui {

class QtUserInterface : public UserInterface {
public:
    QtUserInterface(std::string programTitle, bool unattended);

    // The window that owns the boxes and dialogs, and the status label.
    void Attach(QWidget* owner, QLabel* status);
    bool Unattended() const noexcept { return unattended_; }

    std::string ChooseFile(const FileDialog& dialog) override;
    void SetStatus(std::string_view text) override;
    void SetBusy(bool busy) override;

    // The room a box keeps beside its title for the title bar's icon and
    // buttons, in pixels.
    static constexpr int kTitleBarRoom = 120;

protected:
    BoxAnswer ShowBox(const MessageBox& box) override;

private:
    bool unattended_;
    QPointer<QWidget> owner_;
    QPointer<QLabel> status_;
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
