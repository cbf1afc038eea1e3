// Message boxes, file dialogs, the status bar and the hold of the main window in Qt.
#include "exporter/ui/QtUserInterface.h"

#include "exporter/ui/Placement.h"
#include "exporter/ui/SplashWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace tessaly::ui {

QtUserInterface::QtUserInterface(std::string programTitle, bool unattended)
    : UserInterface(std::move(programTitle)), unattended_(unattended) {}

QtUserInterface::~QtUserInterface() = default;

void QtUserInterface::Attach(QWidget* owner, QLabel* status) {
    owner_ = owner;
    status_ = status;
}

void QtUserInterface::AttachSessionWait(QPushButton* cancel, QWidget* held, QList<QWidget*> usable,
                                        std::function<void()> heldChanged) {
    waitCancel_ = cancel;
    waitHeld_ = held;
    waitUsable_.clear();
    for (QWidget* widget : usable) waitUsable_ << widget;
    heldChanged_ = std::move(heldChanged);
    if (cancel != nullptr) {
        QObject::connect(cancel, &QPushButton::clicked, cancel, [this] { cancelled_ = true; });
    }
}

void QtUserInterface::AttachProgress(QProgressBar* progress) { progress_ = progress; }

void QtUserInterface::AttachSplash(SplashWindow* splash) {
    splash_ = splash;
    if (splash != nullptr) {
        QObject::connect(splash->cancel, &QPushButton::clicked, splash, [this] { cancelled_ = true; });
    }
}

namespace {

// The events by which a user acts on a window: the mouse's buttons and
// wheel, the keys, touches and pens, and what the keys become (shortcuts,
// a context menu, an input method's text).
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

// Disables every control of `area` that holds none of `usable`, going down
// only into those that do; notes what it disabled (a control disabled
// already is left, so that the release enables nothing that was off).
void HoldArea(QWidget* area, const QList<QPointer<QWidget>>& usable, QList<QPointer<QWidget>>& held) {
    const auto keeps = [&usable](const QWidget* widget) {
        return std::any_of(usable.begin(), usable.end(), [widget](const QPointer<QWidget>& kept) {
            return kept && (kept == widget || widget->isAncestorOf(kept));
        });
    };
    if (!keeps(area)) {
        if (!area->testAttribute(Qt::WA_Disabled)) {
            area->setEnabled(false);
            held << area;
        }
        return;
    }
    for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || usable.contains(child)) continue;
        HoldArea(child, usable, held);
    }
}

void RequireTheWindowsThread() {
    // Widgets belong to the program's main thread, which is the thread the
    // processors tell their waits and pages on.
    if (QThread::currentThread() != QApplication::instance()->thread()) {
        qFatal("a wait for QuickBooks was told on a thread other than the window's");
    }
}

}  // namespace

// On the application (it sees every event of every control) while the
// program works or the main window is held: a user's input to the main
// window is dropped, but for the controls that stay usable while it is
// held; Escape there presses the Cancel shown; and closing the window gives
// the work up and asks for the window to close once the work is over (the
// window stays until the connection has given up).
class QtUserInterface::InputGuard : public QObject {
public:
    explicit InputGuard(QtUserInterface& ui) : ui_(ui) { QApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* window = ui_.owner_;
        if (window == nullptr) return false;
        if (watched == window && event->type() == QEvent::Close) {
            ui_.cancelled_ = true;
            ui_.leaving_ = true;
            event->ignore();
            return true;
        }
        if (!IsInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window) return false;
        if (!ui_.held_) return true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (ui_.waitCancel_ && ui_.waitCancel_->isVisible()) ui_.waitCancel_->click();
            else ui_.cancelled_ = true;
            return true;
        }
        const auto usable = [widget](const QWidget* control) {
            return control != nullptr && (control == widget || control->isAncestorOf(widget));
        };
        if (usable(ui_.waitCancel_.data())) return false;
        return std::none_of(ui_.waitUsable_.begin(), ui_.waitUsable_.end(),
                            [&usable](const QPointer<QWidget>& control) { return usable(control.data()); });
    }

private:
    QtUserInterface& ui_;
};

void QtUserInterface::Guard() {
    if (guard_ || unattended_ || !owner_) return;
    guard_ = std::make_unique<InputGuard>(*this);
}

void QtUserInterface::Unguard() {
    if (guard_ && !draining_) {
        // What reached the program while it worked comes now, and goes.
        draining_ = true;
        QApplication::processEvents();
        draining_ = false;
        guard_.reset();  // its filter goes with it
    }
    if (leaving_ && owner_) {
        // Once the connection's failure has come back to the event loop.
        QTimer::singleShot(0, owner_.data(), [this, owner = owner_] {
            leaving_ = false;
            if (owner) owner->close();
        });
    }
}

