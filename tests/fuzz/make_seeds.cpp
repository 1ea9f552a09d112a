// Writes the fuzzers' seed pictures, made with the tests' own picture makers, into
// <folder>/{bmp,gif,jpeg,png}.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <string>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "library/Thumbnails.h"
#include "render/BmpFile.h"

namespace {
void Write(const std::filesystem::path& dir, const std::string& name, const std::string& data) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << data;
}
// A 3 x 2 RLE8 bitmap with a three-colour palette, whose codes start with one red pixel on
// the bottom row; more codes are appended, or else the rows end.
std::string Rle8(const std::string& more) {
  std::string s("BM", 2);
  auto u32 = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  };
  u32(0), u32(0), u32(54 + 12);
  u32(40), u32(3), u32(2), u32(1 | 8 << 16), u32(1), u32(0), u32(2835), u32(2835), u32(3), u32(0);
  u32(0x0000FF), u32(0x00FF00), u32(0xFF0000);
  s += std::string("\x01\x00", 2);
  s += more.empty() ? std::string("\0\0\x03\x01\0\x01", 6) : more;
  return s;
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
  Write(root / "bmp", "rle8.bmp", Rle8(""));
  // Runs past INT_MAX, in the fuzzer's compact form: the chunk, the rest, the trailer.
  const std::string chunk("\xFF\x02", 2), rest("\0\0\x03\x01\0\x01", 6);
  std::string trailer;
  for (uint32_t v : {uint32_t(chunk.size() | rest.size() << 16), uint32_t{(1u << 31) / 255 + 16}})
    for (int i = 0; i < 4; ++i) trailer += static_cast<char>(v >> (8 * i));
  Write(root / "bmp", "rle8-long-runs.bmp", Rle8(chunk + rest) + trailer + "REP!");
  Write(root / "jpeg", "baseline.jpg", MakeJpeg(p));
  {  // a thumbnail cache file: one picture, one unreadable
    MemoryFileSystem fs;
    tap::ThumbnailCache cache(fs, "C:\\t", 32, 1 << 20);
    cache.Put("C:\\a", tap::FileStamp{1, 1}, p, false);
    cache.Put("C:\\b", tap::FileStamp{2, 2}, tap::TBitmap(), true);
    cache.Save([](const std::string&) { return true; });
    Write(root / "thumbs", "two.cache", fs.Get("C:\\t"));
  }
  Write(root / "jpeg", "progressive.jpg", MakeJpeg(p, {80, true}));
  Write(root / "jpeg", "gray.jpg", MakeJpeg(p, {80, false, true}));
  Write(root / "jpeg", "cmyk-exif.jpg", MakeJpeg(p, {80, false, false, true, 6}));
  {  // tall enough to be decoded in bands between its restart markers
    JpegOptions restarts;
    restarts.quality = 30;
    restarts.restartMcus = 1;
    Write(root / "jpeg", "restarts.jpg", MakeJpeg(Pattern(16, 560), restarts));
  }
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
