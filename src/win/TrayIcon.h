// One icon in the taskbar's notification area, with a hint, a popup menu and balloons.
// A single left click is reported only when no second click follows within the system's
// double-click time; a double click runs the menu's default item; the right button opens
// the menu at once. The icon is added again when the taskbar is recreated.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "win/Menu.h"
#include "win/Window.h"

namespace tap::win {

enum class BalloonIcon { None, Info, Error };

struct Balloon {
  std::string Title;  // cut to 63 characters
  std::string Text;   // cut to 255 characters
  BalloonIcon Icon = BalloonIcon::None;
};

// The hidden window that receives an icon's clicks is named after the icon's number, so
// that a tool (or a test) can tell the program's icons apart.
constexpr const char* kTrayIconClass = "TapestrelTrayIcon";
inline std::string TrayIconWindowName(UINT id) { return "Tapestrel tray icon " + std::to_string(id); }
// What the taskbar sends that window for a click on the icon (the mouse message in lParam).
constexpr UINT kTrayCallbackMessage = WM_APP + 1;

class TrayIcon : public Window {
 public:
  explicit TrayIcon(UINT id);
  ~TrayIcon() override;

  void SetIcon(HICON icon);
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // The menu and the window that owns it while it is open (the program's main window).
  void SetPopupMenu(PopupMenu* menu, HWND owner) {
    menu_ = menu;
    menuOwner_ = owner;
  }
  PopupMenu* Menu() const { return menu_; }

  // Shows a balloon with a 10-second time-out.
  void ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon);
  const Balloon& LastBalloon() const { return lastBalloon_; }
  // How much longer the balloon shown last stays up (0 when none is showing).
  unsigned BalloonTimeLeft() const;
  std::function<void()> OnBalloonClosed;  // timed out or clicked away
  std::function<void()> OnBalloonClick;   // the balloon itself was clicked (before it closes)

  // Opens the menu at the cursor: owner becomes the foreground window first, and an empty
  // message is posted to it after the menu has closed, so the menu closes properly when
  // the user clicks elsewhere.
  // The menu never covers the icon itself.
  void PopupAtCursor(HWND owner);
  // Where the icon is on the screen; false when the taskbar does not say.
  bool IconRect(RECT& rect) const;
  // A small-icon-sized square around a point: the icon, when only the click tells where.
  static RECT AroundPoint(POINT pt);

  std::function<void()> OnClick;     // left click, after the double-click time
  std::function<void()> OnDblClick;  // before the default item runs

  // What the user's clicks do; the icon's messages call these, and tests may too.
  void Click();
  void DoubleClick();
  void RightClick();
  void BalloonClick();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Notify(DWORD message);
  NOTIFYICONDATAW Data() const;

  UINT id_;
  HICON icon_ = nullptr;
  std::string hint_;
  bool visible_ = false;
  bool added_ = false;
  PopupMenu* menu_ = nullptr;
  HWND menuOwner_ = nullptr;
  Balloon lastBalloon_;
  ULONGLONG balloonShownAt_ = 0;  // 0: none showing
  bool clickPending_ = false;
  bool swallowNextUp_ = false;
  UINT taskbarCreated_ = 0;
};

}  // namespace tap::win
