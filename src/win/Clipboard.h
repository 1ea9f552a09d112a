// Plain text on the clipboard.
#pragma once

#include <windows.h>

#include <string>

namespace tap::win {

// Puts text on the clipboard for owner's window; false when the clipboard is busy.
bool SetClipboardText(HWND owner, const std::string& text);
// The clipboard's text, empty when it holds none.
std::string ClipboardText(HWND owner);

}  // namespace tap::win
