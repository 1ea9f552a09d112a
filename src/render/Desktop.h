// The wallpaper of a desktop of several monitors. The system tiles one bitmap from the
// primary monitor's top left corner over the whole virtual screen, on every version of
// Windows; so a bitmap the size of the rectangle around all monitors, with each monitor's
// part where the tiling puts it (a monitor left of or above the primary wrapped round to
// the far side), shows every part on its own monitor.
#pragma once

#include <functional>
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
  int Width = 0, Height = 0;  // of the bitmap: the rectangle around all monitors
  int Left = 0, Top = 0;      // that rectangle's top left (never right of or below 0, 0)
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

}  // namespace tap
