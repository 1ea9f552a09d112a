#include "win/Idle.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "win/Dialog.h"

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
    if (it == Updaters().end()) continue;
    const std::function<void()> fn = it->second;
    fn();
  }
}

namespace {
std::optional<int>& QuitCode() {
  static std::optional<int> code;
  return code;
}
}  // namespace

void RequestQuit(int exitCode) {
  QuitCode() = exitCode;
  PostQuitMessage(exitCode);
}

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) RunIdleUpdaters();
    // A loop nested in the last message (a menu, a message box) may have taken the quit
    // message for one of its own.
    if (const std::optional<int> code = std::exchange(QuitCode(), std::nullopt)) return *code;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    if (IsModelessDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  QuitCode().reset();
  return static_cast<int>(msg.wParam);
}

void InitControlClasses() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LINK_CLASS | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                           ICC_UPDOWN_CLASS | ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&icc);
}

}  // namespace tap::win
