#include "win/Dialog.h"

#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "win/MessageBoxes.h"

namespace tap::win {

namespace {
std::vector<HWND>& OpenDialogs() {
  static std::vector<HWND> open;
  return open;
}
}  // namespace

Dialog::~Dialog() { Close(); }

bool Dialog::CreateModeless(int templateId, HWND owner) {
  return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner, &Dialog::StaticDlgProc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Dialog::Close() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Dialog::BringToFront() {
  if (!hwnd_) return false;
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
  return true;
}

INT_PTR CALLBACK Dialog::StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    OpenDialogs().push_back(hwnd);
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (!self) return FALSE;
  INT_PTR result = FALSE;
  bool handled = false;
  try {
    handled = self->HandleMessage(msg, wParam, lParam, result);
  } catch (const std::exception& e) {
    ShowError("%s", e.what());
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), hwnd), open.end());
    self->hwnd_ = nullptr;
    self->OnDestroyed();
  }
  if (handled && msg != WM_INITDIALOG) SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return handled ? (msg == WM_INITDIALOG ? result : TRUE) : FALSE;
}

bool IsModelessDialogMessage(MSG* msg) {
  for (HWND dlg : OpenDialogs())
    if (IsDialogMessageA(dlg, msg)) return true;
  return false;
}

void OpenWithShell(const std::string& target) {
  ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

}  // namespace tap::win
