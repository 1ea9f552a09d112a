// libFuzzer target for one picture decoder, chosen at build time by FUZZ_TYPE (a TBGType):
// decodes the input and reads its size the quick way. Neither may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tap::PictureInfo info;
  const bool probed = tap::ProbePicture(FUZZ_TYPE, bytes, info);
  tap::LoadOptions options;
  options.MinWidth = 3;  // lets JPEG take its reduced-scale path as well
  options.MinHeight = 3;
  tap::TBitmap bmp;
  if (tap::DecodePicture(FUZZ_TYPE, bytes, options, bmp)) {
    if (bmp.Width <= 0 || bmp.Height <= 0 || bmp.Pixels.size() != size_t(bmp.Width) * size_t(bmp.Height)) __builtin_trap();
  }
  (void)probed;
  return 0;
}
