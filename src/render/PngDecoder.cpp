// PNG pictures through libpng: every colour type and bit depth, palettes with
// transparency, interlacing; alpha is laid over the background.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "render/PictureCodecs.h"
#include "render/RowRing.h"

namespace tap::detail {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The file read in order through a buffer, so that only a piece of it is held at a time.
struct StreamReader {
  static constexpr uint64_t kBlock = uint64_t{1} << 20;
  IFileReader* file = nullptr;
  uint64_t pos = 0;  // of the buffer's start in the file
  std::vector<uint8_t> buffer;
  size_t at = 0, end = 0;  // the unread part of the buffer
  // Copies len bytes; false when the file ends first. Throws EFileError.
  bool Read(uint8_t* out, size_t len) {
    while (len > 0) {
      if (at == end) {
        pos += end;
        // Large blocks: a call into the system per block costs more than the copy (much
        // more under Wine); no more than the file holds, for the many small ones.
        const uint64_t left = file->Size() > pos ? file->Size() - pos : 1;
        buffer.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, std::max<uint64_t>(left, 1))));
        end = file->ReadAt(pos, buffer.data(), buffer.size());
        at = 0;
        if (end == 0) return false;
      }
      const size_t n = std::min(len, end - at);
      std::memcpy(out, buffer.data() + at, n);
      at += n, out += n, len -= n;
    }
    return true;
  }
};

