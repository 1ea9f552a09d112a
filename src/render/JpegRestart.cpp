#include "render/JpegRestart.h"

#include <cstring>

namespace tap::detail {

namespace {

uint8_t At(std::string_view data, size_t i) { return static_cast<uint8_t>(data[i]); }

// The frame header's height field among the segments before the scan, when the frame is
// baseline or extended sequential Huffman (SOF0, SOF1) and there is exactly one.
bool FindHeight(std::string_view data, size_t entropyStart, size_t& heightAt) {
  if (data.size() < 4 || At(data, 0) != 0xFF || At(data, 1) != 0xD8) return false;
  size_t i = 2, found = 0;
  while (i + 4 <= entropyStart) {
    if (At(data, i) != 0xFF) return false;
    const uint8_t marker = At(data, i + 1);
    if (marker == 0xFF) {  // a fill byte before a marker
      ++i;
      continue;
    }
    const size_t length = size_t{At(data, i + 2)} << 8 | At(data, i + 3);
    if (length < 2) return false;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (marker > 0xC1 || length < 8) return false;  // progressive, lossless, arithmetic: decoded whole
      heightAt = i + 5;
      ++found;
    }
    i += 2 + length;
  }
  return found == 1 && heightAt + 2 <= entropyStart;
}

}  // namespace

bool FindRestartLayout(std::string_view data, size_t entropyStart, size_t intervals, RestartLayout& out) {
  out = RestartLayout{};
  if (intervals < 2 || entropyStart > data.size() || !FindHeight(data, entropyStart, out.HeightAt)) return false;
  out.EntropyStart = entropyStart;
  out.IntervalEnd.reserve(intervals);
  const char* const base = data.data();
  size_t i = entropyStart;
  while (i < data.size()) {
    const void* ff = std::memchr(base + i, 0xFF, data.size() - i);
    if (!ff) return false;  // no EOI
    const size_t at = static_cast<size_t>(static_cast<const char*>(ff) - base);
    size_t code = at + 1;
    while (code < data.size() && At(data, code) == 0xFF) ++code;  // fill bytes
    if (code >= data.size()) return false;
    const uint8_t marker = At(data, code);
    i = code + 1;
    if (marker == 0x00) continue;  // a stuffed data byte
    if (marker == 0xD9) {
      out.IntervalEnd.push_back(code - 1);
      return out.IntervalEnd.size() == intervals;
    }
    // A restart marker numbered as the decoder expects it, or the scan is not one we cut.
    if (marker != 0xD0 + out.IntervalEnd.size() % 8 || out.IntervalEnd.size() + 1 >= intervals) return false;
    out.IntervalEnd.push_back(code - 1);
  }
  return false;
}

void SliceRestarts(std::string_view data, const RestartLayout& layout, size_t first, size_t end, uint16_t height,
                   RestartSlice& out) {
  static constexpr char kMarkers[] = "\xFF\xD0\xFF\xD1\xFF\xD2\xFF\xD3\xFF\xD4\xFF\xD5\xFF\xD6\xFF\xD7\xFF\xD9";
  out.Headers.assign(data.substr(0, layout.EntropyStart));
  out.Headers[layout.HeightAt] = static_cast<char>(height >> 8);
  out.Headers[layout.HeightAt + 1] = static_cast<char>(height & 0xFF);
  out.Pieces.clear();
  out.Pieces.push_back(out.Headers);
  for (size_t k = first; k < end; ++k) {
    const size_t from = k == 0 ? layout.EntropyStart : layout.IntervalEnd[k - 1] + 2;
    out.Pieces.push_back(data.substr(from, layout.IntervalEnd[k] - from));
    out.Pieces.emplace_back(kMarkers + (k + 1 < end ? 2 * ((k - first) % 8) : 16), 2);
  }
}

}  // namespace tap::detail
