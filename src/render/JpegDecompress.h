// The libjpeg layer of the JPEG decoder: where its bytes come from, how its errors and
// warnings come back, the walk's limits, and each libjpeg step wrapped so that an error
// returns false instead of jumping out of its caller. Internal to the decoder.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

#include <jpeglib.h>

#include "render/PictureLoader.h"

namespace tap::detail::jpeg {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  bool damaged = false;  // the entropy data was corrupt or cut short
};

// Where the decoder's bytes come from: pieces of memory read one after the other (a
// picture in memory, or a band of one made of its headers and intervals), or a file read
// a block at a time, whose skipped segments (large EXIF thumbnails, colour profiles) are
// passed over unread. It remembers whether it ran out, so a caller holding only the file's
// beginning can tell "needs more" from "damaged".
struct Input {
  jpeg_source_mgr pub;
  bool ranOut = false;
  std::vector<std::string_view> pieces;
  size_t next = 0;  // the next piece
  IFileReader* file = nullptr;
  uint64_t pos = 0;  // of the file's next block
  std::vector<JOCTET> block;
};

// What the decoder has walked so far, against what the input may ask of it.
struct Progress {
  jpeg_progress_mgr pub{};
  int scan = 0;  // the scan last seen, and how far into it
  JDIMENSION row = 0;
  uint64_t rowBlocks = 0;        // coefficient blocks in one row of that scan
  uint64_t blocks = 0;           // walked in every scan so far
  uint64_t budget = UINT64_MAX;  // set once the headers are read
};

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  Input input{};
  Progress progress{};
  bool cmyk = false;
  Decompressor();
  explicit Decompressor(std::vector<std::string_view> pieces) : Decompressor() { input.pieces = std::move(pieces); }
  Decompressor(IFileReader& file, size_t blockBytes) : Decompressor() {
    input.file = &file;
    input.block.resize(static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(blockBytes, file.Size()))));
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  // The whole input's size.
  uint64_t InputBytes() const {
    if (input.file) return input.file->Size();
    uint64_t bytes = 0;
    for (std::string_view piece : input.pieces) bytes += piece.size();
    return bytes;
  }
  // How far into the input the decoder has read: once the headers are read, where the
  // scan's data begins.
  uint64_t Position() const {
    uint64_t end = input.pos;
    for (size_t i = 0; i < input.next && !input.file; ++i) end += input.pieces[i].size();
    return end - input.pub.bytes_in_buffer;
  }
};

// The EXIF orientation (1..8) from an APP1 marker, or 1.
int Orientation(j_decompress_ptr cinfo);
// Reads the headers. False when they cannot be read, or when the picture would need more
// memory than a picture may take.
bool ReadHeader(Decompressor& d);
// Whether the input is large enough for the scans a picture in several scans must have.
bool CanHoldItsScans(const Decompressor& d);
// The output's colour space and a scale of num/8.
bool SetOutput(Decompressor& d, unsigned num);
// The output's colour space and scale: the smallest of libjpeg's scales 1/8 .. 8/8 that
// still leaves the requested size.
bool Prepare(Decompressor& d, const LoadOptions& options, int orientation);
bool Start(Decompressor& d);
// Reads the next row into row (output_width pixels). False on damage.
bool ReadRow(Decompressor& d, uint32_t* row, std::vector<JSAMPLE>& cmykRow);
// Only the columns from x, w wide, are decoded from here on (libjpeg widens them to whole
// blocks): their first column in the output. False on damage.
bool CropColumns(Decompressor& d, JDIMENSION& x, JDIMENSION& w);
// Passes over n rows without making their pixels (their data is still read). False on
// damage.
bool SkipRows(Decompressor& d, int n);
void Finish(Decompressor& d);

}  // namespace tap::detail::jpeg
