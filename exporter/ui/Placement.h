// Where the program's windows come up on screen, and how they fit it.
//
// A box (a message box, a file dialog, the field map window, the About
// box) comes up centred over the window it belongs to: the splash while the
// program starts, the main window after. A window belonging to none (the
// splash, the main window at its first show) is centred on the available
// area of its screen. Every window stays on that area as far as it fits,
// and a box larger than that area is made smaller to fit it, at any scale:
// the part of a window that can take less room than it asks for (a list of
// facts, a tab's controls) stands in a FittingScrollArea, which scrolls
// only when the window would not fit its screen otherwise. A window
// manager frames a window only once it is on screen: until then a box's
// frame is taken to be as wide as that of the window it is centred over,
// and any other's as the style draws a title bar and a border; the
// window's own place inside its frame is set, so that the frame comes
// where it was meant to.
#pragma once

#include <QScrollArea>

class QShowEvent;
class QWidget;

namespace tessaly::ui {

// The first size of a main window: the whole available area of its screen,
// frame included, so that its grid shows all the rows the screen has room
// for, and never more than that area; centred there.
void FillAvailableArea(QWidget* window);

// The size of `window` (about to be shown) made to fit the available area
// of the screen it comes up on (that of `over`, when shown), frame
// included: the size it asks for, or the one it was given, at most that
// area.
void FitAvailableArea(QWidget* window, const QWidget* over);

// Moves `window` (its size final, about to be shown) so that its middle is
// over the middle of `over`, or of its screen's available area when `over`
// is null or not shown.
void CentreOver(QWidget* window, const QWidget* over);

// A scroll area that asks for the whole room of its widget (a plain one asks
// for at most 36 by 24 lines) and, in a window that would not fit its
// screen otherwise, gets by with the room of a few lines: where the window
// has the room, the widget stands whole, without scroll bars and without a
// frame; where it has not, the widget scrolls. FillAvailableArea and
// FitAvailableArea say which it is.
class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget* widget, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void SetShortOfRoom(bool shortOfRoom);

private:
    bool shortOfRoom_ = false;
};

// The box `Dialog` (QMessageBox, QFileDialog) fitted to its screen and
// centred over its parent window as it shows, once it has taken its size.
template <class Dialog>
class CentredOverParent : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        FitAvailableArea(this, this->parentWidget());
        CentreOver(this, this->parentWidget());
    }
};

}  // namespace tessaly::ui
