// The wallpaper of a desktop of several monitors. The system tiles one bitmap from the
// primary monitor's top left corner over the whole virtual screen, on every version of
// Windows; so a bitmap the size of the rectangle around all monitors, with each monitor's
// part where the tiling puts it (a monitor left of or above the primary wrapped round to
// the far side), shows every part on its own monitor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/FileSystem.h"
#include "render/Bitmap.h"

namespace tap {

// A monitor's rectangle in the virtual screen, where the primary's top left is 0, 0.
struct MonitorRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const MonitorRect&) const = default;
};

// The monitors as the user is offered them: the first given (the primary) first, the
// others from left to right and then top to bottom; coordinates made relative to the
// primary; empty ones left out.
std::vector<MonitorRect> OrderMonitors(std::vector<MonitorRect> monitors);

struct DesktopLayout {
  int Width = 0, Height = 0;          // of the bitmap: the rectangle around all monitors
  int Left = 0, Top = 0;              // that rectangle's top left (never right of or below 0, 0)
  std::vector<MonitorRect> Monitors;  // ordered, primary first
};
DesktopLayout LayOutDesktop(const std::vector<MonitorRect>& monitors);

// The bitmap's column or row that the system shows at a virtual coordinate.
inline int WrapToBitmap(int v, int size) { return ((v % size) + size) % size; }

// One rectangle of the virtual screen painted from a bitmap: the rectangle's top left
// shows the bitmap's pixel (SourceX, SourceY).
struct DesktopPiece {
  MonitorRect Area;
  const TBitmap* Bitmap = nullptr;
  int SourceX = 0, SourceY = 0;
};

// The whole-desktop bitmap as a 24-bit Windows bitmap file, made a row at a time from the
// pieces, so that nothing the size of the desktop is held beyond the pieces themselves;
// what no piece covers (gaps between monitors of different sizes) is the desktop colour.
// The layout and the pieces' bitmaps must outlive the source.
ChunkSource DesktopBmpChunks(const DesktopLayout& layout, std::vector<DesktopPiece> pieces, uint32_t desktopColor);

// What the composition needs from the system it runs on.
class IDesktop {
 public:
  virtual ~IDesktop() = default;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual uint32_t DesktopColor() = 0;  // as a pixel, 0xFFRRGGBB
  // Every monitor, the primary first; one of the screen's size where there is no more.
  virtual std::vector<MonitorRect> Monitors() { return {{0, 0, ScreenWidth(), ScreenHeight()}}; }
  // Installs the file as the wallpaper, stretched over the screen or tiled from the
  // primary monitor's corner, or removes the wallpaper for an empty path. Never fails
  // visibly.
  virtual void ApplyWallpaper(const std::string& path, bool tiled) = 0;
};

// A desktop given once and for all, that installs nothing: another thread's copy of the
// system's (taken with Take), or the screens of tools and benchmarks.
class FixedDesktop : public IDesktop {
 public:
  FixedDesktop(std::vector<MonitorRect> monitors, uint32_t desktopColor)
      : monitors_(std::move(monitors)), color_(desktopColor) {}
  static FixedDesktop Take(IDesktop& live) {
    FixedDesktop d(live.Monitors(), live.DesktopColor());
    d.width_ = live.ScreenWidth();
    d.height_ = live.ScreenHeight();
    return d;
  }
  int ScreenWidth() override { return width_ > 0 ? width_ : monitors_.empty() ? 0 : monitors_[0].W; }
  int ScreenHeight() override { return height_ > 0 ? height_ : monitors_.empty() ? 0 : monitors_[0].H; }
  uint32_t DesktopColor() override { return color_; }
  std::vector<MonitorRect> Monitors() override { return monitors_; }
  void ApplyWallpaper(const std::string&, bool) override {}

 private:
  std::vector<MonitorRect> monitors_;
  uint32_t color_;
  int width_ = 0, height_ = 0;  // the screen's, when it is not the first monitor's
};

}  // namespace tap
