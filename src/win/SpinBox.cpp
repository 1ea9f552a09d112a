/*
 * Reads a number box through its up-down control, preferring the typed text to the control's
 * position.
 */
#include "win/SpinBox.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/Text.h"
#include "win/Win32Util.h"

namespace tap::win {

int SpinBoxValue(HWND spin) {
  int lo = 0, hi = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  const std::string text = WindowText(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)));
  int32_t v = 0;
  if (!TryParseInt32(text, v)) v = static_cast<int32_t>(SendMessageW(spin, UDM_GETPOS32, 0, 0));
  // An up-down control may have its limits reversed, while std::clamp needs them in order.
  return std::clamp<int>(v, std::min(lo, hi), std::max(lo, hi));
}

}  // namespace tap::win
