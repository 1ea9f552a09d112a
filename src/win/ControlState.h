// Our own controls: each window keeps a state object (with the font its dialog gives it)
// from creation to destruction, and its class is registered once.
#pragma once

#include <windows.h>

namespace tap::win {

template <class State>
State* ControlState(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The messages every such control answers alike: the state made and freed with the
// window, the font kept and given back. True when the message is answered in full.
template <class State>
bool HandleControlState(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new State));
      return false;  // the default creation goes on
    case WM_NCDESTROY:
      delete ControlState<State>(hwnd);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return false;
    case WM_SETFONT:
      if (State* s = ControlState<State>(hwnd)) s->Font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      result = 0;
      return true;
    case WM_GETFONT: {
      const State* s = ControlState<State>(hwnd);
      result = reinterpret_cast<LRESULT>(s ? s->Font : nullptr);
      return true;
    }
    case WM_ERASEBKGND:
      result = 1;  // painted whole in WM_PAINT
      return true;
  }
  return false;
}

// Registers a window class of the program once (later calls do nothing).
void RegisterControlClass(const char* name, WNDPROC proc, LPCSTR cursor = reinterpret_cast<LPCSTR>(IDC_ARROW));

}  // namespace tap::win
