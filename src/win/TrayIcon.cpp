#include "win/TrayIcon.h"

#include <shellapi.h>

#include <cstring>

namespace tap::win {

namespace {
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr UINT_PTR kClickTimer = 1;

void CopyCut(char* dest, size_t capacity, const std::string& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}
}  // namespace

TrayIcon::TrayIcon(UINT id) : id_(id) {
  // A hidden top-level window: only those receive the taskbar's "TaskbarCreated" broadcast.
  CreateWindowOf("TapestrelTrayIcon", "", WS_POPUP, WS_EX_TOOLWINDOW, nullptr);
  taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
}

TrayIcon::~TrayIcon() { SetVisible(false); }

NOTIFYICONDATAA TrayIcon::Data() const {
  NOTIFYICONDATAA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = Handle();
  nid.uID = id_;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kCallbackMessage;
  nid.hIcon = icon_;
  CopyCut(nid.szTip, sizeof nid.szTip, hint_);
  return nid;
}

bool TrayIcon::Notify(DWORD message) {
  NOTIFYICONDATAA nid = Data();
  return Shell_NotifyIconA(message, &nid) != FALSE;
}

void TrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  if (added_) Notify(NIM_MODIFY);
}

void TrayIcon::SetHint(const std::string& hint) {
  hint_ = hint;
  if (added_) Notify(NIM_MODIFY);
}

void TrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  if (visible && !added_)
    added_ = Notify(NIM_ADD);
  else if (!visible && added_) {
    Notify(NIM_DELETE);
    added_ = false;
  }
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon) {
  lastBalloon_ = Balloon{title.substr(0, 63), text.substr(0, 255), icon};
  if (!added_) return;
  NOTIFYICONDATAA nid = Data();
  nid.uFlags = NIF_INFO;
  nid.uTimeout = 10000;
  nid.dwInfoFlags = icon == BalloonIcon::Error ? NIIF_ERROR : icon == BalloonIcon::Info ? NIIF_INFO : NIIF_NONE;
  CopyCut(nid.szInfoTitle, sizeof nid.szInfoTitle, lastBalloon_.Title);
  CopyCut(nid.szInfo, sizeof nid.szInfo, lastBalloon_.Text);
  Shell_NotifyIconA(NIM_MODIFY, &nid);
}

void TrayIcon::PopupAtCursor(HWND owner) {
  if (!menu_) return;
  POINT pt;
  if (!GetCursorPos(&pt)) return;
  SetForegroundWindow(owner);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  menu_->Track(owner, pt);
  PostMessageA(owner, WM_NULL, 0, 0);
}

void TrayIcon::Click() {
  if (OnClick) OnClick();
}

void TrayIcon::DoubleClick() {
  if (OnDblClick) OnDblClick();
  if (menu_)
    if (MenuItem* item = menu_->DefaultItem()) ClickIfEnabled(*item);
}

void TrayIcon::RightClick() { PopupAtCursor(menuOwner_ ? menuOwner_ : Handle()); }

LRESULT TrayIcon::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kCallbackMessage) {
    switch (static_cast<UINT>(lParam)) {
      case WM_LBUTTONUP:
        if (swallowNextUp_) {  // the release that ends a double click
          swallowNextUp_ = false;
        } else {
          clickPending_ = true;
          SetTimer(Handle(), kClickTimer, GetDoubleClickTime(), nullptr);
        }
        break;
      case WM_LBUTTONDBLCLK:
        KillTimer(Handle(), kClickTimer);
        clickPending_ = false;
        swallowNextUp_ = true;
        DoubleClick();
        break;
      case WM_RBUTTONUP:
        RightClick();
        break;
    }
    return 0;
  }
  if (msg == WM_TIMER && wParam == kClickTimer) {
    KillTimer(Handle(), kClickTimer);
    if (clickPending_) {
      clickPending_ = false;
      Click();
    }
    return 0;
  }
  if (taskbarCreated_ && msg == taskbarCreated_) {
    added_ = false;  // the new taskbar knows nothing of us
    if (visible_) added_ = Notify(NIM_ADD);
    return 0;
  }
  return Window::HandleMessage(msg, wParam, lParam);
}

}  // namespace tap::win
