// The program's one way of handling its message queue: the main loop, and the pump that
// long work, the tray menu and the Win32 tests run. Both give modeless dialogs their
// keyboard navigation and run the idle cycle's updaters as the main loop does.
#pragma once

#include <windows.h>

#include <functional>

namespace tap::win {

// The program's message loop: keyboard navigation of modeless dialogs, idle updaters.
// Returns the exit code of WM_QUIT.
int RunMessageLoop();
// Ends RunMessageLoop with this code, also where a loop nested in the message being
// handled (a menu's, a message box's) takes the quit message for itself.
void RequestQuit(int exitCode);

// Handles the messages waiting in the queue, so that a window repaints during long work.
// A WM_QUIT met there is posted again for the main loop and ends the pump: false then.
bool ProcessMessages();

// A function that posts message (without parameters) to window: how a worker's mailbox,
// or a window that closes, tells a window to look, from any thread.
inline std::function<void()> PostTo(HWND window, UINT message) {
  return [window, message] { PostMessageW(window, message, 0, 0); };
}

}  // namespace tap::win
