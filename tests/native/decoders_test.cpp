#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <optional>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "model/BGInfo.h"
#include "model/StdFileSystem.h"
#include "render/BmpFile.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"

namespace tap {
namespace {

using test::Pattern;
constexpr uint32_t kBack = RGBPixel(10, 20, 30);

bool Decode(int type, const std::string& data, TBitmap& out, LoadOptions o = {}) {
  o.Background = kBack;
  return DecodePicture(type, data, o, out);
}

int MaxDiff(uint32_t a, uint32_t b) {
  return std::max({std::abs(PixR(a) - PixR(b)), std::abs(PixG(a) - PixG(b)), std::abs(PixB(a) - PixB(b))});
}

// The loader and the quick reader must agree on every prefix of a picture's file, the
// empty one included, and on the same file under a wrong extension.
// The quick reader reads headers alone, the decoder everything. On every cut of a file:
// what decodes, the quick reader calls readable at the same size; and no cut into the
// picture's data decodes (a file cut short does not load). Only the spare bytes that
// follow the data may go: by default PNG's closing chunk, GIF's closing byte.
void ExpectAgreementOnEveryCut(int type, const std::string& data, std::optional<size_t> spareBytes = {}) {
  const size_t spare = spareBytes.value_or(type == bgtPNG ? 12 : type == bgtGIF ? 1 : 0);
  for (size_t n = 0; n <= data.size(); ++n) {
    const std::string cut = data.substr(0, n);
    TBitmap bmp;
    PictureInfo info;
    const bool decoded = Decode(type, cut, bmp);
    const bool probed = ProbePicture(type, cut, info);
    if (n + spare < data.size()) {
      ASSERT_FALSE(decoded) << "type " << type << ", first " << n << " of " << data.size();
    }
    if (decoded) {
      ASSERT_TRUE(probed) << "type " << type << ", first " << n << " of " << data.size();
      ASSERT_EQ(info.Width, bmp.Width);
      ASSERT_EQ(info.Height, bmp.Height);
    }
  }
  for (int other = 0; other < 4; ++other) {
    if (other == type) continue;
    TBitmap bmp;
    PictureInfo info;
    EXPECT_FALSE(Decode(other, data, bmp)) << type << " as " << other;
    EXPECT_FALSE(ProbePicture(other, data, info)) << type << " as " << other;
  }
}

// --- Windows bitmaps, written byte by byte ---

struct BmpBuilder {
  std::string s;
  void U8(unsigned v) { s += static_cast<char>(v); }
  void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8 & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  // File header, then a 40-byte info header.
  void Headers(int w, int h, int bpp, uint32_t compression, uint32_t offBits, uint32_t colors = 0) {
    U8('B'), U8('M'), U32(0), U32(0), U32(offBits);
    U32(40), U32(static_cast<uint32_t>(w)), U32(static_cast<uint32_t>(h)), U16(1), U16(bpp), U32(compression);
    U32(0), U32(2835), U32(2835), U32(colors), U32(0);
  }
  void Palette(const std::vector<uint32_t>& colors) {
    for (uint32_t c : colors) U8(PixB(c)), U8(PixG(c)), U8(PixR(c)), U8(0);
  }
  // One row of pixel bytes, padded to a whole number of 4-byte words.
  void Row(std::initializer_list<unsigned> bytes) {
    for (unsigned v : bytes) U8(v);
    for (size_t n = bytes.size(); n % 4; ++n) U8(0);
  }
};

const uint32_t kRed = RGBPixel(255, 0, 0), kGreen = RGBPixel(0, 255, 0), kBlue = RGBPixel(0, 0, 255),
               kWhite = RGBPixel(255, 255, 255);

TEST(Bitmaps, EveryDepthAndLayout) {
  struct Case {
    const char* name;
    std::string data;
    int w, h;
    PixelVector pixels;  // top row first
  };
  std::vector<Case> cases;
  {  // 1 bit, bottom-up: rows are stored bottom first
    BmpBuilder b;
    b.Headers(3, 2, 1, 0, 62, 2);
    b.Palette({kRed, kBlue});
    b.Row({0b01000000});  // bottom row: red blue red
    b.Row({0b10100000});  // top row: blue red blue
    cases.push_back({"1-bit", b.s, 3, 2, {kBlue, kRed, kBlue, kRed, kBlue, kRed}});
  }
  {  // 4 bit, top-down
    BmpBuilder b;
    b.Headers(3, -1, 4, 0, 54 + 64);
    std::vector<uint32_t> pal(16, 0xFF000000u);
    pal[1] = kGreen, pal[2] = kWhite;
    b.Palette(pal);
    b.Row({0x12, 0x10});
    cases.push_back({"4-bit top-down", b.s, 3, 1, {kGreen, kWhite, kGreen}});
  }
  {  // 8 bit with an index past the palette, which shows black
    BmpBuilder b;
    b.Headers(2, 1, 8, 0, 54 + 8, 2);
    b.Palette({kRed, kWhite});
    b.Row({1, 9});
    cases.push_back({"8-bit", b.s, 2, 1, {kWhite, RGBPixel(0, 0, 0)}});
  }
  {  // 16 bit, 5-5-5
    BmpBuilder b;
    b.Headers(2, 1, 16, 0, 54);
    b.U16(0x7C00), b.U16(0x001F);
    cases.push_back({"16-bit 555", b.s, 2, 1, {kRed, kBlue}});
  }
  {  // 16 bit bit fields 5-6-5, masks after the header
    BmpBuilder b;
    b.Headers(2, 1, 16, 3, 66);
    b.U32(0xF800), b.U32(0x07E0), b.U32(0x001F);
    b.U16(0x07E0), b.U16(0xFFFF);
    cases.push_back({"16-bit 565", b.s, 2, 1, {kGreen, kWhite}});
  }
  {  // 24 bit, with row padding
    BmpBuilder b;
    b.Headers(1, 2, 24, 0, 54);
    b.Row({0, 0, 255});  // bottom: red
    b.Row({255, 0, 0});  // top: blue
    cases.push_back({"24-bit", b.s, 1, 2, {kBlue, kRed}});
  }
  {  // 32 bit bit fields in a version 5 header; alpha ignored
    BmpBuilder b;
    b.U8('B'), b.U8('M'), b.U32(0), b.U32(0), b.U32(14 + 124);
    b.U32(124), b.U32(1), b.U32(1), b.U16(1), b.U16(32), b.U32(3);
    b.U32(0), b.U32(0), b.U32(0), b.U32(0), b.U32(0);
    b.U32(0x0000FF00), b.U32(0x00FF0000), b.U32(0xFF000000), b.U32(0x000000FF);  // B G R A order reversed
    while (b.s.size() < 14 + 124) b.U8(0);
    b.U32(0x00FF0000 | 0x7F);  // green channel full, alpha 0x7F
    cases.push_back({"32-bit fields", b.s, 1, 1, {kGreen}});
  }
  {  // the old OS/2 header with a 3-byte palette
    BmpBuilder b;
    b.U8('B'), b.U8('M'), b.U32(0), b.U32(0), b.U32(26 + 6);
    b.U32(12), b.U16(2), b.U16(1), b.U16(1), b.U16(1);
    b.U8(0), b.U8(0), b.U8(255), b.U8(255), b.U8(255), b.U8(255);
    b.Row({0b01000000});
    cases.push_back({"OS/2", b.s, 2, 1, {kRed, kWhite}});
  }
  {  // RLE8: a run, a delta that skips pixels, literals, end of line, end of bitmap
    BmpBuilder b;
    b.Headers(4, 2, 8, 1, 54 + 12, 3);
    b.Palette({kRed, kGreen, kBlue});
    b.U8(2), b.U8(1);                                      // bottom row: green green
    b.U8(0), b.U8(2), b.U8(1), b.U8(0);                    // skip one pixel right
    b.U8(0), b.U8(0);                                      // end of line
    b.U8(0), b.U8(3), b.U8(2), b.U8(0), b.U8(2), b.U8(0);  // top row: blue red blue, padded
    b.U8(0), b.U8(1);
    cases.push_back({"RLE8", b.s, 4, 2, {kBlue, kRed, kBlue, kBack, kGreen, kGreen, kBack, kBack}});
  }
  {  // RLE4: a run alternating two colours and a literal
    BmpBuilder b;
    b.Headers(4, 1, 4, 2, 54 + 64, 16);
    std::vector<uint32_t> pal(16, 0xFF000000u);
    pal[1] = kRed, pal[2] = kWhite;
    b.Palette(pal);
    b.U8(3), b.U8(0x12);                    // red white red
    b.U8(0), b.U8(3), b.U8(0x20), b.U8(0);  // a literal of 3 pixels: 2 bytes, already a whole word
    b.U8(0), b.U8(1);
    cases.push_back({"RLE4", b.s, 4, 1, {kRed, kWhite, kRed, kWhite}});
  }

  for (const Case& c : cases) {
    TBitmap bmp;
    ASSERT_TRUE(Decode(bgtBitmap, c.data, bmp)) << c.name;
    ASSERT_EQ(bmp.Width, c.w) << c.name;
    ASSERT_EQ(bmp.Height, c.h) << c.name;
    EXPECT_EQ(bmp.Pixels, c.pixels) << c.name;
    ExpectAgreementOnEveryCut(bgtBitmap, c.data);
  }
}

// Tens of megabytes of codes once pushed the RLE column past INT_MAX, so that it wrapped
// negative and the next pixels were written before the buffer. Whatever lies beyond a
// row's end is dropped; the next line starts clean.
TEST(Bitmaps, RleColumnStaysInsideTheRow) {
  constexpr size_t kPastIntMax = (size_t{1} << 31) / 255 + 16;
  struct Case {
    const char* name;
    std::string code;  // repeated kPastIntMax times after a first run on the bottom row
    PixelVector pixels;
  };
  const Case cases[] = {
      {"runs of 255", std::string("\xFF\x02", 2), {kGreen, kGreen, kGreen, kRed, kBlue, kBlue}},
      {"moves of 255 to the right", std::string("\x00\x02\xFF\x00", 4), {kGreen, kGreen, kGreen, kRed, kBack, kBack}},
  };
  for (const Case& c : cases) {
    BmpBuilder b;
    b.Headers(3, 2, 8, 1, 54 + 12, 3);
    b.Palette({kRed, kGreen, kBlue});
    b.U8(1), b.U8(0);  // bottom row: one red pixel, then the long codes
    b.s.reserve(b.s.size() + c.code.size() * kPastIntMax + 16);
    for (size_t k = 0; k < kPastIntMax; ++k) b.s += c.code;
    b.U8(0), b.U8(0);  // end of line
    b.U8(3), b.U8(1);  // top row: green
    b.U8(0), b.U8(1);
    TBitmap bmp;
    ASSERT_TRUE(Decode(bgtBitmap, b.s, bmp)) << c.name;
    EXPECT_EQ(bmp.Pixels, c.pixels) << c.name;
    PictureInfo info;
    EXPECT_TRUE(ProbePicture(bgtBitmap, b.s, info)) << c.name;
  }
}

TEST(Bitmaps, RefusedVariantsAndDamage) {
  BmpBuilder absurd;
  absurd.Headers(40000, 10, 24, 0, 54);
  BmpBuilder tooMany;
  tooMany.Headers(25000, 25000, 24, 0, 54);  // sides fine, area too large
  BmpBuilder jpegInside;
  jpegInside.Headers(1, 1, 24, 4, 54);  // BI_JPEG: a variant we do not read
  BmpBuilder noPlanes;
  noPlanes.Headers(1, 1, 24, 0, 54);
  noPlanes.s[26] = 0;
  for (const std::string& data : {absurd.s, tooMany.s, jpegInside.s + "xxxx", noPlanes.s + "xxxx", std::string("BM")}) {
    TBitmap bmp;
    PictureInfo info;
    EXPECT_FALSE(Decode(bgtBitmap, data, bmp));
    EXPECT_FALSE(ProbePicture(bgtBitmap, data, info));
  }
  // Our own writer's output reads back unchanged.
  const TBitmap p = Pattern(7, 5);
  TBitmap back;
  ASSERT_TRUE(Decode(bgtBitmap, EncodeBmp(p), back));
  EXPECT_EQ(back.Pixels, p.Pixels);
}

// --- PNG ---

std::vector<uint32_t> Rgba(const TBitmap& b, uint8_t alpha = 255) {
  std::vector<uint32_t> out;
  for (uint32_t p : b.Pixels) out.push_back(uint32_t{PixR(p)} << 24 | uint32_t{PixG(p)} << 16 | PixB(p) << 8 | alpha);
  return out;
}

TEST(Png, ColourTypesDepthsAndTransparency) {
  const TBitmap p = Pattern(9, 7);
  TBitmap out;
  for (bool interlaced : {false, true}) {
    test::PngOptions o;
    o.interlaced = interlaced;
    const std::string rgb = test::MakePng(9, 7, Rgba(p), o);
    ASSERT_TRUE(Decode(bgtPNG, rgb, out));
    EXPECT_EQ(out.Pixels, p.Pixels) << interlaced;
    ExpectAgreementOnEveryCut(bgtPNG, rgb);
  }
  {  // 16-bit RGBA with half alpha over the background
    test::PngOptions o;
    o.colorType = 6;
    o.bitDepth = 16;
    ASSERT_TRUE(Decode(bgtPNG, test::MakePng(9, 7, Rgba(p, 128), o), out));
    const uint32_t want = RGBPixel(static_cast<uint8_t>((255 * 128 + 10 * 127 + 127) / 255),
                                   static_cast<uint8_t>((0 * 128 + 20 * 127 + 127) / 255),
                                   static_cast<uint8_t>((0 * 128 + 30 * 127 + 127) / 255));
    EXPECT_EQ(out.At(8, 0), want);
  }
  {  // 2-bit palette; index 1 fully transparent through tRNS
    test::PngOptions o;
    o.colorType = 3;
    o.bitDepth = 2;
    o.alphaOfIndex = {255, 0};
    std::vector<uint32_t> idx = {0u << 24, 1u << 24, 3u << 24};
    const std::string data = test::MakePng(3, 1, idx, o);
    ASSERT_TRUE(Decode(bgtPNG, data, out));
    EXPECT_EQ(out.Pixels, (PixelVector{RGBPixel(0, 255, 0), kBack, RGBPixel(120, 165, 21)}));
    ExpectAgreementOnEveryCut(bgtPNG, data);
  }
  {  // 1-bit gray
    test::PngOptions o;
    o.colorType = 0;
    o.bitDepth = 1;
    ASSERT_TRUE(Decode(bgtPNG, test::MakePng(2, 1, {0x01000000u, 0}, o), out));
    EXPECT_EQ(out.Pixels, (PixelVector{kWhite, RGBPixel(0, 0, 0)}));
  }
}

// Rows decoded ahead on a thread of their own are the rows decoded in turn, in every
// colour type, through a ring of rows that wraps many times, and damage ends both alike.
TEST(Png, RowsDecodedAheadAreTheSame) {
  const TBitmap p = Pattern(37, 300);
  struct Kind {
    int colorType, bitDepth, alpha;
  } kinds[] = {{2, 8, 255}, {6, 16, 128}, {6, 8, 255}, {0, 8, 255}, {0, 1, 255}, {4, 8, 90}, {3, 8, 255}};
  for (const Kind& k : kinds) {
    test::PngOptions o;
    o.colorType = k.colorType;
    o.bitDepth = k.bitDepth;
    if (k.colorType == 3) o.alphaOfIndex = {255, 0, 255};
    std::vector<uint32_t> pixels = Rgba(p, k.alpha);
    if (k.colorType == 3)
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i % 3) << 24;
    const std::string data = test::MakePng(p.Width, p.Height, pixels, o);
    std::string badData = data;
    badData[data.size() * 2 / 3] ^= 0x40;
    const std::string files[] = {data, data.substr(0, data.size() * 2 / 3), badData};  // the first is sound
    for (const std::string& d : files) {
      LoadOptions one, two;
      one.Threads = 1;
      two.Threads = 2;
      TBitmap inTurn, ahead;
      const bool decoded = Decode(bgtPNG, d, inTurn, one);
      EXPECT_EQ(Decode(bgtPNG, d, ahead, two), decoded) << k.colorType << "/" << k.bitDepth;
      EXPECT_EQ(inTurn.Pixels, ahead.Pixels) << k.colorType << "/" << k.bitDepth;
      EXPECT_EQ(decoded, &d == &files[0]) << k.colorType << "/" << k.bitDepth;
    }
  }
}

TEST(Png, DamageAndAbsurdSizes) {
  const std::string good = test::MakePng(4, 4, Rgba(Pattern(4, 4)));
  std::string badHeaderCrc = good;
  badHeaderCrc[20] ^= 1;  // inside IHDR's width
  std::string huge = good;
  huge[16] = 0x01;  // width 16 million (the checksum is then wrong too)
  std::string badData = good;
  badData[good.size() - 20] ^= 0x40;  // inside IDAT: its checksum fails
  // Damage in the data is found by decoding alone (the quick reader reads the header).
  for (const auto& [data, headerSound] : {std::pair{badHeaderCrc, false}, {huge, false}, {badData, true}}) {
    TBitmap bmp;
    PictureInfo info;
    EXPECT_FALSE(Decode(bgtPNG, data, bmp));
    EXPECT_EQ(ProbePicture(bgtPNG, data, info), headerSound);
  }
}

// --- GIF ---

// Read row by row, a giant canvas costs time, not memory, so the bound is on its area:
// 20 bytes declaring 65535 x 65535 are not valid; held whole, far less is allowed.
TEST(Gif, AbsurdCanvasesAreNotValid) {
  test::GifFrame f;
  f.w = f.h = 1, f.indexes = {0};
  struct Case {
    int w, h;
    bool streamed, whole;
  } cases[] = {{65535, 65535, false, false},
               {65535, 1, true, true},
               {20000, 20000, 20000.0 * 20000 <= kMaxPicturePixels, false}};
  for (const Case& c : cases) {
    const std::string data = test::MakeGif(c.w, c.h, {kRed, kBlue}, {f});
    PictureInfo info;
    EXPECT_EQ(ProbePicture(bgtGIF, data, info), c.streamed) << c.w << "x" << c.h;
    EXPECT_EQ(OpenPictureRows(bgtGIF, data, {}) != nullptr, c.streamed) << c.w << "x" << c.h;
    TBitmap out;
    EXPECT_EQ(Decode(bgtGIF, data, out), c.whole) << c.w << "x" << c.h;
  }
}

TEST(Gif, FirstFramePalettesTransparencyInterlace) {
  const std::vector<uint32_t> pal = {kRed, kGreen, kBlue, kWhite};
  test::GifFrame f;
  f.left = 1, f.top = 0, f.w = 2, f.h = 9;
  for (int i = 0; i < 18; ++i) f.indexes.push_back(static_cast<uint8_t>(i % 4));
  f.transparent = 3;
  f.interlaced = true;
  test::GifFrame second = f;
  second.transparent = -1;
  const std::string data = test::MakeGif(4, 9, pal, {f, second});
  TBitmap out;
  ASSERT_TRUE(Decode(bgtGIF, data, out));
  ASSERT_EQ(out.Width, 4);
  ASSERT_EQ(out.Height, 9);
  EXPECT_EQ(out.At(0, 0), kBack);   // outside the frame
  EXPECT_EQ(out.At(1, 0), kRed);    // index 0
  EXPECT_EQ(out.At(2, 0), kGreen);  // index 1
  EXPECT_EQ(out.At(2, 1), kBack);   // index 3 is transparent
  EXPECT_EQ(out.At(1, 8), kRed);    // row 8: indexes 16, 17 -> 0, 1
  // Only the first frame is shown: the second one and the closing byte may be cut away.
  const std::string firstOnly = test::MakeGif(4, 9, pal, {f});
  ExpectAgreementOnEveryCut(bgtGIF, data, data.size() - (firstOnly.size() - 1));

  f.localPalette = true;  // reversed: index 0 is white
  f.transparent = -1;
  f.interlaced = false;
  ASSERT_TRUE(Decode(bgtGIF, test::MakeGif(4, 9, pal, {f}), out));
  EXPECT_EQ(out.At(1, 0), kWhite);
}

// --- JPEG ---

// Smooth colours, which JPEG keeps well.
TBitmap Smooth(int w, int h) {
  TBitmap b;
  b.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.Row(y)[x] = RGBPixel(static_cast<uint8_t>(40 + x * 5), static_cast<uint8_t>(200 - y * 6), 90);
  return b;
}

TEST(Jpeg, KindsOfJpegDecodeCloseToTheOriginal) {
  const TBitmap p = Smooth(24, 16);
  struct Case {
    const char* name;
    test::JpegOptions o;
    int tolerance;
  } cases[] = {
      {"baseline", {}, 12},
      {"progressive", {95, true}, 12},
      {"gray", {95, false, true}, 255},
      {"cmyk", {95, false, false, true}, 12},
  };
  for (const Case& c : cases) {
    const std::string data = test::MakeJpeg(p, c.o);
    TBitmap out;
    ASSERT_TRUE(Decode(bgtJPEG, data, out)) << c.name;
    ASSERT_EQ(out.Width, 24);
    ASSERT_EQ(out.Height, 16);
    if (std::string(c.name) == "gray") {
      EXPECT_EQ(PixR(out.At(5, 5)), PixG(out.At(5, 5)));
    } else {
      int worst = 0;
      for (size_t i = 0; i < p.Pixels.size(); ++i) worst = std::max(worst, MaxDiff(p.Pixels[i], out.Pixels[i]));
      EXPECT_LE(worst, c.tolerance) << c.name;
    }
    ExpectAgreementOnEveryCut(bgtJPEG, data);
  }
}

TEST(Jpeg, ExifOrientationIsApplied) {
  TBitmap p;  // 4 x 2: a red left half, blue right half
  p.Resize(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) p.Row(y)[x] = x < 8 ? kRed : kBlue;
  test::JpegOptions o;
  o.orientation = 6;  // stored turned left: shown turned right
  const std::string data = test::MakeJpeg(p, o);
  PictureInfo info;
  ASSERT_TRUE(ProbePicture(bgtJPEG, data, info));
  EXPECT_EQ(info.Width, 8);
  EXPECT_EQ(info.Height, 16);
  TBitmap out;
  ASSERT_TRUE(Decode(bgtJPEG, data, out));
  ASSERT_EQ(out.Width, 8);
  EXPECT_LE(MaxDiff(out.At(4, 2), kRed), 40);  // the left half is now on top
  EXPECT_LE(MaxDiff(out.At(4, 13), kBlue), 40);
}

// A picture cut by restart markers is decoded in bands on several threads; every pixel
// equals the one decoder's, at every scale, in every sampling of colour, and with
// intervals of one MCU row, of several rows, and of a length that does not divide a row.
TEST(Jpeg, BandsDecodedApartEqualOneDecoder) {
  const TBitmap p = test::NoisyPattern(203, 2101);  // sides that are no multiple of a block
  struct Sampling {
    const char* name;
    test::JpegOptions o;
  } samplings[] = {{"4:2:0", {}}, {"4:2:2", {}}, {"4:4:0", {}}, {"4:4:4", {}}, {"gray", {}}, {"cmyk", {}}};
  samplings[1].o.vSamp = 1;
  samplings[2].o.hSamp = 1;
  samplings[3].o.hSamp = samplings[3].o.vSamp = 1;
  samplings[4].o.gray = true;
  samplings[5].o.cmyk = true;
  for (Sampling& s : samplings) {
    const int mcuWide = s.o.hSamp * 8, perRow = (p.Width + mcuWide - 1) / mcuWide;
    for (int interval : {perRow, 2 * perRow, 3, 0}) {
      s.o.restartMcus = interval;
      const std::string data = test::MakeJpeg(p, s.o);
      for (int num = 1; num <= 8; ++num) {
        LoadOptions one, several;
        one.MinWidth = several.MinWidth = (p.Width * num + 7) / 8;
        one.MinHeight = several.MinHeight = (p.Height * num + 7) / 8;
        one.Threads = 1;
        several.Threads = 3;
        SCOPED_TRACE(std::string(s.name) + ", interval " + std::to_string(interval) + ", scale " + std::to_string(num) +
                     "/8");
        EXPECT_EQ(detail::JpegBandCount(data, one), 1);
        if (interval > 0) {
          EXPECT_GE(detail::JpegBandCount(data, several), 2);
        }
        TBitmap serial, banded;
        ASSERT_TRUE(Decode(bgtJPEG, data, serial, one));
        ASSERT_TRUE(Decode(bgtJPEG, data, banded, several));
        ASSERT_EQ(banded.Width, serial.Width);
        ASSERT_EQ(banded.Height, serial.Height);
        for (int y = 0; y < serial.Height; ++y)
          ASSERT_TRUE(std::equal(serial.Row(y), serial.Row(y) + serial.Width, banded.Row(y))) << "row " << y;
      }
    }
  }
  // Read from a file, as a wallpaper is: the bands are cut from it all the same.
  test::MemoryFileSystem fs;
  test::JpegOptions o;
  o.restartMcus = 13;
  fs.Put("C:\\p\\camera.jpg", test::MakeJpeg(p, o));
  TBitmap one, several;
  SetDecodeThreads(1);
  ASSERT_TRUE(ComposePicture(fs, "C:\\p\\camera.jpg", bgpStretch, 150, 900, kBack, one));
  SetDecodeThreads(3);
  ASSERT_TRUE(ComposePicture(fs, "C:\\p\\camera.jpg", bgpStretch, 150, 900, kBack, several));
  SetDecodeThreads(1);
  EXPECT_EQ(one.Pixels, several.Pixels);
}

// Damage in any band is found, a band cut short too; restart markers out of their order
// are not cut on and are decoded (and found damaged) in one piece; a picture without them
// is decoded ahead on a thread of its own, and damage is found there too.
TEST(Jpeg, DamageInABandIsFound) {
  test::JpegOptions o;
  o.restartMcus = 13;  // one MCU row
  const std::string data = test::MakeJpeg(Pattern(200, 2000), o);
  LoadOptions several;
  several.Threads = 2;
  ASSERT_GE(detail::JpegBandCount(data, several), 2);
  TBitmap out;
  ASSERT_TRUE(Decode(bgtJPEG, data, out, several));

  std::vector<size_t> markers;
  for (size_t i = data.find("\xFF\xDA"); (i = data.find('\xFF', i + 1)) != std::string::npos;)
    if (static_cast<uint8_t>(data[i + 1]) >= 0xD0 && static_cast<uint8_t>(data[i + 1]) <= 0xD7) markers.push_back(i);
  ASSERT_GT(markers.size(), 100u);
  const size_t late = markers[markers.size() * 3 / 4];
  std::string garbled = data, swapped = data;
  for (size_t i = late + 2; i < late + 30; ++i) garbled[i] = static_cast<char>(0xFF);
  std::swap(swapped[markers[40] + 1], swapped[markers[41] + 1]);
  EXPECT_EQ(detail::JpegBandCount(swapped, several), 1);
  const struct {
    const char* name;
    std::string data;
  } cases[] = {{"garbled", garbled}, {"markers swapped", swapped}, {"cut", data.substr(0, late + 100)}};
  for (const auto& c : cases) EXPECT_FALSE(Decode(bgtJPEG, c.data, out, several)) << c.name;
  // Without markers, decoded ahead on a thread of its own: damage is found as well.
  const std::string plain = test::MakeJpeg(Pattern(200, 2000));
  std::string plainGarbled = plain;
  for (size_t i = plain.size() * 3 / 4; i < plain.size() * 3 / 4 + 30; ++i) plainGarbled[i] = static_cast<char>(0xFF);
  ASSERT_TRUE(Decode(bgtJPEG, plain, out, several));
  EXPECT_FALSE(Decode(bgtJPEG, plainGarbled, out, several));
  EXPECT_FALSE(Decode(bgtJPEG, plain.substr(0, plain.size() * 3 / 4), out, several));
}

TEST(Jpeg, ReducedScaleKeepsTheRequestedSize) {
  const std::string data = test::MakeJpeg(Pattern(200, 120));
  LoadOptions o;
  o.MinWidth = 60;
  o.MinHeight = 30;
  TBitmap out;
  ASSERT_TRUE(Decode(bgtJPEG, data, out, o));
  EXPECT_EQ(out.Width, 75);  // 3/8: 2/8 would give 50 wide
  EXPECT_EQ(out.Height, 45);
}

// A progressive JPEG keeps all its coefficients until the last scan, so a few bytes that
// declare a giant picture once took gigabytes and most of a minute. Past the bound it is
// unreadable by the headers alone; below, its size is read as usual.
TEST(Jpeg, ProgressivePicturesAreBoundedByTheirMemory) {
  test::JpegOptions progressive;
  progressive.progressive = true;
  const std::string small = test::MakeJpeg(Pattern(16, 16), progressive);  // 4:2:0, three components
  auto declaring = [&small](uint32_t w, uint32_t h) {
    std::string data = small;
    const size_t sof = data.find("\xFF\xC2");
    data[sof + 5] = static_cast<char>(h >> 8), data[sof + 6] = static_cast<char>(h);
    data[sof + 7] = static_cast<char>(w >> 8), data[sof + 8] = static_cast<char>(w);
    return data;
  };
  // Three bytes a pixel for 4:2:0 (one luma and two quarter chroma samples of two bytes).
  const auto side = [](double pixels) { return static_cast<uint32_t>(std::sqrt(pixels)); };
  const double bound = static_cast<double>(kMaxJpegCoefficientBytes);
  struct Case {
    const char* name;
    std::string data;
    bool readable;
  } cases[] = {
      {"a giant", declaring(side(bound / 3 * 2), side(bound / 3 * 2)), false},
      {"20000 x 20000", declaring(20000, 20000), false},
      {"within the bound", declaring(side(bound / 3 * 0.6), side(bound / 3 * 0.6)), true},
  };
  for (const Case& c : cases) {
    PictureInfo info;
    EXPECT_EQ(ProbePicture(bgtJPEG, c.data, info), c.readable) << c.name;
    if (!c.readable) {
      TBitmap out;
      EXPECT_FALSE(Decode(bgtJPEG, c.data, out)) << c.name;
    }
  }
}

// Each scan walks the whole picture: a picture with hundreds of repeated scans stops at the
// bound, and does not load, like any damage past the headers.
TEST(Jpeg, ScansAreBounded) {
  test::JpegOptions progressive;
  progressive.progressive = true;
  const std::string data = test::MakeJpeg(Pattern(16, 16), progressive);
  // The first scan (the DC coefficients' first pass) again and again: sound data that
  // libjpeg only warns about as an odd progression.
  const size_t firstScan = data.find("\xFF\xDA");
  const size_t eoi = data.rfind("\xFF\xD9");
  const std::string scan = data.substr(firstScan, data.find("\xFF\xDA", firstScan + 2) - firstScan);
  struct Case {
    int extraScans;
    bool decoded;
  } cases[] = {{10, true}, {kMaxJpegScans, false}};
  for (const Case& c : cases) {
    std::string many = data.substr(0, eoi);
    for (int i = 0; i < c.extraScans; ++i) many += scan;
    many += data.substr(eoi);
    TBitmap out;
    EXPECT_EQ(Decode(bgtJPEG, many, out), c.decoded) << c.extraScans;
  }
}

// A progressive JPEG written byte by byte: one quantisation table, a DC table whose one
// code (a bit) says "no change" and an AC table whose one code starts a run of 32767 empty
// blocks, then scans of the given kinds.
struct ForgedJpeg {
  enum Scan { kEmptyDc, kSoundDc, kEmptyBlockRuns };
  std::string s;
  uint64_t blocks = 0;  // of each component
  int components = 1;
  void Marker(unsigned m, const std::string& body) {
    s += '\xFF', s += static_cast<char>(m);
    const size_t n = body.size() + 2;
    s += static_cast<char>(n >> 8), s += static_cast<char>(n & 0xFF);
    s += body;
  }
  ForgedJpeg(uint16_t w, uint16_t h, int comps) : components(comps) {
    blocks = uint64_t{(w + 7u) / 8u} * ((h + 7u) / 8u);
    s = "\xFF\xD8";
    Marker(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    std::string sof = {8,
                       static_cast<char>(h >> 8),
                       static_cast<char>(h & 0xFF),
                       static_cast<char>(w >> 8),
                       static_cast<char>(w & 0xFF),
                       static_cast<char>(comps)};
    for (int c = 1; c <= comps; ++c) sof += {static_cast<char>(c), 0x11, 0};
    Marker(0xC2, sof);
    std::string counts(16, '\0');
    counts[0] = 1;
    Marker(0xC4, std::string(1, '\x00') + counts + std::string(1, '\x00'));  // DC: category 0
    Marker(0xC4, std::string(1, '\x10') + counts + std::string(1, '\xE0'));  // AC: EOB14
  }
  // Entropy bytes of the given bits (a code of 0 then 14 bits of a run's length), with
  // the stuffing a 0xFF byte takes and the last byte filled with ones.
  static std::string Bytes(const std::vector<bool>& bits) {
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 8) {
      unsigned b = 0;
      for (size_t k = 0; k < 8; ++k) b = b << 1 | (i + k < bits.size() ? bits[i + k] : 1);
      out += static_cast<char>(b);
      if (b == 0xFF) out += '\0';
    }
    return out;
  }
  void Add(Scan kind) {
    if (kind == kEmptyBlockRuns) {
      Marker(0xDA, std::string{1, 1, 0, 1, 63, 0});
      std::vector<bool> bits;
      // Runs of the longest kind; the last one may reach past the scan's end.
      for (uint64_t left = blocks; left > 0; left -= std::min<uint64_t>(left, 32767)) {
        bits.push_back(false);
        for (int k = 0; k < 14; ++k) bits.push_back(true);
      }
      s += Bytes(bits);
      return;
    }
    std::string sos(1, static_cast<char>(components));
    for (int c = 1; c <= components; ++c) sos += {static_cast<char>(c), 0};
    Marker(0xDA, sos + std::string{0, 0, 0});
    if (kind == kSoundDc) s += Bytes(std::vector<bool>(blocks * static_cast<uint64_t>(components), false));
  }
  std::string End() const { return s + "\xFF\xD9"; }
};

// A few bytes that declare a giant progressive picture (at the largest the loader takes)
// and then hold scans that walk it again and again once took a decoder minutes, and held
// the program with it. They are refused at once: a file too short for a bit a block, an
// empty scan (damage), and scans that walk more blocks than the file's bytes can pay for.
// The same kinds of scans in a small picture, and a sound number of them, still load.
TEST(Jpeg, ScansThatWalkMoreThanTheFilePaysForAreRefusedAtOnce) {
  auto forged = [](uint16_t w, uint16_t h, int comps, std::vector<ForgedJpeg::Scan> scans, int repeat) {
    ForgedJpeg f(w, h, comps);
    for (ForgedJpeg::Scan kind : scans) f.Add(kind);
    for (int i = 0; i < repeat; ++i) f.Add(scans.back());
    return f.End();
  };
  using F = ForgedJpeg;
  struct Case {
    const char* name;
    std::string data;
    bool decoded;
  } cases[] = {
      {"16000 x 16000 grey, empty scans", forged(16000, 16000, 1, {F::kEmptyDc}, 400), false},
      {"9000 x 9000 colour, empty scans", forged(9000, 9000, 3, {F::kEmptyDc}, 400), false},
      {"16000 x 16000 grey, a sound first scan, then empty scans",
       forged(16000, 16000, 1, {F::kSoundDc, F::kEmptyDc}, 400), false},
      {"16000 x 16000 grey, a sound first scan, then runs of empty blocks",
       forged(16000, 16000, 1, {F::kSoundDc, F::kEmptyBlockRuns}, kMaxJpegScans - 3), false},
      {"4096 x 4096 grey, a sound first scan, then runs of empty blocks",
       forged(4096, 4096, 1, {F::kSoundDc, F::kEmptyBlockRuns}, kMaxJpegScans - 3), false},
      {"4096 x 4096 grey, a sound first scan, then a few runs of empty blocks",
       forged(4096, 4096, 1, {F::kSoundDc, F::kEmptyBlockRuns}, 8), true},
      {"256 x 256 grey, a sound first scan, then runs of empty blocks",
       forged(256, 256, 1, {F::kSoundDc, F::kEmptyBlockRuns}, kMaxJpegScans - 3), true},
  };
  for (const Case& c : cases) {
    PictureInfo info;
    EXPECT_TRUE(ProbePicture(bgtJPEG, c.data, info)) << c.name;  // the headers are sound
    // A decode that does not end within this time is the fault itself, not slowness.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> decoded = done->get_future();
    std::thread([data = c.data, done] {
      test::MemoryFileSystem fs;
      fs.Put("C:\\p\\forged.jpg", data);
      TBitmap out;
      done->set_value(LoadPictureFitted(fs, "C:\\p\\forged.jpg", 64, 64, kBack, out));
    }).detach();
    ASSERT_EQ(decoded.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;
    EXPECT_EQ(decoded.get(), c.decoded) << c.name;
  }
}

// A stop request reaches a decode whose file has been read already: the decoder asks
// between its steps, not only at its reads.
TEST(Jpeg, AStopReachesADecodeBetweenItsReads) {
  struct StopAfterReadFs : test::MemoryFileSystem {
    std::atomic<bool> stop{false};
    std::unique_ptr<IFileReader> OpenRead(const std::string& path) override {
      struct Reader : IFileReader {
        std::string data;
        std::atomic<bool>& stop;
        Reader(std::string d, std::atomic<bool>& s) : data(std::move(d)), stop(s) {}
        uint64_t Size() const override { return data.size(); }
        size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
          const size_t got = MemoryFileReader(data).ReadAt(offset, buffer, n);
          stop = true;  // asked while the decoder works on these bytes
          return got;
        }
        bool Stopped() const override { return stop; }
      };
      return std::make_unique<Reader>(ReadFile(path), stop);
    }
  } fs;
  for (bool progressive : {false, true}) {
    test::JpegOptions o;
    o.progressive = progressive;
    fs.Put("C:\\p\\a.jpg", test::MakeJpeg(test::NoisyPattern(64, 48), o));
    TBitmap out;
    fs.stop = false;
    EXPECT_FALSE(LoadPictureFitted(fs, "C:\\p\\a.jpg", 32, 32, kBack, out)) << progressive;  // a thumbnail
    fs.stop = false;
    EXPECT_FALSE(ComposePicture(fs, "C:\\p\\a.jpg", bgpStretch, 32, 24, kBack, out)) << progressive;  // ahead
  }
}

TEST(Loader, HeadersFarIntoTheFileAreReadByTheQuickReader) {
  test::MemoryFileSystem fs;
  test::JpegOptions o;
  o.padding = 200000;  // the frame header lies past the first read
  const std::string data = test::MakeJpeg(Pattern(10, 6), o);
  fs.Put("C:\\p\\far.jpg", data);
  fs.Put("C:\\p\\cut.jpg", data.substr(0, 150000));
  fs.Put("C:\\p\\png.jpg", test::MakePng(2, 2, Rgba(Pattern(2, 2))));
  PictureInfo info;
  ASSERT_TRUE(ReadPictureInfo(fs, "C:\\p\\far.jpg", info));
  EXPECT_EQ(info.Width, 10);
  EXPECT_FALSE(ReadPictureInfo(fs, "C:\\p\\cut.jpg", info));
  EXPECT_FALSE(ReadPictureInfo(fs, "C:\\p\\png.jpg", info));  // chosen by extension alone
  EXPECT_FALSE(ReadPictureInfo(fs, "C:\\p\\missing.png", info));
  TBitmap out;
  EXPECT_FALSE(LoadPicture(fs, "C:\\p\\png.jpg", {}, out));

  TBGItem item;  // the record's refresh uses the same reader
  ReadBGInfo(item, "C:\\p\\far.jpg", fs);
  EXPECT_EQ(DimText(item), "10 x 6");
  EXPECT_EQ(item.FileSize, static_cast<int32_t>(data.size()));
}

// A file system that counts the bytes read through it.
class CountingFileSystem : public test::MemoryFileSystem {
 public:
  uint64_t bytesRead = 0;
  std::unique_ptr<IFileReader> OpenRead(const std::string& path) override {
    class Reader : public IFileReader {
     public:
      Reader(std::string data, uint64_t& count) : data_(std::move(data)), inner_(data_), count_(count) {}
      uint64_t Size() const override { return inner_.Size(); }
      size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
        const size_t got = inner_.ReadAt(offset, buffer, n);
        count_ += got;
        return got;
      }

     private:
      std::string data_;
      MemoryFileReader inner_;
      uint64_t& count_;
    };
    if (!Has(path)) throw EFileError("Cannot open file \"" + path + "\".");
    return std::make_unique<Reader>(Get(path), bytesRead);
  }
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override {
    std::string data = MemoryFileSystem::ReadFile(path, maxBytes);
    bytesRead += data.size();
    return data;
  }
};

