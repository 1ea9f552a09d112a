// The decoders' half of the format table (model/PictureFormats holds the rest): for each
// picture type, how its headers are read and how its rows are opened. Each decoder's file
// defines its row; the loader looks a type up here and never names a format itself.
#pragma once

#include <memory>
#include <string>

#include "render/PictureLoader.h"

namespace tap::detail {

struct PictureCodec {
  TBGType Type;
  // The picture's size from its headers alone (the quick reader).
  bool (*Probe)(IFileReader& file, PictureInfo& info);
  // Its rows from the whole file's bytes; nothing when the headers cannot be read.
  std::unique_ptr<RowSource> (*OpenBytes)(std::string data, const LoadOptions& options);
  // Its rows read from the file a block at a time, for a format whose files may be far
  // larger than the screen even compressed; null where the file is read whole (compact,
  // or walked whole anyway).
  std::unique_ptr<RowSource> (*OpenFile)(std::unique_ptr<IFileReader> file, const LoadOptions& options);
};

// Each decoder's row, defined beside its decoder.
extern const PictureCodec kBmpCodec;
extern const PictureCodec kGifCodec;
extern const PictureCodec kJpegCodec;
extern const PictureCodec kPngCodec;

// The row for a picture type; null for a type no decoder reads.
const PictureCodec* CodecOf(int type);

// The first bytes of a file, or all of it when it is shorter.
std::string ReadHead(IFileReader& file, uint64_t most);

}  // namespace tap::detail
