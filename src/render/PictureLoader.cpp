/*
 * Gives a picture as rows, as a whole or fitted bitmap, or as its size alone. The type, taken from
 * the file name or passed in, picks an entry of the codec table, whose functions probe the headers
 * or open the rows; the bitmap functions then pull their pixels from those rows. They ask about
 * damage only after ReadToEnd, since it may come to light past the last row they used. File errors
 * and failed allocations caught here become false or null.
 */
#include "render/PictureLoader.h"

#include <algorithm>
#include <new>

#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/PictureCodecs.h"

namespace tap {

namespace {
// One value per thread, so a worker's setting leaves the other threads alone.
thread_local int t_decodeThreads = 1;
}

void SetDecodeThreads(int threads) { t_decodeThreads = std::max(1, threads); }
int DecodeThreads() { return t_decodeThreads; }

std::unique_ptr<RowSource> OpenPictureRows(int type, std::string data, const LoadOptions& options) {
  const detail::PictureCodec* codec = detail::CodecOf(type);
  if (!codec) return nullptr;
  try {
    return codec->OpenBytes(std::move(data), options);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A failure leaves out as it was, except running out of memory in here, which empties it.
bool DecodePicture(int type, std::string_view data, const LoadOptions& options, TBitmap& out) {
  try {
    auto rows = OpenPictureRows(type, std::string(data), options);
    // Checked before Resize, so that headers declaring a giant picture cost no giant bitmap.
    if (!rows || !detail::FitsWhole(rows->Width(), rows->Height())) return false;
    TBitmap bmp;
    bmp.Resize(rows->Width(), rows->Height());
    for (int y = 0; y < bmp.Height; ++y) {
      const uint32_t* r = rows->Row(y);
      std::copy(r, r + bmp.Width, bmp.Row(y));
    }
    rows->ReadToEnd();
    if (rows->Damaged()) return false;
    out = std::move(bmp);
    return true;
  } catch (const std::bad_alloc&) {
    out = TBitmap();
    return false;
  }
}

bool ProbePicture(int type, std::string_view data, PictureInfo& info) {
  MemoryFileReader file(data);
  return detail::ProbePicture(type, file, info);
}

namespace detail {

bool ProbePicture(int type, IFileReader& file, PictureInfo& info) {
  const PictureCodec* codec = CodecOf(type);
  return codec && codec->Probe(file, info);
}

}  // namespace detail

bool LoadPicture(IFileSystem& fs, const std::string& fileName, const LoadOptions& options, TBitmap& out) {
  const TBGType type = GetBGType(fileName);
  if (type == bgtOther) return false;
  try {
    return DecodePicture(type, fs.ReadFile(fileName), options, out);
  } catch (const EFileError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::unique_ptr<RowSource> OpenPictureRows(IFileSystem& fs, const std::string& fileName, const LoadOptions& options) {
  const detail::PictureCodec* codec = detail::CodecOf(GetBGType(fileName));
  if (!codec) return nullptr;
  try {
    if (codec->OpenFile) return codec->OpenFile(fs.OpenRead(fileName), options);
    return codec->OpenBytes(fs.ReadFile(fileName), options);
  } catch (const EFileError&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool LoadPictureFitted(IFileSystem& fs, const std::string& fileName, int boxWidth, int boxHeight, uint32_t background,
                       TBitmap& out) {
  out = TBitmap();
  PictureInfo info;
  if (boxWidth <= 0 || boxHeight <= 0 || !ReadPictureInfo(fs, fileName, info)) return false;
  int w = info.Width, h = info.Height;
  // A 4000 x 3000 picture in a 200 x 200 box: 800000 >= 600000, so the width decides and the
  // height becomes 3000 * 200 / 4000 = 150. The products need 64 bits: a side of 2^18 times a box
  // of 8192 is already 2^31. In both branches the rounded side is set first, because its formula
  // still needs the other side's old value.
  if (w > boxWidth || h > boxHeight) {
    // The side that meets the box first decides; the other is rounded, never below 1.
    if (int64_t{w} * boxHeight >= int64_t{h} * boxWidth) {
      h = static_cast<int>(std::max<int64_t>(1, DivRoundHalfEven(int64_t{h} * boxWidth, w)));
      w = boxWidth;
    } else {
      w = static_cast<int>(std::max<int64_t>(1, DivRoundHalfEven(int64_t{w} * boxHeight, h)));
      h = boxHeight;
    }
  }
  LoadOptions options;
  options.Background = background;
  // The decoder may return a reduced picture, but not one below the target size, so DrawScaled
  // need not enlarge it.
  options.MinWidth = w;
  options.MinHeight = h;
  try {
    const std::unique_ptr<RowSource> rows = OpenPictureRows(fs, fileName, options);
    if (!rows) return false;
    // Drawn into a local bitmap, so that out stays empty unless the picture proves undamaged to
    // its end.
    TBitmap fitted;
    fitted.Resize(w, h, background);
    DrawScaled(*rows, fitted, 0, 0, w, h);
    rows->ReadToEnd();
    if (rows->Damaged()) return false;
    out = std::move(fitted);
    return true;
  } catch (const EFileError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadPictureInfo(IFileSystem& fs, const std::string& fileName, PictureInfo& info) {
  const TBGType type = GetBGType(fileName);
  if (type == bgtOther) return false;
  try {
    // The headers alone: a few reads, whatever the file's size.
    return detail::ProbePicture(type, *fs.OpenRead(fileName), info);
  } catch (const EFileError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadPictureSize(IFileSystem& fs, const std::string& fileName, int32_t& width, int32_t& height) {
  PictureInfo info;
  if (!ReadPictureInfo(fs, fileName, info)) return false;
  width = info.Width;
  height = info.Height;
  return true;
}

void ReadBGInfo(TBGItem& item, const std::string& fileName, IFileSystem& fs, std::optional<uint64_t> knownSize) {
  item.FileName = fileName;
  bool ok = false;
  // The test is for a size being present, not for its value: a known size of 0 still goes on to
  // the headers.
  if (const auto size = knownSize ? knownSize : fs.FileSize(fileName)) {
    item.FileSize = static_cast<int32_t>(static_cast<uint32_t>(*size));
    ok = ReadPictureSize(fs, fileName, item.Width, item.Height);
  }
  // ReadPictureSize writes nothing when it fails, so without this a record would keep the sides of
  // an earlier picture.
  if (!ok) item.Width = item.Height = 0;
  UpdateBGTexts(item);
}

}  // namespace tap
