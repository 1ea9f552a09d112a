/*
 * Turns a list of monitors into the rows of one bitmap that tiles correctly over them.
 * LayOutDesktop puts the list through OrderMonitors and measures the rectangle around it, and
 * DesktopBmpChunks paints the pieces by that layout, a row at a time. Each row is built in the
 * same buffer, so it must be used before the next is asked for.
 */
#include "render/Desktop.h"

#include <algorithm>

#include "render/BmpFile.h"

namespace tap {

std::vector<MonitorRect> OrderMonitors(std::vector<MonitorRect> monitors) {
  std::erase_if(monitors, [](const MonitorRect& m) { return m.W <= 0 || m.H <= 0; });
  if (monitors.empty()) return monitors;
  // Copied first, because the loop sets the first monitor's own corner to 0, 0.
  const int x0 = monitors[0].X, y0 = monitors[0].Y;
  for (MonitorRect& m : monitors) {
    m.X -= x0;
    m.Y -= y0;
  }
  std::stable_sort(monitors.begin() + 1, monitors.end(),
                   [](const MonitorRect& a, const MonitorRect& b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
  return monitors;
}

DesktopLayout LayOutDesktop(const std::vector<MonitorRect>& monitors) {
  DesktopLayout layout;
  layout.Monitors = OrderMonitors(monitors);
  if (layout.Monitors.empty()) return layout;
  // Starting from 0 loses nothing, as the first monitor's corner is there. A 1920x1080 primary
  // with a 1280x1024 monitor at X -1280 gives Left -1280, Width 3200, Height 1080.
  int left = 0, top = 0, right = 0, bottom = 0;
  for (const MonitorRect& m : layout.Monitors) {
    left = std::min(left, m.X);
    top = std::min(top, m.Y);
    right = std::max(right, m.X + m.W);
    bottom = std::max(bottom, m.Y + m.H);
  }
  layout.Left = left;
  layout.Top = top;
  layout.Width = right - left;
  layout.Height = bottom - top;
  return layout;
}

ChunkSource DesktopBmpChunks(const DesktopLayout& layout, std::vector<DesktopPiece> pieces, uint32_t desktopColor) {
  // Bitmap column x shows virtual column x up to the rectangle's right edge and x - Width
  // after it (the part left of the primary, wrapped round); rows likewise.
  const int bottom = layout.Top + layout.Height;
  std::vector<uint32_t> row(static_cast<size_t>(layout.Width));
  return BmpRowChunks(layout.Width, layout.Height,
                      [&layout, bottom, desktopColor, pieces = std::move(pieces),
                       row = std::move(row)](int y) mutable -> const uint32_t* {
                        std::fill(row.begin(), row.end(), desktopColor);
                        // With Top -200 and Height 1280, bottom is 1080: row 1079 shows virtual
                        // row 1079, and row 1080 shows -200.
                        const int vy = y < bottom ? y : y - layout.Height;
                        for (const DesktopPiece& p : pieces) {
                          const MonitorRect& a = p.Area;
                          if (vy < a.Y || vy >= a.Y + a.H) continue;
                          const uint32_t* src = p.Bitmap->Row(p.SourceY + vy - a.Y) + p.SourceX;
                          // The piece's columns, split where the wrap falls.
                          for (int vx = a.X; vx < a.X + a.W;) {
                            // A run stops at virtual column 0, or the copy could pass the end of
                            // the row. At Width 3200, columns -1280 to -1 land on 1920 to 3199.
                            const int end = vx < 0 ? std::min(a.X + a.W, 0) : a.X + a.W;
                            std::copy(src + (vx - a.X), src + (end - a.X),
                                      row.begin() + WrapToBitmap(vx, layout.Width));
                            vx = end;
                          }
                        }
                        return row.data();
                      });
}

}  // namespace tap
