// Windows kept where they can be used: within the work area of their monitor.
#pragma once

#include <windows.h>

namespace tap::win {

// A window size no larger than the work area of the monitor the window is on, so that a
// least size never pushes the window's edges (and its buttons) off a small screen.
POINT HeldToWorkArea(HWND hwnd, SIZE size);
// The client size a dialog's template (an extended one) lays its controls out for, in the
// dialog's pixels; the dialog may have been made smaller (no window is made larger than
// the screen). Its present client size when the template cannot be read.
SIZE TemplateClientSize(HWND dialog, int templateId);
// Moves a window into the work area of the monitor it is mostly on; one larger than that
// area keeps its title bar and top-left corner on screen.
void KeepOnWorkArea(HWND hwnd);

}  // namespace tap::win
