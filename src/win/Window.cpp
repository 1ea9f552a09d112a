/*
 * CreateWindowOf hands the object to CreateWindowExW as its last argument; StaticWndProc picks it
 * up at WM_NCCREATE, keeps it in the window's user data and sends messages to HandleMessage until
 * WM_NCDESTROY cuts both links. So hwnd_ is already set while CreateWindowExW is still running,
 * and returns to null however the window is destroyed.
 */
#include "win/Window.h"

#include <exception>

#include "win/MessageBoxes.h"
#include "win/Win32Util.h"

namespace tap::win {

// The derived part is already gone here, so messages sent by this destruction reach Window's own
// HandleMessage and OnDestroyed. A derived class that needs its overrides to run must call
// DestroyHandle in its own destructor.
Window::~Window() { DestroyHandle(); }

void Window::DestroyHandle() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::CreateWindowOf(const char* className, const char* caption, DWORD style, DWORD exStyle, HWND parent,
                            HICON icon) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  const std::wstring name = ToWide(className);
  WNDCLASSEXW wc{};
  // Registration happens once per class name, so later windows of that class keep the first one's
  // icon.
  if (!GetClassInfoExW(inst, name.c_str(), &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Window::StaticWndProc;
    wc.hInstance = inst;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc)) return false;
  }
  return CreateWindowExW(exStyle, name.c_str(), ToWide(caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, inst, this) != nullptr;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK Window::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is stored
  // yet.
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // Forget the object before the handle dies so no late message reaches it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    LRESULT r = 0;
    try {
      r = self->HandleMessage(msg, wParam, lParam);
    } catch (...) {
    }
    // Cleared only after HandleMessage, whose default needs the handle, and before OnDestroyed,
    // which sees a null Handle().
    self->hwnd_ = nullptr;
    self->OnDestroyed();
    return r;
  }
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    ShowError("%s", e.what());
  } catch (...) {
    ShowError("An unexpected error occurred.");
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace tap::win
