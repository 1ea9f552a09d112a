#include "win/Dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "model/Text.h"
#include "win/ControlState.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"
#include "win/WorkArea.h"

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
  const INT_PTR code = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                                       &Dialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
  modal_ = false;
  return code;
}

Dialog::~Dialog() { Close(); }

bool Dialog::CreateModeless(int templateId, HWND owner) {
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, &Dialog::StaticDlgProc,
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

namespace {
// A function of user32 that older versions of Windows lack.
template <typename Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// Since Windows 10 1703 the dialog manager rescales dialogs itself; ours does it on every
// version, together with what the dialogs drew and sized themselves, so the system's own
// is turned off (it would scale twice).
void TakeOverDpiScaling(HWND hwnd) {
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  using SetBehavior = BOOL(WINAPI*)(HWND, int, int);
  if (auto set = User32Function<SetBehavior>("SetDialogDpiChangeBehavior")) set(hwnd, kDisableAll, kDisableAll);
}

// A font like the given one at another scale, made once per font for all controls.
HFONT ScaledFont(HFONT font, int oldDpi, int newDpi, std::map<HFONT, HFONT>& made, std::vector<HFONT>& fonts) {
  if (!font) return nullptr;
  if (auto found = made.find(font); found != made.end()) return found->second;
  LOGFONTW lf{};
  if (!GetObjectW(font, sizeof lf, &lf)) return nullptr;
  lf.lfHeight = MulDiv(lf.lfHeight, newDpi, oldDpi);
  lf.lfWidth = MulDiv(lf.lfWidth, newDpi, oldDpi);
  HFONT scaled = CreateFontIndirectW(&lf);
  if (scaled) fonts.push_back(scaled);
  made[font] = scaled;
  return scaled;
}

void ScaleChildren(HWND parent, int oldDpi, int newDpi, std::map<HFONT, HFONT>& made, std::vector<HFONT>& fonts) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    auto scale = [&](LONG v) { return MulDiv(v, newDpi, oldDpi); };
    SetWindowPos(child, nullptr, scale(r.left), scale(r.top), scale(r.right) - scale(r.left),
                 scale(r.bottom) - scale(r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    if (HFONT f =
            ScaledFont(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), oldDpi, newDpi, made, fonts))
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, WC_LISTVIEWA) == 0) {
      HWND header = reinterpret_cast<HWND>(SendMessageW(child, LVM_GETHEADER, 0, 0));
      const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
      for (int c = 0; c < columns; ++c)
        SendMessageW(child, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                     MulDiv(static_cast<int>(SendMessageW(child, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)),
                            newDpi, oldDpi));
    } else if (lstrcmpA(cls, "#32770") == 0 || lstrcmpiA(cls, WC_TABCONTROLA) == 0) {
      // The pages of a tab control are dialogs of their own, with controls of their own;
      // other controls place (and give their font to) their inner windows themselves.
      ScaleChildren(child, oldDpi, newDpi, made, fonts);
    }
  }
}
}  // namespace

void ScaleControls(HWND window, int oldDpi, int newDpi, std::vector<HFONT>& fonts) {
  if (oldDpi <= 0 || newDpi <= 0 || oldDpi == newDpi) return;
  std::map<HFONT, HFONT> made;
  if (HFONT f =
          ScaledFont(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), oldDpi, newDpi, made, fonts))
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  ScaleChildren(window, oldDpi, newDpi, made, fonts);
}

void Dialog::ChangeDpi(int newDpi, const RECT& suggested) {
  const int oldDpi = dpi_;
  if (newDpi > 0 && newDpi != oldDpi) {
    // The fonts made for the scale before are no longer any control's once they are replaced.
    std::vector<HFONT> previous;
    previous.swap(fonts_);
    ScaleControls(hwnd_, oldDpi, newDpi, fonts_);
    for (HFONT f : previous) DeleteObject(f);
    dpi_ = newDpi;
    OnDpiChanged(oldDpi, newDpi);
  }
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

int WindowDpi(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static const GetDpi forWindow = User32Function<GetDpi>("GetDpiForWindow");
  if (hwnd && forWindow) {
    if (const UINT dpi = forWindow(hwnd)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(hwnd);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(hwnd, dc);
  return dpi;
}

void BringFormToFront(HWND hwnd) {
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

void EnableCloseBox(HWND hwnd, bool enabled) {
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

INT_PTR CALLBACK Dialog::StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    self->dpi_ = WindowDpi(hwnd);
    TakeOverDpiScaling(hwnd);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    // A modal dialog has its own message loop; only modeless ones need the main loop's help.
    if (self->modal_) {
      if (ModalHook()) PostMessageW(hwnd, kRunModalHook, 0, 0);
    } else if (!self->child_) {
      OpenDialogs().push_back(hwnd);
    }
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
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
  if (msg == WM_DPICHANGED && !self->child_) {
    self->ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    return TRUE;
  }
  INT_PTR result = FALSE;
  bool handled = false;
  try {
    handled = self->Dispatch(msg, wParam, lParam, result);
  } catch (const std::exception& e) {
    ShowError("%s", e.what());
  } catch (...) {
    ShowError("An unexpected error occurred.");  // nothing may cross into the system's code
  }
  // Esc, the close box and a Cancel button end a modal dialog unless it handles them.
  if (!handled && self->modal_ && msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    self->EndModal(IDCANCEL);
    handled = true;
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), hwnd), open.end());
    self->hwnd_ = nullptr;
    for (HFONT f : self->fonts_) DeleteObject(f);
    self->fonts_.clear();
    self->OnDestroyed();
  }
  // A dialog made for a larger screen, or centred on one that has a taskbar, stays where it
  // can be used.
  if (msg == WM_INITDIALOG && !self->child_) KeepOnWorkArea(hwnd);
  if (handled && msg != WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return handled ? (msg == WM_INITDIALOG ? result : TRUE) : FALSE;
}

bool Dialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return true;
      break;
    case WM_NOTIFY:
      if (OnNotify(*reinterpret_cast<NMHDR*>(lParam), result)) return true;
      break;
    case WM_TIMER:
      if (OnTimer(wParam)) return true;
      break;
  }
  return HandleMessage(msg, wParam, lParam, result);
}

bool IsModelessDialogMessage(MSG* msg) {
  for (HWND dlg : OpenDialogs()) {
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) continue;
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    if (self && self->PreTranslate(msg)) return true;
    return IsDialogMessageW(dlg, msg) != FALSE;
  }
  return false;
}

void SetAppWindow(HWND hwnd) {
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
}

void SetEnabled(HWND hwnd, bool enabled) {
  if (hwnd && (IsWindowEnabled(hwnd) != FALSE) != enabled) EnableWindow(hwnd, enabled);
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

}  // namespace tap::win
