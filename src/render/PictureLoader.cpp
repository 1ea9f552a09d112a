#include "render/PictureLoader.h"

#include <new>

#include "model/BGInfo.h"

namespace tap {

bool DecodePicture(int type, std::string_view data, const LoadOptions& options, TBitmap& out) {
  try {
    switch (type) {
      case bgtBitmap:
        return detail::DecodeBmp(data, options, out);
      case bgtGIF:
        return detail::DecodeGif(data, options, out);
      case bgtJPEG:
        return detail::DecodeJpeg(data, options, out);
      case bgtPNG:
        return detail::DecodePng(data, options, out);
      default:
        return false;
    }
  } catch (const std::bad_alloc&) {
    out = TBitmap();
    return false;
  }
}

bool ProbePicture(int type, std::string_view data, PictureInfo& info) {
  switch (type) {
    case bgtBitmap:
      return detail::ProbeBmp(data, data.size(), info);
    case bgtGIF:
      return detail::ProbeGif(data, info);
    case bgtJPEG:
      return detail::ProbeJpeg(data, true, info) == 1;
    case bgtPNG:
      return detail::ProbePng(data, info);
    default:
      return false;
  }
}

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

namespace {
// The rows of a picture decoded whole.
class OwnedBitmapRows : public RowSource {
 public:
  explicit OwnedBitmapRows(TBitmap bmp) : bmp_(std::move(bmp)) {}
  int Width() const override { return bmp_.Width; }
  int Height() const override { return bmp_.Height; }
  const uint32_t* Row(int y) override { return bmp_.Row(y); }

 private:
  TBitmap bmp_;
};
}  // namespace

std::unique_ptr<RowSource> OpenPictureRows(IFileSystem& fs, const std::string& fileName,
                                           const LoadOptions& options) {
  try {
    if (GetBGType(fileName) == bgtJPEG)
      if (auto rows = detail::OpenJpegRows(fs.ReadFile(fileName), options)) return rows;
    TBitmap bmp;
    if (!LoadPicture(fs, fileName, options, bmp)) return nullptr;
    return std::make_unique<OwnedBitmapRows>(std::move(bmp));
  } catch (const EFileError&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool ReadPictureInfo(IFileSystem& fs, const std::string& fileName, PictureInfo& info) {
  const TBGType type = GetBGType(fileName);
  try {
    switch (type) {
      case bgtJPEG: {
        // The headers usually sit in the first few kilobytes; read more only when needed.
        for (size_t want = 64 * 1024;; want *= 4) {
          const std::string head = fs.ReadFile(fileName, want);
          const bool whole = head.size() < want;
          const int r = detail::ProbeJpeg(head, whole, info);
          if (r >= 0 || whole) return r == 1;
        }
      }
      case bgtBitmap: {
        const auto size = fs.FileSize(fileName);
        if (!size) return false;
        // The headers and palette come first; compressed pixels are walked in full.
        const std::string head = fs.ReadFile(fileName, 64 * 1024);
        if (detail::ProbeBmp(head, *size, info)) return true;
        if (head.size() == *size) return false;
        return detail::ProbeBmp(fs.ReadFile(fileName), *size, info);
      }
      case bgtGIF:
      case bgtPNG:
        return ProbePicture(type, fs.ReadFile(fileName), info);
      default:
        return false;
    }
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

void ReadBGInfo(TBGItem& item, const std::string& fileName, IFileSystem& fs) {
  item.FileName = fileName;
  bool ok = false;
  if (const auto size = fs.FileSize(fileName)) {
    item.FileSize = static_cast<int32_t>(static_cast<uint32_t>(*size));
    ok = ReadPictureSize(fs, fileName, item.Width, item.Height);
  }
  if (!ok) item.Width = item.Height = 0;
  UpdateBGTexts(item);
}

}  // namespace tap
