/*
 * Registers a window class for the program's module.
 */
#include "win/ControlState.h"

#include <string>

#include "win/Win32Util.h"

namespace tap::win {

void RegisterControlClass(const char* name, WNDPROC proc, LPCSTR cursor) {
  const std::wstring wide = ToWide(name);
  WNDCLASSW wc{};
  // A name already registered keeps its first procedure and cursor; those of a later call are
  // ignored.
  if (GetClassInfoW(GetModuleHandleW(nullptr), wide.c_str(), &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorA(nullptr, cursor);
  wc.lpszClassName = wide.c_str();
  RegisterClassW(&wc);
}

}  // namespace tap::win
