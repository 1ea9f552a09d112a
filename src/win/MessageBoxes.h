// Message boxes of the whole program.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tap::win {

// "Error" box with an error icon and OK.
void ShowError(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// A notice under the program's name, with an information icon and OK.
void ShowInfo(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// "Confirmation" box with Yes and No (No the default) and a warning icon; true for Yes.
bool AskConfirm(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// A question under the program's name with Yes (the default) and No; true for Yes.
bool Ask(const std::string& text);

// The window that owns message boxes when no window of the program is active.
void SetApplicationWindow(HWND hwnd);

// Lets a test answer message boxes without a person: called instead of MessageBox with
// the text, the caption and the flags, it returns the button pressed.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, UINT flags)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace tap::win
