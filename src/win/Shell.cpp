/*
 * Hands paths and addresses to the Windows shell; OpenWithShell reports no result.
 */
#include "win/Shell.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "win/Win32Util.h"

namespace tap::win {

void OpenWithShell(const std::string& target) {
  ShellExecuteW(nullptr, L"open", ToWide(target).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

bool ShowInFolder(const std::string& file) {
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(ToWide(file).c_str());
  if (!item) return false;
  // With a count of zero, the item itself is selected in its parent folder. COM must be
  // initialised on this thread.
  const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  ILFree(item);
  return SUCCEEDED(shown);
}

}  // namespace tap::win
