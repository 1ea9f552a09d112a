// A window whose messages go to a C++ object: one static window procedure finds the
// object stored at creation and calls its HandleMessage. Exceptions never cross back
// into Windows.
#pragma once

#include <windows.h>

namespace tap::win {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  // Registers the class on first use and creates the window. False on failure.
  bool CreateWindowOf(const char* className, const char* caption, DWORD style, DWORD exStyle, HWND parent,
                      HICON icon = nullptr);
  void DestroyHandle();
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs after the window is gone (WM_NCDESTROY); the object may still be in use.
  virtual void OnDestroyed() {}

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace tap::win
