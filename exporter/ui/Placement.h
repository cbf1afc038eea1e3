// Where the program's windows come up on screen.
//
// A box (a message box, a file dialog, the field map window, the About
// box) comes up centred over the window it belongs to: the splash while the
// program starts, the main window after. A window belonging to none (the
// splash, the main window at its first show) is centred on the available
// area of its screen. Every window stays on that area as far as it fits.
// A window manager frames a window only once it is on screen: until then a
// box's frame is taken to be as wide as that of the window it is centred
// over, and a main window's as the style draws a title bar and a border.
#pragma once

class QShowEvent;
class QWidget;

namespace tessaly::ui {

// The first size of a main window: the whole available area of its screen,
// frame included, so that its grid shows all the rows the screen has room
// for, and never more than that area; centred there.
void FillAvailableArea(QWidget* window);

// Moves `window` (its size final, about to be shown) so that its middle is
// over the middle of `over`, or of its screen's available area when `over`
// is null or not shown.
void CentreOver(QWidget* window, const QWidget* over);

// The box `Dialog` (QMessageBox, QFileDialog) centred over its parent
// window as it shows, once it has taken its size.
template <class Dialog>
class CentredOverParent : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        CentreOver(this, this->parentWidget());
    }
};

}  // namespace tessaly::ui
