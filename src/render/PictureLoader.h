// The picture loader: the decoder is chosen by the file's extension alone (".bmp", ".gif",
// ".jpg"/".jpeg", ".png"). Every failure of any kind ends in "cannot be read": nothing is
// thrown and nothing hangs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "render/Bitmap.h"
#include "render/Scale.h"

#include <memory>

namespace tap {

// Pictures beyond these are refused as unreadable rather than allocated.
constexpr int kMaxPictureSide = 30000;
constexpr int64_t kMaxPicturePixels = 400'000'000;

struct PictureInfo {
  int Width = 0;   // of the upright picture
  int Height = 0;
};

struct LoadOptions {
  uint32_t Background = 0xFF000000u;  // what transparent pixels are laid over
  // When set, a decoder that can decode at a reduced scale may return a smaller picture,
  // but never smaller than this in either direction.
  int MinWidth = 0;
  int MinHeight = 0;
};

// Learns size and readability from headers and the file's structure, without decoding the
// pixels where the format allows. Agrees with LoadPicture on readable versus unreadable.
bool ReadPictureInfo(IFileSystem& fs, const std::string& fileName, PictureInfo& info);
bool LoadPicture(IFileSystem& fs, const std::string& fileName, const LoadOptions& options, TBitmap& out);
bool ReadPictureSize(IFileSystem& fs, const std::string& fileName, int32_t& width, int32_t& height);
// Refreshes a record's FileName, FileSize, Width and Height from the file; never fails.
void ReadBGInfo(TBGItem& item, const std::string& fileName, IFileSystem& fs);
// The picture row by row, for drawing it scaled: a JPEG stored upright is decoded as the
// rows are asked for, so it is never held whole; other pictures are decoded first.
// Nothing when it cannot be read.
std::unique_ptr<RowSource> OpenPictureRows(IFileSystem& fs, const std::string& fileName, const LoadOptions& options);

// The same on a file's bytes, by picture type (a TBGType); for tests and fuzzing.
bool DecodePicture(int type, std::string_view data, const LoadOptions& options, TBitmap& out);
bool ProbePicture(int type, std::string_view data, PictureInfo& info);

namespace detail {
inline bool SaneSize(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}
// Lays a colour with an alpha of 0..255 over the background.
inline uint32_t Over(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t bg) {
  if (a == 255) return RGBPixel(r, g, b);
  auto mix = [a](uint8_t c, uint8_t t) { return static_cast<uint8_t>((c * a + t * (255 - a) + 127) / 255); };
  return RGBPixel(mix(r, PixR(bg)), mix(g, PixG(bg)), mix(b, PixB(bg)));
}

bool DecodeBmp(std::string_view data, const LoadOptions& options, TBitmap& out);
bool ProbeBmp(std::string_view data, uint64_t fileSize, PictureInfo& info);
bool DecodeGif(std::string_view data, const LoadOptions& options, TBitmap& out);
bool ProbeGif(std::string_view data, PictureInfo& info);
bool DecodePng(std::string_view data, const LoadOptions& options, TBitmap& out);
bool ProbePng(std::string_view data, PictureInfo& info);
bool DecodeJpeg(std::string_view data, const LoadOptions& options, TBitmap& out);
// Nothing when the headers cannot be read or the picture is not stored upright.
std::unique_ptr<RowSource> OpenJpegRows(std::string data, const LoadOptions& options);
// Returns 1 when readable, 0 when not, -1 when data ended before the headers did (more is needed).
int ProbeJpeg(std::string_view data, bool wholeFile, PictureInfo& info);
}  // namespace detail

}  // namespace tap
