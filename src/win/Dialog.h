// A modeless dialog made from a DIALOGEX template, its messages routed to a C++ object.
// Keyboard navigation (Tab, Enter, Esc) works through the message loop's call of
// IsModelessDialogMessage.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/Win32Util.h"

namespace tap::win {

class Dialog {
 public:
  Dialog() = default;
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  HWND Handle() const { return hwnd_; }
  bool CreateModeless(int templateId, HWND owner);
  // A dialog inside another one (a page): the outer dialog's keyboard handling covers it.
  bool CreateChild(int templateId, HWND parent);
  // Shows the dialog modally over owner; returns the code it ended with (EndModal), or -1
  // when it could not be made. IDCANCEL ends it with IDCANCEL unless HandleMessage takes it.
  INT_PTR RunModal(int templateId, HWND owner);
  void EndModal(INT_PTR code) { EndDialog(hwnd_, code); }
  // For tests: runs once the next modal dialog is up and its own message loop is running.
  static void OnNextModal(std::function<void(Dialog&)> hook);
  void Close();
  // Brings the dialog to the front; false when it is not open.
  bool BringToFront();
  // A modeless dialog's look at a message for one of its windows before anything else;
  // true when it handled it.
  virtual bool PreTranslate(MSG*) { return false; }
  // The dots per inch the dialog is laid out for now.
  int Dpi() const { return dpi_; }

 protected:
  // Moved onto a monitor of another scale, the dialog's fonts, controls and list columns
  // were scaled already; what the dialog sized itself (pictures, image lists, stored
  // places) follows here, before the window takes its new size.
  virtual void OnDpiChanged(int /*oldDpi*/, int /*newDpi*/) {}
  // The messages nearly every dialog answers, decoded once here: a command (a button, a
  // menu item, a control's notification code), a common control's notification, a timer.
  // Each returns whether it handled the message; one not handled goes on to HandleMessage.
  virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
  virtual bool OnNotify(NMHDR& /*header*/, INT_PTR& /*result*/) { return false; }
  virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
  // Every other message. Returns whether it was handled; result is then the dialog's answer.
  virtual bool HandleMessage(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR& /*result*/) { return false; }
  virtual void OnDestroyed() {}

 private:
  friend class TabPages;  // a page's commands and notifications are its dialog's
  static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result);
  void ChangeDpi(int newDpi, const RECT& suggested);
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  std::vector<HFONT> fonts_;  // made for a new scale, freed with the dialog
  bool modal_ = false;
  bool child_ = false;
};

// For the message loop: true when msg was a keyboard message of an open modeless dialog.
bool IsModelessDialogMessage(MSG* msg);

// Gives a window a taskbar button of its own.
void SetAppWindow(HWND hwnd);
// The dots per inch a window is shown at: its monitor's where the system scales each
// monitor on its own (Windows 10 1607 and later), else the screen's (also for none).
int WindowDpi(HWND hwnd);
// Scales the fonts, the places and sizes of a window's controls (and theirs, for pages)
// and the columns of its report lists from one scale to another; fonts it made are added
// to fonts, for the caller to free.
void ScaleControls(HWND window, int oldDpi, int newDpi, std::vector<HFONT>& fonts);

// Greys or restores the close item of a window's system menu (and its close box).
void EnableCloseBox(HWND hwnd, bool enabled);
// Brings a window to the front, restoring it when it is minimised.
void BringFormToFront(HWND hwnd);
// Enables or disables a window only when its state differs. The idle cycle's enabling
// rules run after every message; one that touched a window each time would keep feeding
// the message loop (a repaint, a cancelled mode) and a modal loop above would never rest.
void SetEnabled(HWND hwnd, bool enabled);
// Enables or disables every control that lies inside a group box (the box itself stays).
void EnableGroupControls(HWND group, bool enabled);

}  // namespace tap::win