// Noise compresses badly, so the files below are large for their sides.
std::vector<uint32_t> NoisyRgba(int w, int h) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t x = 12345;
  for (uint32_t& p : out) p = (x = x * 1103515245u + 12345u) | 0xFF;
  return out;
}

// A picture's size comes from its headers alone: a few kilobytes read, whatever the
// file's size (a search meets thousands of camera pictures).
TEST(Loader, TheQuickReaderReadsHeadersOnly) {
  CountingFileSystem fs;
  test::JpegOptions padded;
  padded.padding = 60000;  // a large segment before the frame header, passed over unread
  test::GifFrame frame;
  frame.w = frame.h = 600;
  for (uint32_t i = 0, x = 1; i < 600 * 600; ++i)
    frame.indexes.push_back(static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24));
  std::vector<uint32_t> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(RGBPixel(static_cast<uint8_t>(i), 0, 0));
  const struct {
    const char* name;
    std::string data;
    size_t mostRead;
  } cases[] = {
      {"C:\\big.png", test::MakePng(600, 600, NoisyRgba(600, 600)), 64},
      {"C:\\big.jpg", test::MakeJpeg(Pattern(600, 600), padded), 16 * 1024},
      {"C:\\big.bmp", EncodeBmp(Pattern(600, 600)), 4096},
      {"C:\\big.gif", test::MakeGif(600, 600, palette, {frame}), 1024},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.data.size(), 100000u) << c.name;
    fs.Put(c.name, c.data);
    fs.bytesRead = 0;
    PictureInfo info;
    ASSERT_TRUE(ReadPictureInfo(fs, c.name, info)) << c.name;
    EXPECT_EQ(info.Width, 600) << c.name;
    EXPECT_LE(fs.bytesRead, c.mostRead) << c.name;
    // Composing reads the picture once, and its headers again at the most once.
    fs.bytesRead = 0;
    TBitmap target;
    ASSERT_TRUE(ComposePicture(fs, c.name, bgpStretch, 64, 48, kBack, target)) << c.name;
    EXPECT_LE(fs.bytesRead, c.data.size() + 2 * c.mostRead) << c.name;
  }
}

