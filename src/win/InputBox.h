// The standard input box: a prompt, one line of text, OK and Cancel.
#pragma once

#include <windows.h>

#include <string>

namespace tap::win {

// True when the user confirmed with OK; value then holds the text. With maxLength, the
// box takes no more characters than that (a longer value is shown cut).
bool InputQuery(HWND owner, const std::string& caption, const std::string& prompt, std::string& value,
                size_t maxLength = 0);

}  // namespace tap::win
