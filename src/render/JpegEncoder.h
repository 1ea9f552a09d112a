// Small JPEG files of a picture, for the thumbnail cache.
#pragma once

#include <string>

#include "render/Bitmap.h"

namespace tap {

// The picture (its alpha ignored) as a baseline JPEG of the given quality (1-100); empty
// when the picture is empty or the library fails.
std::string EncodeJpeg(const TBitmap& picture, int quality);

}  // namespace tap
