#include "win/Dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "model/Text.h"
#include "win/ControlState.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"

namespace tap::win {

namespace {
std::vector<HWND>& OpenDialogs() {
  static std::vector<HWND> open;
  return open;
}
std::function<void(Dialog&)>& ModalHook() {
  static std::function<void(Dialog&)> hook;
  return hook;
}
// Posted to a modal dialog once it is up, to run the test's hook inside its loop.
constexpr UINT kRunModalHook = WM_APP + 40;
}  // namespace

void Dialog::OnNextModal(std::function<void(Dialog&)> hook) { ModalHook() = std::move(hook); }

INT_PTR Dialog::RunModal(int templateId, HWND owner) {
  modal_ = true;
  const INT_PTR code = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner,
                                      &Dialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
  modal_ = false;
  return code;
}

Dialog::~Dialog() { Close(); }

bool Dialog::CreateModeless(int templateId, HWND owner) {
  return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner, &Dialog::StaticDlgProc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool Dialog::CreateChild(int templateId, HWND parent) {
  child_ = true;
  return CreateModeless(templateId, parent);
}

void Dialog::Close() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Dialog::BringToFront() {
  if (!hwnd_) return false;
  BringFormToFront(hwnd_);
  return true;
}

void RegisterControlClass(const char* name, WNDPROC proc, LPCSTR cursor) {
  WNDCLASSA wc{};
  if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

int WindowDpi(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(hwnd, dc);
  return dpi;
}

void AddListColumns(HWND list, const std::vector<std::pair<const char*, int>>& columns) {
  const int dpi = WindowDpi(list);
  for (size_t i = 0; i < columns.size(); ++i) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<char*>(columns[i].first);
    col.cx = MulDiv(columns[i].second, dpi, 96);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col));
  }
}

std::string WindowText(HWND hwnd) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

int SpinBoxValue(HWND spin) {
  int lo = 0, hi = 0;
  SendMessageA(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  const std::string text = WindowText(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)));
  int32_t v = 0;
  if (!TryParseInt32(text, v)) v = static_cast<int32_t>(SendMessageA(spin, UDM_GETPOS32, 0, 0));
  return std::clamp<int>(v, std::min(lo, hi), std::max(lo, hi));
}

void BringFormToFront(HWND hwnd) {
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

namespace {
// The work area of the monitor the window is mostly on (the nearest one, if none).
std::optional<RECT> WorkAreaOf(HWND hwnd) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return std::nullopt;
  return mi.rcWork;
}
}  // namespace

POINT HeldToWorkArea(HWND hwnd, SIZE size) {
  const auto w = WorkAreaOf(hwnd);
  if (!w) return {size.cx, size.cy};
  return {std::min<LONG>(size.cx, w->right - w->left), std::min<LONG>(size.cy, w->bottom - w->top)};
}

void KeepOnWorkArea(HWND hwnd) {
  RECT r;
  const auto area = WorkAreaOf(hwnd);
  if (!GetWindowRect(hwnd, &r) || !area) return;
  const RECT& w = *area;
  const LONG x = std::max(w.left, std::min(r.left, w.right - (r.right - r.left)));
  const LONG y = std::max(w.top, std::min(r.top, w.bottom - (r.bottom - r.top)));
  if (x != r.left || y != r.top) SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EnableCloseBox(HWND hwnd, bool enabled) {
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (IsModelessDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

INT_PTR CALLBACK Dialog::StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    // A modal dialog has its own message loop; only modeless ones need the main loop's help.
    if (self->modal_) {
      if (ModalHook()) PostMessageA(hwnd, kRunModalHook, 0, 0);
    } else if (!self->child_) {
      OpenDialogs().push_back(hwnd);
    }
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (!self) return FALSE;
  if (msg == kRunModalHook) {
    std::function<void(Dialog&)> hook;
    hook.swap(ModalHook());
    ShowWindow(hwnd, SW_SHOW);  // as the dialog manager would once its queue is empty
    UpdateWindow(hwnd);
    if (hook) hook(*self);
    return TRUE;
  }
  // A modal dialog or menu over this one has run out of messages: the application is idle,
  // as far as the enabling rules of its windows go.
  if (msg == WM_ENTERIDLE) RunIdleUpdaters();
  INT_PTR result = FALSE;
  bool handled = false;
  try {
    handled = self->HandleMessage(msg, wParam, lParam, result);
  } catch (const std::exception& e) {
    ShowError("%s", e.what());
  }
  // Esc, the close box and a Cancel button end a modal dialog unless it handles them.
  if (!handled && self->modal_ && msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    self->EndModal(IDCANCEL);
    handled = true;
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), hwnd), open.end());
    self->hwnd_ = nullptr;
    self->OnDestroyed();
  }
  // A dialog made for a larger screen, or centred on one that has a taskbar, stays where it
  // can be used.
  if (msg == WM_INITDIALOG && !self->child_) KeepOnWorkArea(hwnd);
  if (handled && msg != WM_INITDIALOG) SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return handled ? (msg == WM_INITDIALOG ? result : TRUE) : FALSE;
}

bool IsModelessDialogMessage(MSG* msg) {
  for (HWND dlg : OpenDialogs()) {
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) continue;
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (self && self->PreTranslate(msg)) return true;
    return IsDialogMessageA(dlg, msg) != FALSE;
  }
  return false;
}

void SetAppWindow(HWND hwnd) {
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
}

void SetEnabled(HWND hwnd, bool enabled) {
  if (hwnd && (IsWindowEnabled(hwnd) != FALSE) != enabled) EnableWindow(hwnd, enabled);
}

void SetStatusText(HWND status, int part, const std::string& text) {
  const LRESULT length = SendMessageA(status, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0);
  std::string shown(static_cast<size_t>(LOWORD(length)) + 1, '\0');
  SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(shown.data()));
  shown.resize(static_cast<size_t>(LOWORD(length)));
  if (shown != text) SendMessageA(status, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
}

void EnableGroupControls(HWND group, bool enabled) {
  HWND parent = GetParent(group);
  RECT box;
  GetWindowRect(group, &box);
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    if (child != group && r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom)
      SetEnabled(child, enabled);
  }
}

void OpenWithShell(const std::string& target) {
  ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

}  // namespace tap::win
