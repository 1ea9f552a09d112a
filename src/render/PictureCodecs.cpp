/*
 * Finds a type's decoder by walking a small table, and reads the start of a file into a string.
 */
#include "render/PictureCodecs.h"

#include <algorithm>

namespace tap::detail {

const PictureCodec* CodecOf(int type) {
  static const PictureCodec* const kCodecs[] = {&kBmpCodec, &kGifCodec, &kJpegCodec, &kPngCodec};
  for (const PictureCodec* codec : kCodecs)
    if (codec->Type == type) return codec;
  return nullptr;
}

std::string ReadHead(IFileReader& file, uint64_t most) {
  std::string data(static_cast<size_t>(std::min(file.Size(), most)), '\0');
  // A short read cuts the string to the bytes really read, leaving no zero padding.
  data.resize(file.ReadAt(0, data.data(), data.size()));
  return data;
}

}  // namespace tap::detail