// A picture that cannot be decoded to its end does not load anywhere: not as the
// wallpaper (also where the damage lies in rows the screen does not show), not in a
// preview. Its headers are sound, so the quick reader, which a search uses, still reads
// its size: the damage is found the first time the picture is decoded.
TEST(Loader, DamagedPicturesDoNotLoad) {
  test::MemoryFileSystem fs;
  const std::string png = test::MakePng(64, 64, NoisyRgba(64, 64));
  std::string corruptPng = png;
  corruptPng[png.size() / 2] ^= 0x40;  // inside the compressed data: its checksum fails
  const std::string jpeg = test::MakeJpeg(Pattern(64, 64));
  std::string garbledJpeg = jpeg;
  for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) garbledJpeg[i] = static_cast<char>(0xFF);
  test::GifFrame frame;
  frame.w = frame.h = 64;
  for (int i = 0; i < 64 * 64; ++i) frame.indexes.push_back(static_cast<uint8_t>(i % 4));
  const std::string gif = test::MakeGif(64, 64, {kRed, kGreen, kBlue, kWhite}, {frame});
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"C:\\corrupt.png", corruptPng},
      {"C:\\cut.png", png.substr(0, png.size() * 2 / 3)},
      {"C:\\cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)},
      {"C:\\garbled.jpg", garbledJpeg},
      {"C:\\cut.gif", gif.substr(0, gif.size() * 2 / 3)},
  };
  for (const auto& c : cases) {
    fs.Put(c.name, c.data);
    PictureInfo info;
    EXPECT_TRUE(ReadPictureInfo(fs, c.name, info)) << c.name;
    TBitmap out;
    EXPECT_FALSE(LoadPicture(fs, c.name, {}, out)) << c.name;
    EXPECT_FALSE(LoadPictureFitted(fs, c.name, 16, 16, kBack, out)) << c.name;
    for (TBGPos position : {bgpStretch, bgpCenter, bgpTile})
      EXPECT_FALSE(ComposePicture(fs, c.name, position, 8, 8, kBack, out)) << c.name << " " << int{position};
    EXPECT_TRUE(out.Pixels.empty()) << c.name;
  }
}

