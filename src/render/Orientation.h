// Pictures stored sideways or upside down (an EXIF orientation, 1..8) turned upright.
#pragma once

#include "render/Bitmap.h"

namespace tap {

// Whether the orientation swaps width and height.
inline bool SwapsSides(int orientation) { return orientation >= 5; }
TBitmap Upright(const TBitmap& in, int orientation);

}  // namespace tap
