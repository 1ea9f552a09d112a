#include "render/BmpFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "model/Endian.h"
#include "render/PictureCodecs.h"

namespace tap {

namespace {

void Put16(std::string& s, size_t off, uint32_t v) { PutLe(s.data() + off, v, 2); }
void Put32(std::string& s, size_t off, uint32_t v) { PutLe(s.data() + off, v, 4); }
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(GetLe(p, 2)); }
uint32_t Get32(const uint8_t* p) { return static_cast<uint32_t>(GetLe(p, 4)); }

enum : uint32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

// One colour channel of a bit-field pixel: where it sits and how wide it is.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    max = m;
  }
  bool Contiguous() const { return mask == 0 || ((max + 1) & max) == 0; }
  uint8_t operator()(uint32_t px) const {
    if (!mask) return 0;
    return static_cast<uint8_t>((((px & mask) >> shift) * 255 + max / 2) / max);
  }
};

// Everything the headers say, checked against the file's size.
struct Header {
  int width = 0, height = 0;  // height > 0 always; topDown tells the row order
  bool topDown = false;
  int bpp = 0;
  uint32_t compression = kRGB;
  uint32_t offBits = 0;
  Channel r, g, b;
  std::vector<uint32_t> palette;
  uint64_t stride = 0;
};

// Parses the headers and palette from data (which may be only the file's beginning) and
// checks that the pixels fit in a file of fileSize bytes.
bool ParseHeader(std::string_view data, uint64_t fileSize, Header& h) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  if (n < 18 || p[0] != 'B' || p[1] != 'M') return false;
  h.offBits = Get32(p + 10);
  const uint32_t hs = Get32(p + 14);
  int64_t w, hh;
  size_t paletteAt, entrySize;
  uint32_t clrUsed = 0;
  if (hs == 12) {  // the old OS/2 header
    if (n < 26) return false;
    w = Get16(p + 18);
    hh = Get16(p + 20);
    h.bpp = static_cast<int>(Get16(p + 24));
    paletteAt = 26;
    entrySize = 3;
  } else if (hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124) {
    if (n < 14 + size_t{hs}) return false;
    w = static_cast<int32_t>(Get32(p + 18));
    hh = static_cast<int32_t>(Get32(p + 22));
    h.bpp = static_cast<int>(Get16(p + 28));
    h.compression = Get32(p + 30);
    clrUsed = Get32(p + 46);
    paletteAt = 14 + hs;
    entrySize = 4;
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      size_t masks = 14 + 40;
      if (hs == 40) paletteAt += h.compression == kAlphaBitfields ? 16 : 12;  // masks follow the header
      if (n < masks + 12) return false;
      h.r = Channel(Get32(p + masks));
      h.g = Channel(Get32(p + masks + 4));
      h.b = Channel(Get32(p + masks + 8));
      if (!h.r.Contiguous() || !h.g.Contiguous() || !h.b.Contiguous()) return false;
    }
  } else {
    return false;
  }
  if (Get16(p + (hs == 12 ? 22 : 26)) != 1) return false;  // planes
  h.topDown = hh < 0;
  if (hh < 0) hh = -hh;
  if (!detail::SaneSize(w, hh)) return false;
  h.width = static_cast<int>(w);
  h.height = static_cast<int>(hh);

  switch (h.compression) {
    case kRGB:
      if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) return false;
      if (h.bpp == 16) h.r = Channel(0x7C00), h.g = Channel(0x03E0), h.b = Channel(0x001F);
      if (h.bpp == 32) h.r = Channel(0xFF0000), h.g = Channel(0xFF00), h.b = Channel(0xFF);
      break;
    case kRLE8:
      if (h.bpp != 8 || h.topDown) return false;
      break;
    case kRLE4:
      if (h.bpp != 4 || h.topDown) return false;
      break;
    case kBitfields:
    case kAlphaBitfields:
      if (h.bpp != 16 && h.bpp != 32) return false;
      break;
    default: return false;
  }

  if (h.bpp <= 8) {
    const uint32_t most = 1u << h.bpp;
    const uint32_t count = (clrUsed == 0 || clrUsed > most) ? most : clrUsed;
    if (paletteAt + size_t{count} * entrySize > n) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = p + paletteAt + i * entrySize;
      h.palette.push_back(RGBPixel(e[2], e[1], e[0]));
    }
  }
  h.stride = (uint64_t{static_cast<uint32_t>(h.width)} * h.bpp + 31) / 32 * 4;
  if (h.offBits < 14 + hs || h.offBits > fileSize) return false;
  if (h.compression == kRGB || h.compression == kBitfields || h.compression == kAlphaBitfields)
    if (h.offBits + h.stride * h.height > fileSize) return false;
  return true;
}

