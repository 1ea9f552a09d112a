/*
 * Keeps callbacks in one map under growing numbers and runs them in the order they were added. A
 * run works from a snapshot of the numbers, so an updater added during it waits for the next run.
 */
#include "win/Idle.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <utility>
#include <vector>

namespace tap::win {

namespace {
std::map<int, std::function<void()>>& Updaters() {
  static std::map<int, std::function<void()>> updaters;
  return updaters;
}
}  // namespace

int AddIdleUpdater(std::function<void()> updater) {
  static int next = 0;
  Updaters().emplace(++next, std::move(updater));
  return next;
}

void RemoveIdleUpdater(int id) { Updaters().erase(id); }

void RunIdleUpdaters() {
  // An updater may remove itself or another one: walk a copy of the numbers.
  std::vector<int> ids;
  for (const auto& [id, fn] : Updaters()) ids.push_back(id);
  for (int id : ids) {
    const auto it = Updaters().find(id);
    // Removed by an updater that ran earlier in this same pass.
    if (it == Updaters().end()) continue;
    // Copied so that an updater erasing its own entry does not destroy the function being run.
    const std::function<void()> fn = it->second;
    fn();
  }
}

void InitControlClasses() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LINK_CLASS | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                           ICC_UPDOWN_CLASS | ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&icc);
}

}  // namespace tap::win
