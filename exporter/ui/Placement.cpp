// Centring a window over another or on its screen.
#include "exporter/ui/Placement.h"

#include <QGuiApplication>
#include <QScreen>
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

// A frame not known yet: a title bar and a border as the style draws them.
QMargins ExpectedFrameOf(const QWidget& window) {
    const QMargins known = FrameOf(window);
    if (!known.isNull()) return known;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(border, title + border, border, border);
}

}  // namespace

void FillAvailableArea(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QSize room = screen->availableGeometry().size().shrunkBy(ExpectedFrameOf(*window));
    window->resize(room.expandedTo(window->minimumSizeHint()).boundedTo(room));
    CentreOver(window, nullptr);
}

void CentreOver(QWidget* window, const QWidget* over) {
    const QWidget* shown = over != nullptr && over->window()->isVisible() ? over->window() : nullptr;
    const QScreen* screen = shown != nullptr ? shown->screen() : window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    QMargins frame = FrameOf(*window);
    if (frame.isNull() && shown != nullptr) frame = FrameOf(*shown);
    QRect placed(QPoint(0, 0), window->size().grownBy(frame));
    placed.moveCenter(shown != nullptr ? shown->frameGeometry().center() : area.center());
    // On the available area, as far as it fits (the top left stays on it).
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    window->move(placed.topLeft());  // the frame's top left
}

}  // namespace tessaly::ui
