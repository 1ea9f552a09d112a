// libFuzzer target for one picture decoder, chosen at build time by FUZZ_EXT (an extension
// of its format, without the "."):
// decodes the input and reads its size the quick way. Neither may crash, hang or leak.
//
// Faults that need tens of megabytes (an RLE column pushed past INT_MAX) are out of reach
// of byte-sized inputs, so a bitmap input may describe a long file compactly: when it ends in
// the 12-byte trailer  u16 chunkLen, u16 suffixLen, u32 count, "REP!"  (little-endian),
// the chunkLen bytes before the suffixLen last bytes of the body are repeated count times.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/BGInfo.h"
#include "render/PictureLoader.h"

#define FUZZ_STRING(x) FUZZ_STRING2(x)
#define FUZZ_STRING2(x) #x

namespace {

const tap::TBGType kType = tap::GetBGType("fuzz." FUZZ_STRING(FUZZ_EXT));

constexpr size_t kTrailer = 12;
constexpr size_t kMaxExpanded = size_t{20} << 20;  // past INT_MAX pixels in runs of 255

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The input itself, or the long file its trailer describes.
std::string Expand(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (kType != tap::bgtBitmap || size < kTrailer || std::memcmp(data + size - 4, "REP!", 4) != 0) return bytes;
  const uint8_t* t = data + size - kTrailer;
  const size_t chunk = Le(t, 2), suffix = Le(t + 2, 2);
  size_t count = Le(t + 4, 4);
  const size_t body = size - kTrailer;
  if (chunk == 0 || chunk + suffix > body) return bytes;
  const size_t prefix = body - chunk - suffix;
  if (count > kMaxExpanded / chunk) count = kMaxExpanded / chunk;
  std::string out(reinterpret_cast<const char*>(data), prefix);
  out.reserve(prefix + chunk * count + suffix);
  for (size_t k = 0; k < count; ++k) out.append(reinterpret_cast<const char*>(data + prefix), chunk);
  out.append(reinterpret_cast<const char*>(data + prefix + chunk), suffix);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string expanded = Expand(data, size);
  const std::string_view bytes(expanded);
  tap::PictureInfo info;
  const bool probed = tap::ProbePicture(kType, bytes, info);
  tap::LoadOptions options;
  options.MinWidth = 3;  // lets JPEG take its reduced-scale path as well
  options.MinHeight = 3;
  options.Threads = 2;  // a JPEG with restart markers is decoded in bands
  tap::TBitmap bmp;
  if (tap::DecodePicture(kType, bytes, options, bmp)) {
    // The quick reader reads headers alone: a picture that decodes, it must call readable.
    if (!probed || bmp.Width <= 0 || bmp.Height <= 0 || bmp.Pixels.size() != size_t(bmp.Width) * size_t(bmp.Height))
      __builtin_trap();
  } else {
    // Too large to hold whole, damaged, or unreadable: read row by row, as the wallpaper
    // is. What opens, the quick reader must call readable.
    auto rows = tap::OpenPictureRows(kType, expanded, options);
    if (rows && !probed) __builtin_trap();
    volatile uint32_t sink = 0;
    for (int y = 0; rows && y < rows->Height(); ++y) sink = sink + rows->Row(y)[rows->Width() - 1];
  }
  // Its middle third alone, as Center shows a larger picture: a JPEG (the one decoder that
  // crops) decodes that part ahead on a thread of its own, then passes over the rest to
  // find damage.
  if (kType == tap::bgtJPEG && probed) {
    tap::LoadOptions crop;
    crop.Threads = 2;
    crop.CropX = info.Width / 3;
    crop.CropY = info.Height / 3;
    crop.CropW = info.Width / 3 + 1;
    crop.CropH = info.Height / 3 + 1;
    auto rows = tap::OpenPictureRows(kType, expanded, crop);
    volatile uint32_t sink = 0;
    if (rows && rows->Width() > crop.CropX)
      for (int y = crop.CropY; y < crop.CropY + crop.CropH && y < rows->Height(); ++y)
        sink = sink + rows->Row(y)[crop.CropX];
    if (rows) {
      rows->ReadToEnd();
      sink = sink + rows->Damaged();
    }
  }
  return 0;
}
