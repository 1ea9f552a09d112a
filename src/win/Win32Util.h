// Small Win32 helpers: error texts, the program's file name, the user name, local time,
// what the user is doing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/Names.h"
#include "model/DateTime.h"

namespace tap::win {

// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code);
std::string ModuleFileName();
// The logged-on user's name, or nothing when the system cannot tell.
std::optional<std::string> UserName();
// The local date and time as a day serial.
TDateTime Now();
// The program's texts are UTF-8; the system's calls take UTF-16.
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);
// A file name as the file calls take it: past MAX_PATH in the form that lifts the limit.
std::wstring LongPath(std::string_view path);
// The system's ANSI code page, for the record files.
const ICodePage& SystemCodePage();

// A window's text, and a dialog item's.
std::string WindowText(HWND hwnd);
void SetWindowTextUtf8(HWND hwnd, std::string_view text);
std::string ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, std::string_view text);
int MessageBoxUtf8(HWND owner, std::string_view text, std::string_view caption, UINT type);

// A full-screen program, a presentation or a busy state that asks not to be disturbed.
bool UserNotDisturbed();
// The system's battery saver is on (Windows 10 and later; older ones never say so).
bool BatterySaverOn();
// The user's short time format for a local time ("14:30", "2:30 PM").
std::string ShortTimeText(TDateTime time);

}  // namespace tap::win
