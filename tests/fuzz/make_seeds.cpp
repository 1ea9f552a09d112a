// Writes the fuzzers' seed pictures, made with the tests' own picture makers, into
// <folder>/{bmp,gif,jpeg,png}.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Pictures.h"
#include "render/BmpFile.h"

namespace {
void Write(const std::filesystem::path& dir, const std::string& name, const std::string& data) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << data;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  using namespace tap::test;
  const std::filesystem::path root = argv[1];
  const tap::TBitmap p = Pattern(13, 9);
  Write(root / "bmp", "24bit.bmp", tap::EncodeBmp(p));
  Write(root / "jpeg", "baseline.jpg", MakeJpeg(p));
  Write(root / "jpeg", "progressive.jpg", MakeJpeg(p, {80, true}));
  Write(root / "jpeg", "gray.jpg", MakeJpeg(p, {80, false, true}));
  Write(root / "jpeg", "cmyk-exif.jpg", MakeJpeg(p, {80, false, false, true, 6}));
  std::vector<uint32_t> rgba;
  for (uint32_t px : p.Pixels) rgba.push_back(px << 8 | 0x80);
  Write(root / "png", "rgb.png", MakePng(13, 9, rgba));
  PngOptions interlaced;
  interlaced.colorType = 6;
  interlaced.interlaced = true;
  Write(root / "png", "rgba-interlaced.png", MakePng(13, 9, rgba, interlaced));
  PngOptions palette;
  palette.colorType = 3;
  palette.bitDepth = 4;
  palette.alphaOfIndex = {0, 128};
  std::vector<uint32_t> idx;
  for (int i = 0; i < 13 * 9; ++i) idx.push_back(static_cast<uint32_t>(i % 16) << 24);
  Write(root / "png", "palette.png", MakePng(13, 9, idx, palette));
  GifFrame f;
  f.left = 2, f.top = 1, f.w = 5, f.h = 6, f.transparent = 1, f.interlaced = true;
  for (int i = 0; i < 30; ++i) f.indexes.push_back(static_cast<uint8_t>(i % 4));
  Write(root / "gif", "frame.gif", MakeGif(9, 8, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, {f, f}));
  return 0;
}
