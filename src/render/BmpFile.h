// Windows bitmap files: the writer of composed wallpapers and our own reader.
#pragma once

#include <functional>
#include <string>

#include "model/FileSystem.h"
#include "render/Bitmap.h"

namespace tap {

// A 24-bit bottom-up Windows bitmap file of the picture, handed over a row at a time so
// that a screen-sized file is never held whole. The bitmap must outlive the source.
ChunkSource BmpChunks(const TBitmap& bitmap);
// The same for a picture given a row at a time (rowAt(y) is asked for each row once, from
// the bottom up; its pixels must stay valid until the next call).
ChunkSource BmpRowChunks(int width, int height, std::function<const uint32_t*(int y)> rowAt);
// The same file written at its places as the rows come from the top (rowAt(y) is asked
// for each row once, y rising), so that a picture composed from the top need not be held.
void WriteBmpFromTop(IFileWriter& file, int width, int height, const std::function<const uint32_t*(int y)>& rowAt);

}  // namespace tap
