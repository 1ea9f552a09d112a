// Small Win32 helpers: error texts, the program's file name, the user name, local time.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "model/Records.h"

namespace tap::win {

// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code);
std::string ModuleFileName();
// The logged-on user's name, or nothing when the system cannot tell.
std::optional<std::string> UserName();
// The local date and time as a day serial.
TDateTime Now();
// A text in the ANSI code page as the wide calls take it.
std::wstring ToWide(const std::string& text);
// The ANSI form of a name, or nothing when the code page cannot hold it exactly.
std::optional<std::string> ToAnsi(const std::wstring& name);
// The name as near as the code page comes (unheld characters become "?"), for messages.
std::string NearestAnsi(const std::wstring& name);

}  // namespace tap::win