uint32_t PaletteColor(const Header& h, uint32_t index) {
  return index < h.palette.size() ? h.palette[index] : RGBPixel(0, 0, 0);
}

// Where a walk over run-length codes stands: the next code and the pixel it goes to, with
// y counted from the bottom row.
struct RleState {
  size_t i = 0;
  int x = 0, y = 0;
};

// Walks run-length coded pixels from state s, handing each pixel to put(x, y, index) with
// 0 <= x < width, 0 <= y < height, and telling enter(state) where each row's codes begin
// (rows that a move jumps over have none). The column never passes the row's end: what a
// run or a move puts beyond it is dropped until the next line, so no number of codes can
// push it past what an int holds. With oneRow, the walk ends where row s.y does. False
// when the data ends before the bitmap does or is malformed.
template <class Put, class Enter>
bool WalkRle(const uint8_t* p, size_t n, int bpp, int width, int height, RleState s, bool oneRow, Put put,
             Enter enter) {
  size_t& i = s.i;
  int &x = s.x, &y = s.y;
  auto need = [&](size_t k) { return i + k <= n; };
  if (y < height) enter(s);
  while (y < height) {
    if (!need(2)) return false;
    const uint8_t count = p[i], code = p[i + 1];
    i += 2;
    if (count > 0) {  // a run of count pixels
      for (int k = 0; k < count && x < width; ++k, ++x) {
        const uint32_t index = bpp == 8 ? code : (k % 2 == 0 ? code >> 4 : code & 0xF);
        put(x, y, index);
      }
      continue;
    }
    switch (code) {
      case 0:  // end of line
        if (oneRow) return true;
        x = 0;
        ++y;
        if (y < height) enter(s);
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // move right and up
        if (!need(2)) return false;
        x = std::min(x + p[i], width);
        if (p[i + 1] > 0 && oneRow) return true;
        y += p[i + 1];
        i += 2;
        if (p[i - 1] > 0 && y < height) enter(s);
        break;
      default: {  // code literal pixels, padded to a whole word
        const size_t bytes = bpp == 8 ? code : (code + 1u) / 2;
        if (!need(bytes)) return false;
        for (int k = 0; k < code && x < width; ++k, ++x) {
          const uint32_t index = bpp == 8 ? p[i + k] : (k % 2 == 0 ? p[i + k / 2] >> 4 : p[i + k / 2] & 0xF);
          put(x, y, index);
        }
        i += bytes + (bytes & 1);
        break;
      }
    }
  }
  return true;
}

void NoPixel(int, int, uint32_t) {}
void NoRow(const RleState&) {}

// The picture row by row from the top: plain rows straight from the file; run-length
// coded ones from where each row's codes begin, found by one walk at the start.
class BmpRows : public RowSource {
 public:
  BmpRows(std::string data, Header h, uint32_t background)
      : data_(std::move(data)), h_(std::move(h)), background_(background) {}

