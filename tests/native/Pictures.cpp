/*
 * Turns pictures held in memory into BMP, PNG, JPEG and GIF file bytes, and makes two test
 * pictures to feed to the encoders. PNG and GIF bytes arrive through callbacks that get the output
 * string as their user pointer, while JPEG bytes are copied from a buffer the library allocates.
 * The libraries keep the state between calls, so order counts: settings, headers, rows, then the
 * finishing call, before which the bytes are not whole.
 */
#include "Pictures.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "render/BmpFile.h"

namespace tap {

// An empty piece marks the end. Each piece is appended before the source is called again, so a
// view need only last until the next call.
std::string EncodeBmp(const TBitmap& bmp) {
  std::string out;
  const ChunkSource chunks = BmpChunks(bmp);
  for (std::string_view piece = chunks(); !piece.empty(); piece = chunks()) out += piece;
  return out;
}

}  // namespace tap

namespace tap::test {

// Red climbs with x and green with y from 0 to 255; blue alternates between 0 and 200 like a
// chessboard. For w = 5, x = 2 gives red 2 * 255 / 4 = 127. Without std::max a width or height of
// one would divide by zero.
TBitmap Pattern(int w, int h) {
  TBitmap b;
  b.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.Row(y)[x] =
          RGBPixel(static_cast<uint8_t>(x * 255 / std::max(1, w - 1)),
                   static_cast<uint8_t>(y * 255 / std::max(1, h - 1)), static_cast<uint8_t>((x + y) % 2 * 200));
  return b;
}

// The seed is fixed, so each run makes the same picture. The first pixel gets n = 8 and becomes
// (8, 24, 8); larger sums wrap in the byte casts.
TBitmap NoisyPattern(int w, int h) {
  TBitmap p;
  p.Resize(w, h);
  uint32_t seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int n = static_cast<int>(seed >> 27);
      p.Row(y)[x] =
          RGBPixel(static_cast<uint8_t>(x + n), static_cast<uint8_t>(y / 9 + 3 * n), static_cast<uint8_t>((x ^ y) + n));
    }
  return p;
}

namespace {
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), len);
}
// A string needs no flushing, but passing null instead would make a libpng built with stdio use
// its own flush, which takes the user pointer for a FILE.
void PngFlush(png_structp) {}
}  // namespace

