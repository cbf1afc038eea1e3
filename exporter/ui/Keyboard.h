// Keyboard rules the program's windows share.
//
// A group of options (radio buttons of one exclusive QButtonGroup, or
// auto-exclusive ones of one parent) is one Tab stop, and Tab and Shift+Tab
// enter it on its checked option, so that Space or an arrow key changes
// nothing the user did not see chosen. Without a checked option (or with
// it disabled or hidden), the group's first usable option is its stop.
// Inside the group every arrow key chooses: Down and Right the next usable
// option, Up and Left the one before, round from the last to the first, as
// the options stand in their group (a row of options answers Down as a
// column answers Right).
//
// Return (and Enter) on a focused push button presses it, as Space does.
#pragma once

class QWidget;

namespace tessaly::ui {

// For every group of options inside `window`, now and after each change of
// its choice. Call once the window's controls are made.
void EnterOptionGroupsOnTheirChoice(QWidget* window);

// For every push button inside `window`.
void PressButtonsOnReturn(QWidget* window);

}  // namespace tessaly::ui
