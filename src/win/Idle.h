// The application's idle cycle: updaters that run each time the message queue has run
// empty (enabling rules of open windows), and the message loop that drives them.
#pragma once

#include <functional>

namespace tap::win {

// Returns a number for RemoveIdleUpdater.
int AddIdleUpdater(std::function<void()> updater);
void RemoveIdleUpdater(int id);
void RunIdleUpdaters();

// The program's message loop: keyboard navigation of modeless dialogs, idle updaters.
// Returns the exit code of WM_QUIT.
int RunMessageLoop();
// Ends RunMessageLoop with this code, also where a loop nested in the message being
// handled (a menu's, a message box's) takes the quit message for itself.
void RequestQuit(int exitCode);

// Registers the common-control classes the program's windows use.
void InitControlClasses();

}  // namespace tap::win
