/*
 * Each box goes through Box, which asks the hook when one is set and otherwise shows a system
 * message box. The printf-like functions format their arguments first; Ask hands its text on as it
 * is, so a percent sign in it stays a percent sign. The hook and the fallback owner are plain
 * globals without a lock.
 */
#include "win/MessageBoxes.h"

#include <cstdarg>

#include "model/Text.h"
#include "win/Win32Util.h"

namespace tap::win {

namespace {

HWND g_appWindow = nullptr;
MessageBoxHook g_hook;

int Box(const std::string& text, const char* caption, UINT flags) {
  if (g_hook) return g_hook(text, caption, flags);
  // GetActiveWindow sees only the calling thread's windows, so it is null while another program is
  // in front.
  HWND owner = GetActiveWindow();
  if (!owner) owner = g_appWindow;
  return MessageBoxUtf8(owner, text, caption, flags);
}

}  // namespace

void SetApplicationWindow(HWND hwnd) { g_appWindow = hwnd; }
void SetMessageBoxHook(MessageBoxHook hook) { g_hook = std::move(hook); }

namespace {
int FormattedBox(const char* caption, UINT flags, const char* fmt, va_list args) {
  return Box(FormatV(fmt, args), caption, flags);
}
}  // namespace

void ShowError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormattedBox("Error", MB_OK | MB_ICONERROR, fmt, args);
  va_end(args);
}

void ShowInfo(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormattedBox("Tapestrel", MB_OK | MB_ICONINFORMATION, fmt, args);
  va_end(args);
}

bool AskConfirm(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int answer = FormattedBox("Confirmation", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, fmt, args);
  va_end(args);
  return answer == IDYES;
}

bool Ask(const std::string& text) {
  return Box(text, "Tapestrel", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

}  // namespace tap::win
