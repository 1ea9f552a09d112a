/*
 * Keeps an icon in the notification area through Shell_NotifyIconW and turns the taskbar's
 * messages to a hidden window into callbacks and menu commands. The setters store their values
 * first and call the shell only while added_ is true, so Data can rebuild the whole icon at any
 * time, as it must after the taskbar restarts. Clicks arrive in HandleMessage, where a timer tells
 * a single click from a double one. balloonShownAt_ links ShowBalloon, BalloonTimeLeft and the
 * messages that close a balloon.
 */
#include "win/TrayIcon.h"

#include <shellapi.h>

#include <cstring>

#include "win/MessageLoop.h"
#include "win/Win32Util.h"

namespace tap::win {

namespace {
constexpr UINT_PTR kClickTimer = 1;
constexpr unsigned kBalloonTimeout = 10000;

// The text cut to what a field of the shell's structure holds (with its terminating zero),
// never between the two halves of a character.
std::wstring Cut(const std::string& text, size_t capacity) {
  std::wstring w = ToWide(text);
  if (w.size() < capacity) return w;
  // With a capacity of 64, a longer text keeps 63 units, or 62 when the 63rd is the first half of
  // a surrogate pair.
  size_t n = capacity - 1;
  if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
  return w.substr(0, n);
}

template <size_t N>
void CopyCut(wchar_t (&dest)[N], const std::string& text) {
  const std::wstring w = Cut(text, N);
  // The one extra unit is the terminating zero; it fits because Cut returns fewer than N units.
  std::memcpy(dest, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
}
}  // namespace

TrayIcon::TrayIcon(UINT id) : id_(id) {
  // A hidden top-level window: only those receive the taskbar's "TaskbarCreated" broadcast.
  CreateWindowOf(kTrayIconClass, TrayIconWindowName(id).c_str(), WS_POPUP, WS_EX_TOOLWINDOW, nullptr);
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

TrayIcon::~TrayIcon() { SetVisible(false); }

NOTIFYICONDATAW TrayIcon::Data() const {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = Handle();
  nid.uID = id_;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kTrayCallbackMessage;
  nid.hIcon = icon_;
  CopyCut(nid.szTip, hint_);
  return nid;
}

bool TrayIcon::Notify(DWORD message) {
  NOTIFYICONDATAW nid = Data();
  return Shell_NotifyIconW(message, &nid) != FALSE;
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
  // visible_ is what the caller wants, added_ what the shell accepted. When adding fails they
  // differ, and the next SetVisible(true) or a new taskbar tries again.
  visible_ = visible;
  if (visible && !added_)
    added_ = Notify(NIM_ADD);
  else if (!visible && added_) {
    Notify(NIM_DELETE);
    added_ = false;
    balloonShownAt_ = 0;
  }
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon) {
  // Recorded even while the icon is absent, so LastBalloon tells what was asked for last, already
  // cut to the shell's field sizes.
  lastBalloon_ = Balloon{FromWide(Cut(title, 64)), FromWide(Cut(text, 256)), icon};
  if (!added_) return;
  NOTIFYICONDATAW nid = Data();
  // Replaces the flags from Data, so this change touches the balloon and leaves icon, hint and
  // callback message as they are.
  nid.uFlags = NIF_INFO;
  nid.uTimeout = kBalloonTimeout;
  nid.dwInfoFlags = icon == BalloonIcon::Error ? NIIF_ERROR : icon == BalloonIcon::Info ? NIIF_INFO : NIIF_NONE;
  CopyCut(nid.szInfoTitle, lastBalloon_.Title);
  CopyCut(nid.szInfo, lastBalloon_.Text);
  if (Shell_NotifyIconW(NIM_MODIFY, &nid)) balloonShownAt_ = GetTickCount64();
}

unsigned TrayIcon::BalloonTimeLeft() const {
  if (!balloonShownAt_ || !added_) return 0;
  const ULONGLONG shown = GetTickCount64() - balloonShownAt_;
  return shown >= kBalloonTimeout ? 0 : static_cast<unsigned>(kBalloonTimeout - shown);
}

void TrayIcon::PopupAtCursor(HWND owner) {
  if (!menu_) return;
  POINT pt;
  if (!GetCursorPos(&pt)) return;
  SetForegroundWindow(owner);
  if (!ProcessMessages()) return;  // the session is ending
  // Where the taskbar does not tell (older shells, Wine), the icon is where the click was.
  RECT icon;
  if (!IconRect(icon)) icon = AroundPoint(pt);
  menu_->Track(owner, pt, &icon);
  PostMessageW(owner, WM_NULL, 0, 0);
}

RECT TrayIcon::AroundPoint(POINT pt) {
  // A small icon of 16 pixels gives 16 / 2 + 2 = 10 to either side, a square of 20 with a margin
  // of 2 around the icon.
  const int cx = GetSystemMetrics(SM_CXSMICON) / 2 + 2, cy = GetSystemMetrics(SM_CYSMICON) / 2 + 2;
  return RECT{pt.x - cx, pt.y - cy, pt.x + cx, pt.y + cy};
}

bool TrayIcon::IconRect(RECT& rect) const {
  if (!added_) return false;
  NOTIFYICONIDENTIFIER id{};
  id.cbSize = sizeof id;
  id.hWnd = Handle();
  id.uID = id_;
  return SUCCEEDED(Shell_NotifyIconGetRect(&id, &rect)) && rect.right > rect.left && rect.bottom > rect.top;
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

void TrayIcon::BalloonClick() {
  if (OnBalloonClick) OnBalloonClick();
}

LRESULT TrayIcon::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTrayCallbackMessage) {
    switch (static_cast<UINT>(lParam)) {
      case WM_LBUTTONUP:
        // A double click arrives as up, double click, up. The first release starts the timer, the
        // double click cancels it, and this flag keeps the second release from starting it again.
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
      case WM_RBUTTONUP: RightClick(); break;
      // A clicked balloon closes as well, so this runs on into the time-out case. Clearing
      // balloonShownAt_ there before the callback keeps OnBalloonClosed to one call per balloon.
      case NIN_BALLOONUSERCLICK: BalloonClick(); [[fallthrough]];
      case NIN_BALLOONTIMEOUT:
        if (balloonShownAt_) {
          balloonShownAt_ = 0;
          if (OnBalloonClosed) OnBalloonClosed();
        }
        break;
    }
    return 0;
  }
  if (msg == WM_TIMER && wParam == kClickTimer) {
    // A system timer repeats until it is killed, and Click may run for long, so it is stopped
    // before the callback.
    KillTimer(Handle(), kClickTimer);
    if (clickPending_) {
      clickPending_ = false;
      Click();
    }
    return 0;
  }
  // The number is registered at run time and cannot be a case label. It is 0 when registering
  // failed, and without the first test WM_NULL, which is also 0, would match.
  if (taskbarCreated_ && msg == taskbarCreated_) {
    added_ = false;  // the new taskbar knows nothing of us
    if (visible_) added_ = Notify(NIM_ADD);
    return 0;
  }
  return Window::HandleMessage(msg, wParam, lParam);
}

}  // namespace tap::win
