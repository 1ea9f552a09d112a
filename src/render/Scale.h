// Scaling by area: every target pixel is the average of the source pixels it covers,
// each weighted by the part of it that is covered.
#pragma once

#include "render/Bitmap.h"

namespace tap {

// A picture handed over row by row, top to bottom, so that a large one need never be held
// whole. Row(y) is asked for with y never decreasing; the pointer stays valid until the
// next call.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual const uint32_t* Row(int y) = 0;
  // Whether decoding met damage (data cut short or corrupt) in the rows read so far; the
  // rows from there on show the background. A picture that is damaged does not load.
  virtual bool Damaged() const { return false; }
  // Decodes the rest of the picture, so that Damaged() tells about all of it.
  void ReadToEnd() {
    if (Height() > 0) Row(Height() - 1);
  }
};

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
