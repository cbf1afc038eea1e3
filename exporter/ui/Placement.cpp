// Centring a window over another or on its screen, and fitting it there.
#include "exporter/ui/Placement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tessaly::ui {
namespace {

// The room a window's frame takes on each side; none before it is framed.
QMargins FrameOf(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// A frame not known yet: a title bar and a border as the style draws them
// (none for a window without a frame, the splash).
QMargins ExpectedFrameOf(const QWidget& window) {
    const QMargins known = FrameOf(window);
    if (!known.isNull() || window.windowFlags().testFlag(Qt::FramelessWindowHint)) return known;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(border, title + border, border, border);
}

// The window `over` when it is shown, else none.
const QWidget* ShownWindow(const QWidget* over) {
    return over != nullptr && over->window()->isVisible() ? over->window() : nullptr;
}

// The screen `window` comes up on: that of the window it is shown over.
const QScreen* ScreenFor(const QWidget& window, const QWidget* shown) {
    const QScreen* screen = shown != nullptr ? shown->screen() : window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The frame `window` will have: its own once known, else as wide as that of
// the window it is shown over, else as the style draws one.
QMargins FrameFor(const QWidget& window, const QWidget* shown) {
    const QMargins own = FrameOf(window);
    if (!own.isNull()) return own;
    if (shown != nullptr && !FrameOf(*shown).isNull()) return FrameOf(*shown);
    return ExpectedFrameOf(window);
}

// Where `window` at its least size would not fit `room`, the parts of it
// that scroll get by with little room.
void MakeRoom(QWidget* window, const QSize& room) {
    const QList<FittingScrollArea*> parts = window->findChildren<FittingScrollArea*>();
    if (parts.isEmpty()) return;
    const auto lay = [window](bool shortOfRoom, const QList<FittingScrollArea*>& all) {
        for (FittingScrollArea* part : all) {
            part->SetShortOfRoom(shortOfRoom);
            // Every widget between the part and the window is asked its
            // sizes anew (a layout keeps its items' sizes until then).
            for (QWidget* up = part; up != nullptr && up != window; up = up->parentWidget()) up->updateGeometry();
        }
        if (window->layout() != nullptr) window->layout()->activate();
    };
    lay(false, parts);
    const QSize least = window->minimumSizeHint();
    if (least.width() > room.width() || least.height() > room.height()) lay(true, parts);
}

}  // namespace

void FillAvailableArea(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QSize room = screen->availableGeometry().size().shrunkBy(ExpectedFrameOf(*window));
    MakeRoom(window, room);
    window->resize(room.expandedTo(window->minimumSizeHint()).boundedTo(room));
    CentreOver(window, nullptr);
}

void FitAvailableArea(QWidget* window, const QWidget* over) {
    const QWidget* shown = ShownWindow(over);
    const QScreen* screen = ScreenFor(*window, shown);
    if (screen == nullptr) return;
    const QSize room = screen->availableGeometry().size().shrunkBy(FrameFor(*window, shown));
    MakeRoom(window, room);
    // A size Qt chose is the one the window asks for, cut to two thirds of
    // the screen: it asks for its whole size again, within the room.
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QSize fitted = wanted.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room));
    if (fitted != window->size()) window->resize(fitted);
}

void CentreOver(QWidget* window, const QWidget* over) {
    const QWidget* shown = ShownWindow(over);
    const QScreen* screen = ScreenFor(*window, shown);
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameFor(*window, shown);
    QRect placed(QPoint(0, 0), window->size().grownBy(frame));
    placed.moveCenter(shown != nullptr ? shown->frameGeometry().center() : area.center());
    // On the available area, as far as it fits (the top left stays on it).
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    // The window's own place inside the frame: a window manager that frames
    // it later puts the frame around it, where `placed` says.
    window->setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

FittingScrollArea::FittingScrollArea(QWidget* widget, QWidget* parent) : QScrollArea(parent) {
    setWidget(widget);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // not a stop of the Tab order: its controls are
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The widget's own background shows, as if no scroll area stood between.
    viewport()->setAutoFillBackground(false);
    widget->setAutoFillBackground(false);
}

QSize FittingScrollArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    return widget() != nullptr ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

QSize FittingScrollArea::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    const QSize own = widget() != nullptr ? widget()->minimumSizeHint() + QSize(frame, frame)
                                          : QScrollArea::minimumSizeHint();
    if (!shortOfRoom_) return own;
    // Room for a few lines of text and the scroll bars.
    const int line = fontMetrics().height();
    const QSize bars(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height());
    return (QSize(8 * line, 3 * line) + bars).boundedTo(own);
}

void FittingScrollArea::SetShortOfRoom(bool shortOfRoom) {
    if (shortOfRoom_ == shortOfRoom) return;
    shortOfRoom_ = shortOfRoom;
    updateGeometry();
}

}  // namespace tessaly::ui
