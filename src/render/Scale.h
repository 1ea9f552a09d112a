// Scaling by area: every target pixel is the average of the source pixels it covers,
// each weighted by the part of it that is covered.
#pragma once

#include "render/Bitmap.h"
#include "render/RowSource.h"

namespace tap {

// The rows of a picture in memory.
class BitmapRows : public RowSource {
 public:
  explicit BitmapRows(const TBitmap& bmp) : bmp_(bmp) {}
  int Width() const override { return bmp_.Width; }
  int Height() const override { return bmp_.Height; }
  const uint32_t* Row(int y) override { return bmp_.Row(y); }

 private:
  const TBitmap& bmp_;
};

// Draws src scaled to w x h with its top-left corner at (x, y) of dst; the parts outside
// dst are cut. w and h of 0 or less draw nothing.
void DrawScaled(RowSource& src, TBitmap& dst, int x, int y, int w, int h);
void DrawScaled(const TBitmap& src, TBitmap& dst, int x, int y, int w, int h);
// Draws src unscaled with its top-left corner at (x, y), cut at dst's edges; only the rows
// that land on dst are asked for.
void DrawUnscaled(RowSource& src, TBitmap& dst, int x, int y);
void DrawUnscaled(const TBitmap& src, TBitmap& dst, int x, int y);

}  // namespace tap
