// Scaling by area: every target pixel is the average of the source pixels it covers,
// each weighted by the part of it that is covered.
#pragma once

#include "render/Bitmap.h"

namespace tap {

// Draws src scaled to w x h with its top-left corner at (x, y) of dst; the parts outside
// dst are cut. w and h of 0 or less draw nothing.
void DrawScaled(const TBitmap& src, TBitmap& dst, int x, int y, int w, int h);
// Draws src unscaled with its top-left corner at (x, y), cut at dst's edges.
void DrawUnscaled(const TBitmap& src, TBitmap& dst, int x, int y);

}  // namespace tap
