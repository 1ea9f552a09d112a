// The screen, the desktop colour and the desktop wallpaper, for the composition.
#pragma once

#include <string>

#include "render/Compose.h"

namespace tap::win {

class Win32Desktop : public IDesktop {
 public:
  int ScreenWidth() override;
  int ScreenHeight() override;
  uint32_t DesktopColor() override;
  // The registry and system-parameter way, then the Active Desktop way; every failure of
  // either is swallowed, and the second runs even when the first failed.
  void ApplyWallpaper(const std::string& path) override;
};

bool SetWallpaperClassic(const std::string& path);
bool SetWallpaperActiveDesktop(const std::string& path);

}  // namespace tap::win
