/*
 * Reads a part's present text back from the status bar and sends the new one only when the two
 * differ.
 */
#include "win/StatusBar.h"

#include <commctrl.h>

#include "win/Win32Util.h"

namespace tap::win {

void SetStatusText(HWND status, int part, const std::string& text) {
  const std::wstring wide = ToWide(text);
  const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
  // One character more for the terminating null, cut off again before the comparison.
  std::wstring shown(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(shown.data()));
  shown.resize(static_cast<size_t>(LOWORD(length)));
  if (shown != wide)
    SendMessageW(status, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace tap::win
