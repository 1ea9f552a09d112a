#include "win/MessageLoop.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "win/Dialog.h"
#include "win/Idle.h"

namespace tap::win {

namespace {
// A message for the window's own handling: a modeless dialog's keys are its navigation.
void Handle(MSG& msg) {
  if (IsModelessDialogMessage(&msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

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
    Handle(msg);
  }
  QuitCode().reset();
  return static_cast<int>(msg.wParam);
}

bool ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    Handle(msg);
  }
  return true;
}

}  // namespace tap::win
