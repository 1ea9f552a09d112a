// Windows bitmap files: the writer of composed wallpapers and our own reader.
#pragma once

#include <string>

#include "render/Bitmap.h"

namespace tap {

// A 24-bit bottom-up Windows bitmap file of the picture.
std::string EncodeBmp(const TBitmap& bitmap);

}  // namespace tap
