// The application's idle cycle: updaters that run each time the message queue has run
// empty (enabling rules of open windows); win/MessageLoop drives them.
#pragma once

#include <functional>

namespace tap::win {

// Returns a number for RemoveIdleUpdater.
int AddIdleUpdater(std::function<void()> updater);
void RemoveIdleUpdater(int id);
void RunIdleUpdaters();

// Registers the common-control classes the program's windows use.
void InitControlClasses();

}  // namespace tap::win
