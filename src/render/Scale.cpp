#include "render/Scale.h"

#include <algorithm>
#include <cstdint>

namespace tap {

namespace {

constexpr int kWeightBits = 14;  // weights of one target pixel add up to 1 << kWeightBits
constexpr int kMidBits = 8;      // extra precision kept between the two passes

// The source pixels covering each target pixel of one axis and their weights. Target
// pixel i covers [i * src / dst, (i + 1) * src / dst) in source pixels; a source pixel
// weighs the length it shares with that span.
struct Taps {
  std::vector<int> first;   // first source pixel of target pixel i
  std::vector<int> offset;  // where its weights start in weight
  std::vector<int> count;
  std::vector<uint16_t> weight;

  Taps(int src, int dst, int from, int to) {  // target pixels from..to-1 only
    const int64_t s = src, d = dst;
    for (int i = from; i < to; ++i) {
      const int64_t lo = i * s, hi = (i + 1) * s;  // in units of 1/d source pixel
      const int k0 = static_cast<int>(lo / d);
      const int k1 = static_cast<int>(std::min<int64_t>((hi + d - 1) / d, src));
      first.push_back(k0);
      offset.push_back(static_cast<int>(weight.size()));
      int sum = 0, n = 0;
      for (int k = k0; k < k1; ++k) {
        const int64_t overlap = std::min<int64_t>(hi, (k + 1) * d) - std::max<int64_t>(lo, k * d);
        int w = static_cast<int>((overlap << kWeightBits) / s);
        if (k == k1 - 1) w = (1 << kWeightBits) - sum;  // the rounding goes to the last one
        sum += w;
        weight.push_back(static_cast<uint16_t>(w));
        ++n;
      }
      count.push_back(n);
    }
  }
};

}  // namespace

void DrawScaled(const TBitmap& src, TBitmap& dst, int x, int y, int w, int h) {
  if (w == src.Width && h == src.Height) {
    DrawUnscaled(src, dst, x, y);
    return;
  }
  BitmapRows rows(src);
  DrawScaled(rows, dst, x, y, w, h);
}

void DrawScaled(RowSource& src, TBitmap& dst, int x, int y, int w, int h) {
  const int sW = src.Width(), sH = src.Height();
  if (w <= 0 || h <= 0 || sW <= 0 || sH <= 0) return;
  // Only the part that lands on dst is computed.
  const int cx0 = std::max(0, -x), cx1 = std::min(w, dst.Width - x);
  const int cy0 = std::max(0, -y), cy1 = std::min(h, dst.Height - y);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const Taps tx(sW, w, cx0, cx1);
  const Taps ty(sH, h, cy0, cy1);
  const int cols = cx1 - cx0;

  // Horizontally scaled source rows, kept in a ring as long as a target row needs them.
  int ring = 1;
  for (int n : ty.count) ring = std::max(ring, n);
  std::vector<uint16_t> rows(static_cast<size_t>(ring) * static_cast<size_t>(cols) * 3);
  std::vector<int> rowOf(static_cast<size_t>(ring), -1);
  auto midRow = [&](int sy) -> const uint16_t* {
    uint16_t* out = rows.data() + static_cast<size_t>(sy % ring) * static_cast<size_t>(cols) * 3;
    if (rowOf[static_cast<size_t>(sy % ring)] == sy) return out;
    rowOf[static_cast<size_t>(sy % ring)] = sy;
    const uint32_t* in = src.Row(sy);
    for (int i = 0; i < cols; ++i) {
      const int k0 = tx.first[static_cast<size_t>(i)], n = tx.count[static_cast<size_t>(i)];
      const uint16_t* wt = tx.weight.data() + tx.offset[static_cast<size_t>(i)];
      uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < n; ++k) {
        const uint32_t p = in[k0 + k];
        r += PixR(p) * wt[k];
        g += PixG(p) * wt[k];
        b += PixB(p) * wt[k];
      }
      constexpr int shift = kWeightBits - kMidBits;
      constexpr uint32_t half = 1u << (shift - 1);
      out[3 * i] = static_cast<uint16_t>((r + half) >> shift);
      out[3 * i + 1] = static_cast<uint16_t>((g + half) >> shift);
      out[3 * i + 2] = static_cast<uint16_t>((b + half) >> shift);
    }
    return out;
  };

  std::vector<const uint16_t*> taps;
  for (int j = 0; j < cy1 - cy0; ++j) {
    const int k0 = ty.first[static_cast<size_t>(j)], n = ty.count[static_cast<size_t>(j)];
    const uint16_t* wt = ty.weight.data() + ty.offset[static_cast<size_t>(j)];
    taps.clear();
    for (int k = 0; k < n; ++k) taps.push_back(midRow(k0 + k));
    uint32_t* out = dst.Row(y + cy0 + j) + x + cx0;
    for (int i = 0; i < cols; ++i) {
      uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < n; ++k) {
        const uint16_t* m = taps[static_cast<size_t>(k)] + 3 * i;
        r += m[0] * uint32_t{wt[k]};
        g += m[1] * uint32_t{wt[k]};
        b += m[2] * uint32_t{wt[k]};
      }
      constexpr int shift = kWeightBits + kMidBits;
      constexpr uint32_t half = 1u << (shift - 1);
      out[i] = RGBPixel(static_cast<uint8_t>((r + half) >> shift), static_cast<uint8_t>((g + half) >> shift),
                        static_cast<uint8_t>((b + half) >> shift));
    }
  }
}

void DrawUnscaled(RowSource& src, TBitmap& dst, int x, int y) {
  const int sx0 = std::max(0, -x), sx1 = std::min(src.Width(), dst.Width - x);
  const int sy0 = std::max(0, -y), sy1 = std::min(src.Height(), dst.Height - y);
  if (sx0 >= sx1) return;
  for (int sy = sy0; sy < sy1; ++sy) {
    const uint32_t* row = src.Row(sy);
    std::copy(row + sx0, row + sx1, dst.Row(y + sy) + x + sx0);
  }
}

void DrawUnscaled(const TBitmap& src, TBitmap& dst, int x, int y) {
  BitmapRows rows(src);
  DrawUnscaled(rows, dst, x, y);
}

}  // namespace tap
