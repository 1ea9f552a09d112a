// The standard input box: a prompt, one line of text, OK and Cancel.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tap::win {

// What the box checks of the text, so that a text it cannot take never closes it: AsTyped
// gives a note shown under the text as it is typed (empty: none), and OK does nothing while
// there is one; OnOk, asked at OK, may refuse (having told why), and the box stays open
// with the text as typed.
struct InputCheck {
  std::function<std::string(const std::string&)> AsTyped;
  std::function<bool(const std::string&)> OnOk;
};

// True when the user confirmed with OK; value then holds the text. With maxLength, the
// box takes no more characters than that (a longer value is shown cut).
bool InputQuery(HWND owner, const std::string& caption, const std::string& prompt, std::string& value,
                size_t maxLength = 0, const InputCheck& check = {});

}  // namespace tap::win
