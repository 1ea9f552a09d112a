// Windows bitmap files: the writer of composed wallpapers and our own reader.
#pragma once

#include <string>

#include "model/FileSystem.h"
#include "render/Bitmap.h"

namespace tap {

// A 24-bit bottom-up Windows bitmap file of the picture, handed over a row at a time so
// that a screen-sized file is never held whole. The bitmap must outlive the source.
ChunkSource BmpChunks(const TBitmap& bitmap);
std::string EncodeBmp(const TBitmap& bitmap);

}  // namespace tap