std::string MakePng(int w, int h, const std::vector<uint32_t>& rgba, const PngOptions& o) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write failed");
  png_set_write_fn(png, &out, &PngWrite, &PngFlush);
  png_set_IHDR(png, info, w, h, o.bitDepth, o.colorType, o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (o.colorType == 3) {
    // One entry per possible index: depth 2 gives four, the last being (120, 165, 21). Blue
    // differs for all 256 indexes of depth 8, even where red wraps.
    std::vector<png_color> pal(1u << o.bitDepth);
    for (size_t i = 0; i < pal.size(); ++i)
      pal[i] = {static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 30), static_cast<png_byte>(i * 7)};
    png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    if (!o.alphaOfIndex.empty())
      png_set_tRNS(png, info, o.alphaOfIndex.data(), static_cast<int>(o.alphaOfIndex.size()), nullptr);
  }
  png_write_info(png, info);
  // The rows below hold one byte per pixel at these depths, and libpng packs them. This follows
  // png_write_info, once the header has fixed the depth.
  if (o.bitDepth < 8) png_set_packing(png);
  if (o.bitDepth == 16) png_set_swap(png);  // rows below are little-endian 16-bit
  const int channels = o.colorType == 0 || o.colorType == 3 ? 1 : o.colorType == 4 ? 2 : o.colorType == 2 ? 3 : 4;
  const int bytes = o.bitDepth == 16 ? 2 : 1;
  std::vector<uint8_t> row(static_cast<size_t>(w) * channels * bytes);
  // Seven passes when interlaced, otherwise one. The full rows are handed over in each pass, and
  // libpng picks the pixels that belong to it.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = rgba[static_cast<size_t>(y) * w + x];
        const uint8_t c[4] = {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
                              static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
        // Picks the source bytes by channel count: two channels take red as the gray value, then
        // alpha.
        const int map[4][4] = {{0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};
        for (int ch = 0; ch < channels; ++ch) {
          const uint8_t v = c[map[channels - 1][ch]];
          if (bytes == 2) {
            row[(static_cast<size_t>(x) * channels + ch) * 2] = v;      // low byte
            row[(static_cast<size_t>(x) * channels + ch) * 2 + 1] = v;  // high byte: v * 257
          } else {
            row[static_cast<size_t>(x) * channels + ch] = v;
          }
        }
      }
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg(const TBitmap& bmp, const JpegOptions& o) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(bmp.Width);
  c.image_height = static_cast<JDIMENSION>(bmp.Height);
  c.input_components = o.gray ? 1 : o.cmyk ? 4 : 3;
  c.in_color_space = o.gray ? JCS_GRAYSCALE : o.cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on the input colour space set above and overwrite quality, scan and
  // sampling settings, so those follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  if (o.progressive) jpeg_simple_progression(&c);
  c.restart_interval = static_cast<unsigned>(o.restartMcus);
  if (!o.gray && !o.cmyk) {
    c.comp_info[0].h_samp_factor = o.hSamp;
    c.comp_info[0].v_samp_factor = o.vSamp;
  }
  jpeg_start_compress(&c, TRUE);
  if (o.orientation) {
    // A minimal little-endian EXIF block with one IFD entry: the orientation.
    const unsigned char exif[] = {'E', 'x',  'i',  'f', 0,
                                  0,   'I',  'I',  42,  0,
                                  8,   0,    0,    0,   1,
                                  0,   0x12, 0x01, 3,   0,
                                  1,   0,    0,    0,   static_cast<unsigned char>(o.orientation),
                                  0,   0,    0,    0,   0,
                                  0,   0};
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
  }
  // A marker's length field has 16 bits, so longer padding is split: 150000 bytes become 65000,
  // 65000 and 20000.
  for (size_t left = o.padding; left > 0;) {
    const size_t n = std::min<size_t>(left, 65000);
    std::vector<unsigned char> pad(n, 0x55);
    jpeg_write_marker(&c, JPEG_APP0 + 2, pad.data(), static_cast<unsigned>(n));
    left -= n;
  }
  std::vector<unsigned char> row(static_cast<size_t>(bmp.Width) * c.input_components);
  while (c.next_scanline < c.image_height) {
    const uint32_t* in = bmp.Row(static_cast<int>(c.next_scanline));
    for (int x = 0; x < bmp.Width; ++x) {
      const uint8_t r = PixR(in[x]), g = PixG(in[x]), b = PixB(in[x]);
      if (o.gray) {
        row[x] = static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000);
      } else if (o.cmyk) {  // stored inverted, as Adobe's programs do: no black ink
        row[4 * x] = r, row[4 * x + 1] = g, row[4 * x + 2] = b, row[4 * x + 3] = 255;
      } else {
        row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
      }
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  // Destroying the compressor does not release this buffer, hence the copy and the separate free.
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

namespace {
int GifWrite(GifFileType* gif, const GifByteType* data, int len) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
  return len;
}
}  // namespace

std::string MakeGif(int screenW, int screenH, const std::vector<uint32_t>& palette,
                    const std::vector<GifFrame>& frames) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, &GifWrite, &err);
  std::vector<GifColorType> colors(palette.size());
  for (size_t i = 0; i < palette.size(); ++i) colors[i] = {PixR(palette[i]), PixG(palette[i]), PixB(palette[i])};
  // giflib makes a map only for a power of two of colours, so the palette needs 2, 4, 8 and so on
  // up to 256.
  ColorMapObject* global = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenW, screenH, 8, 0, global);
  for (const GifFrame& f : frames) {
    // The extension applies to the image that follows it, so it goes before the descriptor.
    if (f.transparent >= 0) {
      const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(f.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    ColorMapObject* local = nullptr;
    if (f.localPalette) {  // the palette reversed
      std::vector<GifColorType> rev(colors.rbegin(), colors.rend());
      local = GifMakeMapObject(static_cast<int>(rev.size()), rev.data());
    }
    EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlaced, local);
    std::vector<GifPixelType> line(static_cast<size_t>(f.w));
    auto put = [&](int row) {
      for (int x = 0; x < f.w; ++x) line[static_cast<size_t>(x)] = f.indexes[static_cast<size_t>(row) * f.w + x];
      EGifPutLine(gif, line.data(), f.w);
    };
    if (f.interlaced) {
      // giflib writes lines in the order given, so interlacing is done here: ten rows go out as 0,
      // 8, 4, 2, 6, 1, 3, 5, 7, 9.
      static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < f.h; row += kStep[pass]) put(row);
    } else {
      for (int row = 0; row < f.h; ++row) put(row);
    }
    if (local) GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(global);
  return out;
}

}  // namespace tap::test
