#include "win/Win32Desktop.h"

#include <windows.h>
// The Active Desktop declarations in shlobj.h need wininet.h first.
#include <wininet.h>
#include <shlobj.h>

#include "win/Registry.h"
#include "win/Win32Util.h"

namespace tap::win {

int Win32Desktop::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Desktop::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

uint32_t Win32Desktop::DesktopColor() {
  const COLORREF c = GetSysColor(COLOR_DESKTOP);
  return RGBPixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

void Win32Desktop::ApplyWallpaper(const std::string& path) {
  SetWallpaperClassic(path);
  SetWallpaperActiveDesktop(path);
}

bool SetWallpaperClassic(const std::string& path) {
  // Stretched: the composed picture already has the screen's size.
  const bool stored = RegWriteString(HKEY_CURRENT_USER, "control panel\\desktop", "WallpaperStyle", "2") &&
                      RegWriteString(HKEY_CURRENT_USER, "control panel\\desktop", "TileWallpaper", "0");
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), SPIF_UPDATEINIFILE);
  return stored;
}

bool SetWallpaperActiveDesktop(const std::string& path) {
  IActiveDesktop* desktop = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                              reinterpret_cast<void**>(&desktop))) ||
      !desktop)
    return false;
  WALLPAPEROPT options{};
  options.dwSize = sizeof options;
  options.dwStyle = WPSTYLE_STRETCH;
  desktop->SetWallpaperOptions(&options, 0);
  desktop->SetWallpaper(ToWide(path).c_str(), 0);
  desktop->ApplyChanges(AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH);
  desktop->Release();
  return true;
}

}  // namespace tap::win