void QtUserInterface::UpdateHold() {
    const bool inSplash = splash_ && splash_->isVisible();
    const bool wanted = !unattended_ && owner_ && owner_->isVisible() && !inSplash &&
                        ((waiting_ && !waitInSplash_) || receiving_);
    if (wanted && !held_) Hold();
    else if (!wanted && held_) Release();
}

void QtUserInterface::Hold() {
    held_ = true;
    cancelled_ = false;
    Guard();
    focusBeforeHold_ = QApplication::focusWidget();
    if (waitHeld_) HoldArea(waitHeld_, waitUsable_, heldNow_);
    if (waitCancel_) {
        waitCancel_->show();
        waitCancel_->setFocus(Qt::OtherFocusReason);
    }
    if (heldChanged_) heldChanged_();
}

void QtUserInterface::Release() {
    held_ = false;
    for (const QPointer<QWidget>& widget : heldNow_) {
        if (widget) widget->setEnabled(true);
    }
    heldNow_.clear();
    if (waitCancel_) waitCancel_->hide();
    if (focusBeforeHold_ && focusBeforeHold_->isEnabled() && focusBeforeHold_->isVisible()) {
        focusBeforeHold_->setFocus(Qt::OtherFocusReason);
    }
    focusBeforeHold_.clear();
    if (heldChanged_) heldChanged_();
    if (busy_ == 0) Unguard();
}

bool QtUserInterface::ShowSessionWait(std::string_view text) {
    RequireTheWindowsThread();
    SetStatus(text);
    if (unattended_) return true;
    if (!waiting_) {
        waiting_ = true;
        waitInSplash_ = splash_ && splash_->isVisible();
        if (waitInSplash_) cancelled_ = false;
    }
    UpdateHold();
    if (waitInSplash_ && splash_) splash_->ShowWait(QString::fromUtf8(text.data(), qsizetype(text.size())));
    QApplication::processEvents();
    return !cancelled_;
}

void QtUserInterface::EndSessionWait() {
    if (!waiting_) return;
    waiting_ = false;
    waitInSplash_ = false;
    if (splash_) splash_->EndWait();
    UpdateHold();
}

bool QtUserInterface::GoOnReceiving() {
    if (!held_) return true;
    RequireTheWindowsThread();
    QApplication::processEvents();
    return !cancelled_;
}

void QtUserInterface::LeaveAfterTheWait() {
    if (!held_ && busy_ == 0) return;
    cancelled_ = true;
    leaving_ = true;
}

QString QtNameFilter(std::string_view filter) {
    QStringList names;
    const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
    for (qsizetype i = 0; i < parts.size(); i += 2) names << parts[i];
    return names.join(";;");
}

std::filesystem::path DialogStart(const FileDialog& dialog) {
    const std::filesystem::path name(dialog.fileName);
    if (dialog.folder.empty() || name.has_parent_path()) return name;
    if (name.empty()) return dialog.folder;
    return std::filesystem::path(dialog.folder) / name;
}

QWidget* QtUserInterface::BoxOwner() const {
    // A box asked for from a window that holds the program (the field map
    // window) belongs to that window.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) return modal;
    if (splash_ && splash_->isVisible()) return splash_.data();
    return owner_.data();
}

std::string QtUserInterface::ChooseFile(const FileDialog& dialog) {
    if (unattended_) return dialog.fileName;
    const QString filter = QtNameFilter(dialog.filter);
    const QString start = QString::fromStdString(DialogStart(dialog).string());
    CentredOverParent<QFileDialog> chooser(BoxOwner(), QString(), start, filter);
    if (dialog.kind == FileDialog::Kind::Save) {
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
    }
    if (chooser.exec() != QDialog::Accepted) return {};
    return chooser.selectedFiles().value(0).toStdString();
}

namespace {

// True when the two texts differ in their digits at most ("Loading 7 of 90
// transactions.." and "Loading 8 of 90 transactions..").
bool SameButForNumbers(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && a[i].isDigit()) ++i;
        while (j < b.size() && b[j].isDigit()) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a[i++] != b[j++]) return false;
    }
}

}  // namespace

