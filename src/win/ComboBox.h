// Combo boxes: their list's texts as UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tap::win {

// A combo box's list: a text added at its end, and the text of an entry.
void AddComboText(HWND combo, std::string_view text);
std::string ComboText(HWND combo, int index);

}  // namespace tap::win
