// The screen, the desktop colour and the desktop wallpaper, for the composition.
#pragma once

#include <string>
#include <vector>

#include "render/Compose.h"

namespace tap::win {

class Win32Desktop : public IDesktop {
 public:
  int ScreenWidth() override;
  int ScreenHeight() override;
  uint32_t DesktopColor() override;
  // From EnumDisplayMonitors, in physical pixels (the program is aware of each monitor's
  // scale), the primary first.
  std::vector<MonitorRect> Monitors() override;
  // The registry and system-parameter way, then the Active Desktop way; every failure of
  // either is swallowed, and the second runs even when the first failed.
  void ApplyWallpaper(const std::string& path, bool tiled) override;
};

bool SetWallpaperClassic(const std::string& path, bool tiled);
bool SetWallpaperActiveDesktop(const std::string& path, bool tiled);

}  // namespace tap::win