// A JPEG stored sideways or upside down is turned whole before it is shown; damage in it
// still keeps it off the screen and out of every preview, in every orientation, on one
// thread and on two.
TEST(Loader, DamagedJpegDoesNotLoadInAnyOrientation) {
  struct ThreadsGuard {
    ~ThreadsGuard() { SetDecodeThreads(1); }
  } guard;
  test::MemoryFileSystem fs;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    test::JpegOptions o;
    o.orientation = orientation;
    const std::string jpeg = test::MakeJpeg(test::NoisyPattern(96, 64), o);
    std::string garbled = jpeg;
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) garbled[i] = static_cast<char>(0xFF);
    fs.Put("C:\\p\\sound.jpg", jpeg);
    fs.Put("C:\\p\\cut.jpg", jpeg.substr(0, jpeg.size() * 6 / 10));
    fs.Put("C:\\p\\garbled.jpg", garbled);
    for (int threads : {1, 2}) {
      SetDecodeThreads(threads);
      SCOPED_TRACE("orientation " + std::to_string(orientation) + ", " + std::to_string(threads) + " thread(s)");
      TBitmap out;
      ASSERT_TRUE(LoadPicture(fs, "C:\\p\\sound.jpg", {}, out));
      EXPECT_EQ(out.Width, orientation >= 5 ? 64 : 96);
      for (const char* name : {"C:\\p\\cut.jpg", "C:\\p\\garbled.jpg"}) {
        EXPECT_FALSE(LoadPicture(fs, name, {}, out)) << name;
        EXPECT_FALSE(LoadPictureFitted(fs, name, 16, 16, kBack, out)) << name;
        for (TBGPos position : {bgpStretch, bgpCenter, bgpTile})
          EXPECT_FALSE(ComposePicture(fs, name, position, 40, 30, kBack, out)) << name << " " << int{position};
      }
    }
  }
}