void QtUserInterface::SetStatus(std::string_view text) {
    if (!status_) return;
    QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Messages one a line stand side by side in the bar; the tooltip holds
    // a status of several messages, or one too long for the bar, whole, a
    // paragraph a message.
    const bool several = shown.contains(QLatin1Char('\n'));
    if (several || shown.size() > kStatusWholeLength) {
        const QStringList messages = shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString whole;
        for (const QString& message : messages) whole += "<p>" + message.toHtmlEscaped() + "</p>";
        status_->setToolTip(whole);
        if (several) shown = messages.join(QStringLiteral("  "));
    } else if (!status_->toolTip().isEmpty()) {
        status_->setToolTip(QString());
    }
    status_->setText(shown);
    // The status bar paints now, also while a retrieval keeps the event
    // loop from running (a paint of the label alone: no other event is
    // handled; a click made meanwhile is dropped, InputGuard). A new status is painted at
    // once; a count that moves ("Loading i of n transactions..") at most
    // every 50 ms, so that a walk over many records does not spend its time
    // painting; a count between is painted by the next one or when the
    // event loop runs again.
    const bool moving = SameButForNumbers(shown, paintedText_);
    if (!moving || !statusPainted_.isValid() || statusPainted_.elapsed() >= kStatusPaintInterval) {
        status_->repaint();
        paintedText_ = shown;
        statusPainted_.start();
    }
}

void QtUserInterface::SetProgress(std::uint64_t done, std::uint64_t total) {
    if (progress_ && total == 0) progress_->hide();
    if (progress_ && total != 0) {
        // Per mille of the total: a bar's range is an int, a company's records may not be.
        progress_->setRange(0, 1000);
        progress_->setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total));
        if (!progress_->isVisible()) {
            progress_->show();
            // Laid out in the bar now: only the layout's own events are handled.
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        // Painted as the status is, while the retrieval keeps the event loop from running.
        progress_->repaint();
    }
    // While pages are still to come, the query can be given up.
    receiving_ = total != 0 && done < total;
    UpdateHold();
}

void QtUserInterface::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (busy_++ == 0) Guard();
        return;
    }
    QApplication::restoreOverrideCursor();
    if (busy_ > 0 && --busy_ == 0 && !held_) Unguard();
}

BoxAnswer QtUserInterface::ShowBox(const MessageBox& box) {
    // Nobody waits for a box of a program the user is leaving; a question
    // then takes the answer that does nothing (No, Cancel).
    if (unattended_ || leaving_) {
        std::cerr << box.title << ": " << box.text << '\n';
        if (!leaving_) return DefaultAnswer(box);
        switch (box.buttons) {
            case BoxButtons::Ok: return BoxAnswer::Ok;
            case BoxButtons::OkCancel: return BoxAnswer::Cancel;
            case BoxButtons::YesNo: return BoxAnswer::No;
        }
    }
    CentredOverParent<QMessageBox> message(BoxOwner());
    const QString title = QString::fromStdString(box.title);
    message.setWindowTitle(title);
    message.setText(QString::fromStdString(box.text).replace("\r\n", "\n"));
    switch (box.icon) {
        case BoxIcon::None: message.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Critical: message.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Question: message.setIcon(QMessageBox::Question); break;
        case BoxIcon::Exclamation: message.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Information: message.setIcon(QMessageBox::Information); break;
    }
    struct Choice {
        BoxAnswer answer;
        QMessageBox::StandardButton button;
    };
    std::vector<Choice> choices;
    switch (box.buttons) {
        case BoxButtons::Ok: choices = {{BoxAnswer::Ok, QMessageBox::Ok}}; break;
        case BoxButtons::OkCancel:
            choices = {{BoxAnswer::Ok, QMessageBox::Ok}, {BoxAnswer::Cancel, QMessageBox::Cancel}};
            break;
        case BoxButtons::YesNo:
            choices = {{BoxAnswer::Yes, QMessageBox::Yes}, {BoxAnswer::No, QMessageBox::No}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices) buttons |= choice.button;
    message.setStandardButtons(buttons);
    const BoxAnswer preset = DefaultAnswer(box);
    for (const Choice& choice : choices) {
        if (choice.answer == preset) message.setDefaultButton(choice.button);
    }
    // A box is at least as wide as its title, with room for the title
    // bar's icon and buttons, so that the window manager does not cut it.
    // Set last: the box lays itself out anew when its icon or buttons are
    // set, and a room given before that is gone.
    if (auto* grid = qobject_cast<QGridLayout*>(message.layout())) {
        const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
        const int width = metrics.horizontalAdvance(title) + kTitleBarRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    const int clicked = message.exec();
    for (const Choice& choice : choices) {
        if (clicked == choice.button) return choice.answer;
    }
    return box.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
}

}  // namespace tessaly::ui
