// Where a baseline JPEG's restart markers cut its entropy data, so that runs of its
// restart intervals can be decoded apart, each as a small JPEG of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tap::detail {

struct RestartLayout {
  size_t HeightAt = 0;      // the frame header's two bytes of picture height
  size_t EntropyStart = 0;  // the first byte after the scan header
  // Where each interval's data ends: at its restart marker, the last one at the EOI.
  std::vector<size_t> IntervalEnd;
};

// Reads the layout of a single-scan picture whose scan data starts at entropyStart (as the
// decoder found it) and is cut into exactly `intervals` restart intervals, numbered in
// order and ended by EOI. False for anything else (a missing or misnumbered marker,
// another marker inside the scan, a frame header other than baseline or extended
// sequential Huffman): such a picture is decoded in one piece, where damage is found as
// it always is.
bool FindRestartLayout(std::string_view data, size_t entropyStart, size_t intervals, RestartLayout& out);

// The picture made of intervals [first, end) alone, in pieces that point into data but for
// the first: the original headers with a frame height of `height`, their data with the
// restart markers numbered from 0 again, and EOI.
struct RestartSlice {
  std::string Headers;
  std::vector<std::string_view> Pieces;  // Headers first
};
void SliceRestarts(std::string_view data, const RestartLayout& layout, size_t first, size_t end, uint16_t height,
                   RestartSlice& out);

}  // namespace tap::detail