  bool Open() {
    row_.assign(static_cast<size_t>(h_.width), background_);
    if (!Rle()) return true;
    rowCodes_.assign(static_cast<size_t>(h_.height), RleState{SIZE_MAX, 0, 0});
    return WalkRle(Codes(), CodeBytes(), h_.bpp, h_.width, h_.height, RleState{}, false, &NoPixel,
                   [this](const RleState& s) { rowCodes_[static_cast<size_t>(s.y)] = s; });
  }
  int Width() const override { return h_.width; }
  int Height() const override { return h_.height; }
  const uint32_t* Row(int y) override {
    if (Rle()) {
      // Pixels the runs skip stay see-through.
      std::fill(row_.begin(), row_.end(), background_);
      const RleState& start = rowCodes_[static_cast<size_t>(h_.height - 1 - y)];
      if (start.i != SIZE_MAX)
        WalkRle(
            Codes(), CodeBytes(), h_.bpp, h_.width, h_.height, start, true,
            [this](int x, int, uint32_t index) {
              if (x >= 0 && x < h_.width) row_[static_cast<size_t>(x)] = PaletteColor(h_, index);
            },
            &NoRow);
      return row_.data();
    }
    const int fileRow = h_.topDown ? y : h_.height - 1 - y;
    const auto* in =
        reinterpret_cast<const uint8_t*>(data_.data()) + h_.offBits + h_.stride * static_cast<uint64_t>(fileRow);
    uint32_t* row = row_.data();
    for (int x = 0; x < h_.width; ++x) {
      switch (h_.bpp) {
        case 1: row[x] = PaletteColor(h_, (in[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: row[x] = PaletteColor(h_, x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0xF); break;
        case 8: row[x] = PaletteColor(h_, in[x]); break;
        case 16: {
          const uint32_t px = Get16(in + 2 * x);
          row[x] = RGBPixel(h_.r(px), h_.g(px), h_.b(px));
          break;
        }
        case 24: row[x] = RGBPixel(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        case 32: {
          const uint32_t px = Get32(in + 4 * x);
          row[x] = RGBPixel(h_.r(px), h_.g(px), h_.b(px));
          break;
        }
      }
    }
    return row_.data();
  }

 private:
  bool Rle() const { return h_.compression == kRLE8 || h_.compression == kRLE4; }
  const uint8_t* Codes() const { return reinterpret_cast<const uint8_t*>(data_.data()) + h_.offBits; }
  size_t CodeBytes() const { return data_.size() - h_.offBits; }

  std::string data_;
  Header h_;
  uint32_t background_;
  std::vector<uint32_t> row_;
  std::vector<RleState> rowCodes_;  // by row from the bottom; i == SIZE_MAX: no codes
};

}  // namespace

namespace {

size_t BmpStride(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

std::string BmpHeader(int width, int height) {
  const size_t imageSize = BmpStride(width) * static_cast<size_t>(height);
  std::string header(54, '\0');
  header[0] = 'B';
  header[1] = 'M';
  Put32(header, 2, static_cast<uint32_t>(54 + imageSize));
  Put32(header, 10, 54);
  Put32(header, 14, 40);
  Put32(header, 18, static_cast<uint32_t>(width));
  Put32(header, 22, static_cast<uint32_t>(height));
  Put16(header, 26, 1);
  Put16(header, 28, 24);
  Put32(header, 34, static_cast<uint32_t>(imageSize));
  Put32(header, 38, 2835);  // 72 dots per inch
  Put32(header, 42, 2835);
  return header;
}

// A row as the file keeps it: blue, green, red (the padding after it is the caller's).
void PackRow(const uint32_t* in, int width, char* out) {
  for (int x = 0; x < width; ++x) {
    out[3 * x] = static_cast<char>(PixB(in[x]));
    out[3 * x + 1] = static_cast<char>(PixG(in[x]));
    out[3 * x + 2] = static_cast<char>(PixR(in[x]));
  }
}

}  // namespace

ChunkSource BmpRowChunks(int width, int height, std::function<const uint32_t*(int y)> rowAt) {
  // The header first, then the rows from the bottom up.
  return [width, rowAt = std::move(rowAt), header = BmpHeader(width, height), row = std::string(BmpStride(width), '\0'),
          started = false, next = height - 1]() mutable -> std::string_view {
    if (!started) {
      started = true;
      return header;
    }
    if (next < 0) return {};
    PackRow(rowAt(next--), width, row.data());
    return row;
  };
}

void WriteBmpFromTop(IFileWriter& file, int width, int height, const std::function<const uint32_t*(int y)>& rowAt) {
  file.WriteAt(0, BmpHeader(width, height));
  // Rows from the top lie in the file from its end back: a band of them (64 KB, in the
  // file's order) is written at its place once it is whole.
  const size_t stride = BmpStride(width);
  const int bandRows = static_cast<int>(std::clamp<size_t>((64 << 10) / std::max<size_t>(stride, 1), 1, 1 << 20));
  std::string band(static_cast<size_t>(std::min(bandRows, height)) * stride, '\0');
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    for (int y = top; y < top + rows; ++y)
      PackRow(rowAt(y), width, band.data() + static_cast<size_t>(top + rows - 1 - y) * stride);
    file.WriteAt(54 + static_cast<uint64_t>(height - top - rows) * stride,
                 std::string_view(band.data(), static_cast<size_t>(rows) * stride));
  }
}

ChunkSource BmpChunks(const TBitmap& bmp) {
  return BmpRowChunks(bmp.Width, bmp.Height, [&bmp](int y) { return bmp.Row(y); });
}

namespace detail {

bool ProbeBmp(std::string_view data, uint64_t fileSize, PictureInfo& info) {
  // The headers and the palette; run-length codes are the decoder's to walk.
  Header h;
  if (!ParseHeader(data, fileSize, h)) return false;
  info.Width = h.width;
  info.Height = h.height;
  return true;
}

std::unique_ptr<RowSource> OpenBmpRows(std::string data, const LoadOptions& options) {
  Header h;
  if (!ParseHeader(data, data.size(), h)) return nullptr;
  auto rows = std::make_unique<BmpRows>(std::move(data), std::move(h), options.Background);
  if (!rows->Open()) return nullptr;
  return rows;
}

namespace {
bool ProbeBmpFile(IFileReader& file, PictureInfo& info) {
  // The headers and a palette of 256 colours at the most.
  return ProbeBmp(ReadHead(file, 4096), file.Size(), info);
}
}  // namespace

const PictureCodec kBmpCodec{bgtBitmap, ProbeBmpFile, OpenBmpRows, nullptr};

}  // namespace detail
}  // namespace tap
