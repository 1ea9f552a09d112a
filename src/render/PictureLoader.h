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
#include <optional>

namespace tap {

// Pictures are read row by row, so their size costs time, not memory: beyond these sides
// and this area they are refused as unreadable (a few bytes may declare any size, and
// every pixel is walked). Only a picture held whole (a calendar style, one stored sideways
// or interlaced) must also fit kMaxWholePixels. Fuzzing builds, which run under a small
// memory and time limit, allow less.
constexpr int kMaxPictureSide = 1 << 18;
#ifdef TAP_FUZZING
constexpr int64_t kMaxPicturePixels = 64'000'000;
constexpr int64_t kMaxWholePixels = 16'000'000;
#else
constexpr int64_t kMaxPicturePixels = 1'000'000'000;
constexpr int64_t kMaxWholePixels = 100'000'000;
#endif
// A JPEG stored in several scans (progressive) is held as coefficients, two bytes a
// sample: enough for a 100-megapixel progressive photo, not for a forged giant. More is
// unreadable. Fuzzing builds, which run under a small memory limit, allow less.
#ifdef TAP_FUZZING
constexpr uint64_t kMaxJpegCoefficientBytes = uint64_t{48} << 20;
#else
constexpr uint64_t kMaxJpegCoefficientBytes = uint64_t{512} << 20;
#endif
// No real picture has more scans; libjpeg-turbo's own tools stop at the same number.
constexpr int kMaxJpegScans = 500;
// A JPEG's scans may walk this many coefficient blocks whatever its size, and this many
// more for each byte of its file: a real picture, whose every block costs at least a bit
// in each scan of its first coefficients, stays far below; a few forged bytes that declare
// a giant picture with many empty scans are refused within milliseconds.
constexpr uint64_t kJpegFreeBlocks = uint64_t{1} << 22;
constexpr uint64_t kJpegBlocksPerByte = 64;

struct PictureInfo {
  int Width = 0;  // of the upright picture
  int Height = 0;
};

struct LoadOptions {
  uint32_t Background = 0xFF000000u;  // what transparent pixels are laid over
  // When set, a decoder that can decode at a reduced scale may return a smaller picture,
  // but never smaller than this in either direction.
  int MinWidth = 0;
  int MinHeight = 0;
  // When CropW and CropH are set, only this part of the picture (as loaded) is looked at:
  // a decoder that can may leave the rest undecoded (its pixels are then unspecified),
  // though it still reads to the end to find damage.
  int CropX = 0, CropY = 0, CropW = 0, CropH = 0;
  // How many threads the decoder may use; 0 takes the calling thread's DecodeThreads().
  int Threads = 0;
};

// How many threads a decode started on the calling thread may use; 1 unless set. The
// thread that composes the wallpaper a user waits for gives it every core; workers that
// run beside the user (composing ahead, thumbnails) keep one.
void SetDecodeThreads(int threads);
int DecodeThreads();
// The threads a decode with these options may use.
inline int DecodeThreads(const LoadOptions& options) { return options.Threads > 0 ? options.Threads : DecodeThreads(); }

// Learns a picture's size from its headers alone (a few small reads, whatever the file's
// size), without decoding: a picture LoadPicture reads has this size, but one whose data
// is damaged past sound headers is known only once it is decoded.
bool ReadPictureInfo(IFileSystem& fs, const std::string& fileName, PictureInfo& info);
bool LoadPicture(IFileSystem& fs, const std::string& fileName, const LoadOptions& options, TBitmap& out);
bool ReadPictureSize(IFileSystem& fs, const std::string& fileName, int32_t& width, int32_t& height);
// Refreshes a record's FileName, FileSize, Width and Height from the file; never fails.
// A size the caller already knows (from a folder listing) spares a look at the file.
void ReadBGInfo(TBGItem& item, const std::string& fileName, IFileSystem& fs,
                std::optional<uint64_t> knownSize = std::nullopt);
// The picture row by row, decoded as the rows are asked for, so that it is never held
// whole (but where its format stores it so: interlaced, or sideways). Nothing when it
// cannot be read; damage met while decoding shows as the background from there on and is
// told by the source's Damaged(), after which the picture counts as unreadable.
std::unique_ptr<RowSource> OpenPictureRows(IFileSystem& fs, const std::string& fileName, const LoadOptions& options);

// The picture shrunk proportionally to fit a box of boxWidth x boxHeight (a smaller one is
// kept at its size), decoded at the reduced scale the box needs where the format allows,
// over background where it is transparent. False when it cannot be read.
bool LoadPictureFitted(IFileSystem& fs, const std::string& fileName, int boxWidth, int boxHeight, uint32_t background,
                       TBitmap& out);

// The same on a file's bytes, by picture type (a TBGType); for tests and fuzzing.
// DecodePicture holds the picture whole, so it also refuses one beyond kMaxWholePixels.
bool DecodePicture(int type, std::string_view data, const LoadOptions& options, TBitmap& out);
std::unique_ptr<RowSource> OpenPictureRows(int type, std::string data, const LoadOptions& options);
bool ProbePicture(int type, std::string_view data, PictureInfo& info);

namespace detail {
inline bool SaneSize(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}
inline bool FitsWhole(int64_t w, int64_t h) { return SaneSize(w, h) && w * h <= kMaxWholePixels; }

// The rows of a picture decoded whole.
class OwnedBitmapRows : public RowSource {
 public:
  explicit OwnedBitmapRows(TBitmap bmp) : bmp_(std::move(bmp)) {}
  int Width() const override { return bmp_.Width; }
  int Height() const override { return bmp_.Height; }
  const uint32_t* Row(int y) override { return bmp_.Row(y); }

 private:
  TBitmap bmp_;
};
// Lays a colour with an alpha of 0..255 over the background.
inline uint32_t Over(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t bg) {
  if (a == 255) return RGBPixel(r, g, b);
  auto mix = [a](uint8_t c, uint8_t t) { return static_cast<uint8_t>((c * a + t * (255 - a) + 127) / 255); };
  return RGBPixel(mix(r, PixR(bg)), mix(g, PixG(bg)), mix(b, PixB(bg)));
}

// How many bands OpenJpegRows decodes the picture in at once (1: in one piece); for tests.
int JpegBandCount(std::string data, const LoadOptions& options);
// The quick reader: a picture's size from its headers alone, by picture type.
bool ProbePicture(int type, IFileReader& file, PictureInfo& info);
}  // namespace detail

}  // namespace tap