// A file read whole costs its size once; an empty one reads as empty (it once never
// returned).
TEST(Loader, TheDiskReadsEmptyAndLargeFilesWhole) {
  const std::string dir = ::testing::TempDir();
  StdFileSystem fs;
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{300001}}) {
    const std::string path = dir + "tapestrel-read-" + std::to_string(size);
    std::string data(size, 'x');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 31);
    fs.WriteFile(path, data);
    EXPECT_EQ(fs.ReadFile(path), data) << size;
    EXPECT_EQ(fs.ReadFile(path, 1000), data.substr(0, 1000)) << size;
    fs.RemoveFile(path);
  }
}

// A JPEG shown at its own size (Center larger than the screen, Tile) is decoded only
// where the screen shows it, with the very pixels of a whole decode, in turn and ahead on
// a thread of its own; damage above, inside or below the part shown still keeps it off the
// screen, also when the rows below are read while the wallpaper file is written.
TEST(Jpeg, CenterAndTileDecodeOnlyWhatShowsAndStillFindDamage) {
  struct ThreadsGuard {
    ~ThreadsGuard() { SetDecodeThreads(1); }
  } guard;
  test::MemoryFileSystem fs;
  const TBitmap big = test::Pattern(301, 203);
  for (int threads : {1, 2}) {
    SetDecodeThreads(threads);
    for (bool gray : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (gray ? " thread(s), grey" : " thread(s), colour"));
      test::JpegOptions o;
      o.gray = gray;
      o.quality = 90;
      const std::string data = test::MakeJpeg(big, o);
      fs.Put("C:\\p\\big.jpg", data);
      struct Case {
        TBGPos mode;
        int w, h;
      } cases[] = {{bgpCenter, 97, 61},   {bgpCenter, 40, 300}, {bgpCenter, 500, 50},
                   {bgpCenter, 301, 203}, {bgpTile, 130, 90},   {bgpTile, 700, 500}};
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // Against the whole picture decoded and laid out as it is.
        TBitmap cropped, reference;
        ASSERT_TRUE(ComposePicture(fs, "C:\\p\\big.jpg", c.mode, c.w, c.h, kBack, cropped));
        ASSERT_TRUE(ComposePicture(fs, "C:\\p\\big.jpg", c.mode, c.w, c.h, kBack, reference, true));
        EXPECT_EQ(cropped.Pixels, reference.Pixels);
      }

      // Centred on 40 x 30 or 64 x 48, the screen shows rows of the middle third: damage in
      // the entropy-coded data of rows above (a fifth of the way in), of the shown ones (the
      // middle) and below (garbled at four fifths, cut at nine tenths).
      const size_t scan = data.find("\xFF\xDA"), body = data.size() - scan;
      auto garbled = [&](double at) {
        std::string d = data;
        for (size_t i = scan + static_cast<size_t>(body * at); i < scan + static_cast<size_t>(body * at) + 24; ++i)
          d[i] = static_cast<char>(0xFF);
        return d;
      };
      const struct {
        const char* name;
        std::string data;
      } damaged[] = {{"above", garbled(0.2)},
                     {"shown", garbled(0.5)},
                     {"below", garbled(0.8)},
                     {"cut below", data.substr(0, data.size() * 9 / 10)}};
      FixedDesktop desk({{0, 0, 64, 48}}, kBack);
      TBGItem item;
      item.FileName = "C:\\p\\damaged.jpg";
      item.Position = bgpCenter;
      fs.Put("C:\\d\\bgfile.bmp", "the previous wallpaper");
      for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        fs.Put(item.FileName, d.data);
        TBitmap shown;
        EXPECT_FALSE(ComposePicture(fs, item.FileName, bgpCenter, 40, 30, kBack, shown));
        const ComposedFile file =
            ComposeWallpaperFile({&item}, TBGSetting{}, TMonitorSetting{}, "C:\\d\\bgfile.bmp", fs, desk, {});
        EXPECT_FALSE(file.Written);
        ASSERT_EQ(file.Notices.size(), 1u);
        EXPECT_EQ(file.Notices[0].Title, "Background Error");
        EXPECT_EQ(fs.Get("C:\\d\\bgfile.bmp"), "the previous wallpaper");
        EXPECT_FALSE(fs.Has("C:\\d\\bgfile.bmp.tmp"));
      }
      // The end marker alone missing (zeros where it was), the part shown reaching the last
      // row (tiled on a larger screen, centred on one as tall): still damaged.
      fs.Put("C:\\p\\noend.jpg", data.substr(0, data.size() - 2) + std::string(64, '\0'));
      TBitmap shown;
      EXPECT_FALSE(ComposePicture(fs, "C:\\p\\noend.jpg", bgpTile, 700, 500, kBack, shown));
      EXPECT_FALSE(ComposePicture(fs, "C:\\p\\noend.jpg", bgpCenter, 100, 203, kBack, shown));
    }
  }
}

}  // namespace
}  // namespace tap
