// The rows of a picture, as decoders and scalers hand them on.
#pragma once

#include <cstdint>

namespace tap {

// A picture handed over row by row, top to bottom, so that a large one need never be held
// whole. Row(y) is asked for with y never decreasing; the pointer stays valid until the
// next call.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual const uint32_t* Row(int y) = 0;
  // Whether decoding met damage (data cut short or corrupt) in the rows read so far; the
  // rows from there on show the background. A picture that is damaged does not load.
  virtual bool Damaged() const { return false; }
  // Decodes the rest of the picture, so that Damaged() tells about all of it.
  void ReadToEnd() {
    if (Height() > 0) Row(Height() - 1);
  }
};

}  // namespace tap
