/*
 * Copies a picture pixel by pixel into a new one, sending each source pixel to the place its
 * orientation gives it; the source stays as it was.
 */
#include "render/Orientation.h"

namespace tap {

TBitmap Upright(const TBitmap& in, int orientation) {
  // 0 and negative values count as upright too.
  if (orientation <= 1) return in;
  const bool swap = SwapsSides(orientation);
  TBitmap out;
  out.Resize(swap ? in.Height : in.Width, swap ? in.Width : in.Height);
  const int W = in.Width, H = in.Height;
  for (int y = 0; y < H; ++y) {
    const uint32_t* row = in.Row(y);
    for (int x = 0; x < W; ++x) {
      // With W = 3, H = 2 and orientation 6, the top left pixel (0, 0) goes to (1, 0), the top
      // right corner of the 2 x 3 result.
      int ox = x, oy = y;
      switch (orientation) {
        case 2: ox = W - 1 - x; break;  // mirrored
        case 3:
          ox = W - 1 - x;
          oy = H - 1 - y;
          break;                        // upside down
        case 4: oy = H - 1 - y; break;  // mirrored vertically
        case 5:
          ox = y;
          oy = x;
          break;  // transposed
        case 6:
          ox = H - 1 - y;
          oy = x;
          break;  // turned right
        case 7:
          ox = H - 1 - y;
          oy = W - 1 - x;
          break;  // transversed
        case 8:
          ox = y;
          oy = W - 1 - x;
          break;  // turned left
      }
      out.Row(oy)[ox] = row[x];
    }
  }
  return out;
}

}  // namespace tap
