// PNG pictures through libpng: every colour type and bit depth, palettes with
// transparency, interlacing; alpha is laid over the background.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "render/PictureLoader.h"

namespace tap::detail {

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

struct MemoryReader {
  std::string_view data;
  size_t pos = 0;
};

void ReadData(png_structp png, png_bytep out, png_size_t len) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (len > r->data.size() - r->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, r->data.data() + r->pos, len);
  r->pos += len;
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
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Decodes into bmp; all C++ objects it needs exist before the jump point.
bool DecodeInto(PngReader& r, MemoryReader& src, const LoadOptions& options, TBitmap& bmp,
                std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &src, &ReadData);
  png_set_user_limits(r.png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(r.png, r.info);
  const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  if (!SaneSize(w, h)) return false;
  const int colorType = png_get_color_type(r.png, r.info);
  png_set_expand(r.png);  // palettes, low bit depths and tRNS to 8-bit RGB(A) or gray(A)
  png_set_strip_16(r.png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);  // RGBA always, opaque where there was no alpha
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != size_t{w} * 4) return false;

  bmp.Resize(static_cast<int>(w), static_cast<int>(h));
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(bmp.Row(static_cast<int>(y)));
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);  // checks the rest of the file up to IEND

  for (uint32_t& px : bmp.Pixels) {
    const auto* c = reinterpret_cast<const uint8_t*>(&px);  // R, G, B, A in memory
    px = Over(c[0], c[1], c[2], c[3], options.Background);
  }
  return true;
}

}  // namespace

bool ProbePng(std::string_view data, PictureInfo& info) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return false;
  // Walks the chunks as the decoder would meet them, checking what it would refuse: the
  // structure, the checksums of the critical chunks, their order and the header's values.
  size_t pos = 8;
  bool header = false, palette = false, data_ = false, end = false;
  int colorType = -1;
  while (!end) {
    if (n - pos < 12) return false;
    const uint32_t len = Be32(p + pos);
    if (len > 0x7FFFFFFFu || len > n - pos - 12) return false;
    const uint8_t* type = p + pos + 4;
    const uint8_t* body = p + pos + 8;
    const bool critical = !(type[0] & 0x20);
    if (critical) {
      const uLong crc = crc32(crc32(0, nullptr, 0), type, len + 4);
      if (crc != Be32(body + len)) return false;
    }
    auto is = [&](const char* t) { return std::memcmp(type, t, 4) == 0; };
    if (!header && !is("IHDR")) return false;
    if (is("IHDR")) {
      if (header || len != 13) return false;
      header = true;
      const uint32_t w = Be32(body), h = Be32(body + 4);
      const int depth = body[8];
      colorType = body[9];
      if (!SaneSize(w, h) || !ValidDepth(colorType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1)
        return false;
      info.Width = static_cast<int>(w);
      info.Height = static_cast<int>(h);
    } else if (is("PLTE")) {
      if (palette || data_ || !(colorType & PNG_COLOR_MASK_COLOR)) return false;
      if (colorType == 3 && (len == 0 || len % 3 != 0 || len > 768)) return false;
      palette = true;
    } else if (is("IDAT")) {
      if (colorType == 3 && !palette) return false;
      data_ = true;
    } else if (is("IEND")) {
      if (!data_) return false;
      end = true;
    } else if (critical) {
      return false;  // a critical chunk no decoder knows
    }
    pos += size_t{len} + 12;
  }
  return true;
}

bool DecodePng(std::string_view data, const LoadOptions& options, TBitmap& out) {
  PngReader reader;
  if (!reader.png || !reader.info) return false;
  MemoryReader src{data};
  TBitmap bmp;
  std::vector<png_bytep> rows;
  if (!DecodeInto(reader, src, options, bmp, rows)) return false;
  out = std::move(bmp);
  return true;
}

}  // namespace tap::detail
