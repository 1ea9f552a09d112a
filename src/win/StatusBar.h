// Status bars: a part's text.
#pragma once

#include <windows.h>

#include <string>

namespace tap::win {

// Sets the text of a status bar's part only when it differs (a new text repaints the part).
void SetStatusText(HWND status, int part, const std::string& text);

}  // namespace tap::win
