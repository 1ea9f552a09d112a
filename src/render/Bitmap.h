// A picture in memory: 32-bit pixels 0xAARRGGBB (blue first in memory, as Windows bitmaps
// keep them), rows from the top. Composed pictures are opaque (alpha 0xFF).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/UnsetVector.h"

namespace tap {

constexpr uint32_t RGBPixel(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}
constexpr uint8_t PixR(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t PixG(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t PixB(uint32_t p) { return static_cast<uint8_t>(p); }
constexpr uint8_t PixA(uint32_t p) { return static_cast<uint8_t>(p >> 24); }

// New pixels are left unset, for bitmaps about to be written over whole.
using PixelVector = UnsetVector<uint32_t>;

struct TBitmap {
  int Width = 0;
  int Height = 0;
  PixelVector Pixels;

  void Resize(int width, int height, uint32_t color = 0xFF000000u) {
    Width = width;
    Height = height;
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), color);
  }
  // The same with every pixel unset: the caller writes them all.
  void ResizeUnset(int width, int height) {
    Width = width;
    Height = height;
    Pixels.clear();
    Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
  uint32_t At(int x, int y) const { return Row(y)[x]; }
  void Fill(uint32_t color) { std::fill(Pixels.begin(), Pixels.end(), color); }
};

}  // namespace tap
