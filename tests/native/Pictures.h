// Small pictures made by the tests themselves, in every format the loader reads, with
// the encoders of the same libraries (and our own bytes for Windows bitmaps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Bitmap.h"

namespace tap {
// A picture as a Windows bitmap file, whole (the program writes its bitmaps a piece at a
// time).
std::string EncodeBmp(const TBitmap& bitmap);
}  // namespace tap

namespace tap::test {

// A w x h picture whose pixel (x, y) is a colour that tells x and y apart.
TBitmap Pattern(int w, int h);
// Noise over gradients: every block of a JPEG and every colour row differ.
TBitmap NoisyPattern(int w, int h);

struct PngOptions {
  int colorType = 2;  // 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> alphaOfIndex;  // tRNS for palettes
};
// Pixels given as RGBA per pixel (for palettes: the index in the red byte).
std::string MakePng(int w, int h, const std::vector<uint32_t>& rgba, const PngOptions& o = {});

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  bool gray = false;
  bool cmyk = false;
  int orientation = 0;       // EXIF orientation; 0 writes no EXIF
  size_t padding = 0;        // bytes of an extra marker before the image, to push the headers far
  int restartMcus = 0;       // a restart marker after every so many MCUs; 0 writes none
  int hSamp = 2, vSamp = 2;  // the first colour component's sampling (2 x 2: 4:2:0)
};
std::string MakeJpeg(const TBitmap& bmp, const JpegOptions& o = {});

struct GifFrame {
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> indexes;
  bool interlaced = false;
  bool localPalette = false;
  int transparent = -1;
};
std::string MakeGif(int screenW, int screenH, const std::vector<uint32_t>& palette,
                    const std::vector<GifFrame>& frames);

}  // namespace tap::test