void ReadData(png_structp png, png_bytep out, png_size_t len) {
  auto* r = static_cast<StreamReader*>(png_get_io_ptr(png));
  bool ok = false;
  try {
    ok = r->Read(out, len);
  } catch (const EFileError&) {
  }
  if (!ok) png_error(png, "unexpected end of file");
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng's state for one picture, freed whichever way decoding ends.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

bool ValidDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Pixels with alpha, as libpng leaves them (B, G, R, A in memory, our own order), laid
// over the background.
void OverBackground(uint32_t* row, size_t count, uint32_t background) {
  for (size_t i = 0; i < count; ++i) {
    const auto* c = reinterpret_cast<const uint8_t*>(&row[i]);
    if (c[3] != 255) row[i] = Over(c[2], c[1], c[0], c[3], background);
  }
}

// Rows decoded as they are asked for; an interlaced picture, whose passes each span the
// whole picture, is decoded whole at the start. Damage in the compressed data (or its
// checksums) shows the background from there on and marks the picture damaged.
class PngRows : public RowSource {
 public:
  PngRows(std::unique_ptr<IFileReader> file, uint32_t background) : file_(std::move(file)), background_(background) {
    src_.file = file_.get();
  }

  // The thread that reads through the members is stopped and joined first, whatever the
  // order the members are declared in.
  ~PngRows() override { ring_.reset(); }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // With more than one thread, the rows are decoded ahead on a thread of their own while
  // the caller lays out the ones before: the decode alone is then the time it takes.
  bool Open(int threads) {
    if (!reader_.png || !reader_.info || !ReadInfo()) return false;
    row_.assign(width_, 0);
    if (grey_) greyRow_.resize(width_);
    if (threads > 1 && !interlaced_ && height_ > 1) {
      ring_ = std::make_unique<RowRing>(static_cast<int>(height_), grey_ ? size_t{width_} : size_t{width_} * 4,
                                        [this](int, uint8_t* into) { return ReadRow(into); });
      return true;
    }
    if (interlaced_) {
      whole_.Resize(static_cast<int>(width_), static_cast<int>(height_), 0);  // see-through until decoded
      rows_.resize(height_);
      for (png_uint_32 y = 0; y < height_; ++y) rows_[y] = reinterpret_cast<png_bytep>(whole_.Row(static_cast<int>(y)));
      ReadWhole();
      OverBackground(whole_.Pixels.data(), whole_.Pixels.size(), background_);
    }
    return true;
  }
  int Width() const override { return static_cast<int>(width_); }
  int Height() const override { return static_cast<int>(height_); }
  bool Damaged() const override { return !good_; }
  const uint32_t* Row(int y) override {
    if (interlaced_) return whole_.Row(y);
    while (next_ <= y) {
      const png_byte* bytes = nullptr;  // the row as libpng left it
      if (ring_) {
        bytes = ring_->Take(next_);
        good_ = bytes != nullptr;
      } else {
        if (good_) good_ = ReadRow(grey_ ? greyRow_.data() : reinterpret_cast<png_bytep>(row_.data()));
        bytes = grey_ ? greyRow_.data() : reinterpret_cast<const png_byte*>(row_.data());
      }
      if (!good_) {
        std::fill(row_.begin(), row_.end(), background_);
      } else if (grey_) {
        for (size_t x = 0; x < row_.size(); ++x) row_[x] = RGBPixel(bytes[x], bytes[x], bytes[x]);
      } else {
        if (bytes != reinterpret_cast<const png_byte*>(row_.data())) std::memcpy(row_.data(), bytes, row_.size() * 4);
        if (!opaque_) OverBackground(row_.data(), row_.size(), background_);
      }
      ++next_;
    }
    return row_.data();
  }

 private:
  // The headers and the conversions: every picture becomes 8-bit BGRA in memory, but an
  // opaque grey one, whose grey bytes are made pixels here in one step.
  bool ReadInfo() {
    if (setjmp(png_jmpbuf(reader_.png))) return false;
    png_set_read_fn(reader_.png, &src_, &ReadData);
    png_set_user_limits(reader_.png, kMaxPictureSide, kMaxPictureSide);
#ifdef TAP_FUZZING
    // Random inputs rarely carry right checksums; the fuzzer should reach what lies past them.
    png_set_crc_action(reader_.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
    png_read_info(reader_.png, reader_.info);
    width_ = png_get_image_width(reader_.png, reader_.info);
    height_ = png_get_image_height(reader_.png, reader_.info);
    if (!SaneSize(width_, height_)) return false;
    const int colorType = png_get_color_type(reader_.png, reader_.info);
    interlaced_ = png_get_interlace_type(reader_.png, reader_.info) != PNG_INTERLACE_NONE;
    if (interlaced_ && !FitsWhole(width_, height_)) return false;
    opaque_ = !(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(reader_.png, reader_.info, PNG_INFO_tRNS);
    grey_ = opaque_ && !(colorType & PNG_COLOR_MASK_COLOR) && !interlaced_;
    png_set_expand(reader_.png);  // palettes, low bit depths and tRNS to 8-bit RGB(A) or gray(A)
    png_set_strip_16(reader_.png);
    if (!grey_) {
      if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(reader_.png);
      png_set_bgr(reader_.png);
      png_set_filler(reader_.png, 0xFF, PNG_FILLER_AFTER);  // opaque where there was no alpha
    }
    if (interlaced_) png_set_interlace_handling(reader_.png);
    png_read_update_info(reader_.png, reader_.info);
    return png_get_rowbytes(reader_.png, reader_.info) == size_t{width_} * (grey_ ? 1 : 4);
  }
  bool ReadRow(png_bytep into) {
    if (setjmp(png_jmpbuf(reader_.png))) return false;
    png_read_row(reader_.png, into, nullptr);
    return true;
  }

  void ReadWhole() {
    if (setjmp(png_jmpbuf(reader_.png))) {
      good_ = false;
      return;
    }
    png_read_image(reader_.png, rows_.data());
  }

  std::unique_ptr<IFileReader> file_;
  StreamReader src_;
  uint32_t background_;
  PngReader reader_;
  png_uint_32 width_ = 0, height_ = 0;
  bool interlaced_ = false;
  std::vector<uint32_t> row_;
  std::vector<png_byte> greyRow_;
  bool opaque_ = false;  // no alpha channel and no transparent colour
  bool grey_ = false;    // opaque grey, read as one byte a pixel
  TBitmap whole_;
  std::vector<png_bytep> rows_;
  int next_ = 0;
  bool good_ = true;
  std::unique_ptr<RowRing> ring_;  // its thread reads through the members above
};

}  // namespace

bool ProbePng(IFileReader& file, PictureInfo& info) {
  // The signature and the header chunk, which must come first: 33 bytes, whatever the
  // file's size. What follows is the decoder's to check.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t head[33];
  if (file.ReadAt(0, head, sizeof head) != sizeof head || std::memcmp(head, kSignature, 8) != 0) return false;
  if (Be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
#ifndef TAP_FUZZING
  if (crc32(crc32(0, nullptr, 0), head + 12, 17) != Be32(head + 29)) return false;
#endif
  const uint8_t* body = head + 16;
  const uint32_t w = Be32(body), h = Be32(body + 4);
  const int depth = body[8], colorType = body[9];
  if (!SaneSize(w, h) || !ValidDepth(colorType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1) return false;
  if (body[12] == 1 && !FitsWhole(w, h)) return false;  // interlaced: held whole
  info.Width = static_cast<int>(w);
  info.Height = static_cast<int>(h);
  return true;
}

bool ProbePng(std::string_view data, PictureInfo& info) {
  MemoryFileReader file(data);
  return ProbePng(file, info);
}

std::unique_ptr<RowSource> OpenPngRows(std::unique_ptr<IFileReader> file, const LoadOptions& options) {
  // The header as the quick reader reads it; the rest is checked as it is decoded.
  PictureInfo info;
  if (!ProbePng(*file, info)) return nullptr;
  auto rows = std::make_unique<PngRows>(std::move(file), options.Background);
  if (!rows->Open(DecodeThreads(options))) return nullptr;
  return rows;
}

std::unique_ptr<RowSource> OpenPngRows(std::string data, const LoadOptions& options) {
  return OpenPngRows(MakeMemoryFileReader(std::move(data)), options);
}

// A PNG may be far larger than the screen even compressed: read a block at a time.
const PictureCodec kPngCodec{bgtPNG, ProbePng, OpenPngRows, OpenPngRows};

}  // namespace tap::detail
