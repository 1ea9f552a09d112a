/*
 * Adds and reads list texts through the wide messages, converting on the way.
 */
#include "win/ComboBox.h"

#include <algorithm>

#include "win/Win32Util.h"

namespace tap::win {

void AddComboText(HWND combo, std::string_view text) {
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

std::string ComboText(HWND combo, int index) {
  const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == CB_ERR) return {};
  // One more place for the ending zero; the resize drops it, and turns a failed read (-1) into
  // empty text.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max<LRESULT>(
      0, SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())))));
  return FromWide(text);
}

}  // namespace tap::win
