/*
 * Reads the screen's layout and background colour and sets the wallpaper in two independent ways.
 * Monitors collects rectangles through the AddMonitor callback, which receives the list as its
 * LPARAM. ApplyWallpaper runs the registry way and then the Active Desktop way with the same path
 * and tiling choice, ignoring both results.
 */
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

namespace {
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // Returning TRUE goes on with the next monitor, so one that cannot be queried is merely left
  // out.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  auto& list = *reinterpret_cast<std::vector<MonitorRect>*>(data);
  // Left and top may be negative: a monitor to the left of the primary spanning -1920 to 0 gets x
  // -1920 and width 1920.
  const MonitorRect m{r.left, r.top, r.right - r.left, r.bottom - r.top};
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    list.insert(list.begin(), m);
  else
    list.push_back(m);
  return TRUE;
}
}  // namespace

std::vector<MonitorRect> Win32Desktop::Monitors() {
  std::vector<MonitorRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  // Callers can rely on at least one entry, even when enumeration yields nothing.
  if (monitors.empty()) monitors.push_back({0, 0, ScreenWidth(), ScreenHeight()});
  return monitors;
}

void Win32Desktop::ApplyWallpaper(const std::string& path, bool tiled) {
  SetWallpaperClassic(path, tiled);
  SetWallpaperActiveDesktop(path, tiled);
}

bool SetWallpaperClassic(const std::string& path, bool tiled) {
  // Stretched, as the composed picture already has the screen's size; with several
  // monitors tiled, which every version of Windows anchors at the primary's corner.
  const bool stored =
      RegWriteString(HKEY_CURRENT_USER, "control panel\\desktop", "WallpaperStyle", tiled ? "0" : "2") &&
      RegWriteString(HKEY_CURRENT_USER, "control panel\\desktop", "TileWallpaper", tiled ? "1" : "0");
  std::wstring wide = ToWide(path);
  // The style values have to be in the registry before this call, which applies them along with
  // the picture.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(), SPIF_UPDATEINIFILE);
  return stored;
}

bool SetWallpaperActiveDesktop(const std::string& path, bool tiled) {
  IActiveDesktop* desktop = nullptr;
  // Needs COM initialised on the calling thread; without it the creation fails and the answer is
  // false.
  if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                              reinterpret_cast<void**>(&desktop))) ||
      !desktop)
    return false;
  WALLPAPEROPT options{};
  options.dwSize = sizeof options;
  options.dwStyle = tiled ? WPSTYLE_TILE : WPSTYLE_STRETCH;
  desktop->SetWallpaperOptions(&options, 0);
  desktop->SetWallpaper(ToWide(path).c_str(), 0);
  // The options and the path set above are only pending until this call saves and shows them.
  desktop->ApplyChanges(AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH);
  desktop->Release();
  return true;
}

}  // namespace tap::win
