/*
 * Carries text to and from the clipboard as UTF-16; once opened, the clipboard is closed again
 * before either function returns.
 */
#include "win/Clipboard.h"

#include <cstring>

#include "win/Win32Util.h"

namespace tap::win {

bool SetClipboardText(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = false;
  const std::wstring wide = ToWide(text);
  // One more character for the ending zero: "abc" takes 4, which is 8 bytes.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
    if (void* p = GlobalLock(block)) {
      std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!ok) GlobalFree(block);  // the clipboard owns it once it took it
  }
  CloseClipboard();
  return ok;
}

std::string ClipboardText(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
      // Copied while locked, as the block stays the clipboard's and must not be freed here.
      text = FromWide(p);
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace tap::win
