// What the library window's files share.
#pragma once

#include <windows.h>

#include <cstddef>

namespace tap::bglib {

constexpr UINT_PTR kPreviewTimer = 1;
// Thumbnails' largest side at 96 dpi, and the decoded ones memory keeps (some screens' worth).
constexpr int kThumbnailEdge = 128;
constexpr int kThumbnailMargin = 3;  // around a thumbnail in its row, at 96 dpi
constexpr size_t kThumbnailMemory = 48u << 20;

}  // namespace tap::bglib
