// GIF pictures through giflib: the first frame, laid on the logical screen, with its
// transparent index showing the background.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "render/PictureCodecs.h"

namespace tap::detail {

namespace {

struct Reader {
  std::string_view data;
  size_t pos = 0;
};

int Read(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(len < 0 ? 0 : len), r->data.size() - r->pos);
  std::memcpy(buf, r->data.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

class Gif {
 public:
  explicit Gif(std::string_view data) : reader_{data} {
    int err = 0;
    gif_ = DGifOpen(&reader_, &Read, &err);
  }
  ~Gif() {
    int err = 0;
    if (gif_) DGifCloseFile(gif_, &err);
  }
  Gif(const Gif&) = delete;
  Gif& operator=(const Gif&) = delete;
  GifFileType* get() const { return gif_; }

 private:
  Reader reader_;
  GifFileType* gif_ = nullptr;
};

struct FirstFrame {
  int transparent = -1;
};

// Reads records up to the first image's descriptor, noting its transparent index.
bool SeekFirstImage(GifFileType* gif, FirstFrame& frame) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) frame.transparent = (ext[1] & 1) ? ext[4] : -1;
    while (ext) {
      if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    }
  }
}

// The picture's size: the logical screen, or the frame where the screen says nothing.
bool CanvasSize(const GifFileType* gif, int& w, int& h) {
  const GifImageDesc& d = gif->Image;
  w = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
  h = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
  // An interlaced frame comes in passes over its whole height, so it is held whole (one
  // byte a pixel); any other is read line by line.
  return SaneSize(w, h) && d.Width > 0 && d.Height > 0 && d.Width <= kMaxPictureSide && d.Height <= kMaxPictureSide &&
         (!d.Interlace || int64_t{d.Width} * d.Height <= kMaxWholePixels * 4);
}

// The canvas row by row: the desktop colour, with the frame's line laid on where it lies.
class GifRows : public RowSource {
 public:
  GifRows(std::string data, uint32_t background) : data_(std::move(data)), gif_(data_), background_(background) {}

  bool Open() {
    GifFileType* g = gif_.get();
    if (!g || !SeekFirstImage(g, frame_) || !CanvasSize(g, width_, height_)) return false;
    map_ = g->Image.ColorMap ? g->Image.ColorMap : g->SColorMap;
    if (!map_) return false;
    d_ = g->Image;
    row_.assign(static_cast<size_t>(width_), background_);
    line_.assign(static_cast<size_t>(d_.Width), 0);
    if (d_.Interlace) {
      static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      frameLines_.assign(static_cast<size_t>(d_.Width) * d_.Height, 0);
      lineRead_.assign(static_cast<size_t>(d_.Height), false);
      for (int pass = 0; pass < 4 && good_; ++pass)
        for (int r = kStart[pass]; r < d_.Height && good_; r += kStep[pass]) {
          good_ = DGifGetLine(g, &frameLines_[static_cast<size_t>(r) * d_.Width], d_.Width) != GIF_ERROR;
          lineRead_[static_cast<size_t>(r)] = good_;
        }
    }
    return true;
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Damaged() const override { return !good_; }
  const uint32_t* Row(int y) override {
    std::fill(row_.begin(), row_.end(), background_);
    const int r = y - d_.Top;  // the frame's line on this row
    if (r < 0) return row_.data();
    // Lines come in order; those of rows that were never asked for (or lie below the
    // canvas) are read and passed, so that damage anywhere in the frame is found.
    if (!d_.Interlace)
      while (good_ && nextLine_ <= std::min(r, d_.Height - 1)) {
        good_ = DGifGetLine(gif_.get(), line_.data(), d_.Width) != GIF_ERROR;
        ++nextLine_;
      }
    if (r >= d_.Height) return row_.data();
    const GifPixelType* line = nullptr;
    if (d_.Interlace) {
      if (lineRead_[static_cast<size_t>(r)]) line = &frameLines_[static_cast<size_t>(r) * d_.Width];
    } else if (good_ && nextLine_ == r + 1) {
      line = line_.data();
    }
    if (!line) return row_.data();  // damaged from here: the desktop colour shows
    for (int i = 0; i < d_.Width; ++i) {
      const int x = d_.Left + i;
      const int index = line[i];
      if (x < 0 || x >= width_ || index == frame_.transparent) continue;
      if (index < map_->ColorCount) {
        const GifColorType& c = map_->Colors[index];
        row_[static_cast<size_t>(x)] = RGBPixel(c.Red, c.Green, c.Blue);
      } else {
        row_[static_cast<size_t>(x)] = RGBPixel(0, 0, 0);
      }
    }
    return row_.data();
  }

 private:
  std::string data_;
  Gif gif_;
  uint32_t background_;
  FirstFrame frame_;
  int width_ = 0, height_ = 0;
  const ColorMapObject* map_ = nullptr;
  GifImageDesc d_{};
  std::vector<uint32_t> row_;
  std::vector<GifPixelType> line_, frameLines_;
  std::vector<bool> lineRead_;
  int nextLine_ = 0;
  bool good_ = true;
};

}  // namespace

bool ProbeGif(std::string_view data, PictureInfo& info) {
  // The logical screen's size stands in the first 13 bytes; only where it says nothing is
  // the first frame's descriptor needed. The pixels are the decoder's to check.
  Gif gif(data);
  GifFileType* g = gif.get();
  if (!g) return false;
  int w = g->SWidth, h = g->SHeight;
  if (w <= 0 || h <= 0) {
    FirstFrame frame;
    if (!SeekFirstImage(g, frame) || !CanvasSize(g, w, h)) return false;
  }
  if (!SaneSize(w, h)) return false;
  info.Width = w;
  info.Height = h;
  return true;
}

std::unique_ptr<RowSource> OpenGifRows(std::string data, const LoadOptions& options) {
  auto rows = std::make_unique<GifRows>(std::move(data), options.Background);
  if (!rows->Open()) return nullptr;
  return rows;
}

namespace {
bool ProbeGifFile(IFileReader& file, PictureInfo& info) {
  // The screen's size and the global palette; only where the screen has no size is the
  // first frame's descriptor needed, which may follow long extensions, so the whole file
  // is read then.
  if (ProbeGif(ReadHead(file, 1024), info)) return true;
  return file.Size() > 1024 && ProbeGif(ReadHead(file, file.Size()), info);
}
}  // namespace

const PictureCodec kGifCodec{bgtGIF, ProbeGifFile, OpenGifRows, nullptr};

}  // namespace tap::detail
