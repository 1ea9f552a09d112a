// GIF pictures through giflib: the first frame, laid on the logical screen, with its
// transparent index showing the background.
#include <gif_lib.h>

#include <cstring>

#include "render/PictureLoader.h"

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
  return SaneSize(w, h) && d.Width > 0 && d.Height > 0 && d.Width <= kMaxPictureSide && d.Height <= kMaxPictureSide;
}

}  // namespace

bool ProbeGif(std::string_view data, PictureInfo& info) {
  Gif gif(data);
  FirstFrame frame;
  if (!gif.get() || !SeekFirstImage(gif.get(), frame)) return false;
  int w, h;
  if (!CanvasSize(gif.get(), w, h)) return false;
  if (!gif.get()->Image.ColorMap && !gif.get()->SColorMap) return false;
  // The compressed pixels are walked block by block, not decoded.
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) return false;
  while (block) {
    if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return false;
  }
  info.Width = w;
  info.Height = h;
  return true;
}

bool DecodeGif(std::string_view data, const LoadOptions& options, TBitmap& out) {
  Gif gif(data);
  FirstFrame frame;
  if (!gif.get() || !SeekFirstImage(gif.get(), frame)) return false;
  GifFileType* g = gif.get();
  int w, h;
  if (!CanvasSize(g, w, h)) return false;
  const ColorMapObject* map = g->Image.ColorMap ? g->Image.ColorMap : g->SColorMap;
  if (!map) return false;

  const GifImageDesc d = g->Image;
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  TBitmap bmp;
  bmp.Resize(w, h);
  bmp.Fill(options.Background);
  auto putRow = [&](int row) {
    const int y = d.Top + row;
    if (y < 0 || y >= h) return;
    uint32_t* dst = bmp.Row(y);
    for (int i = 0; i < d.Width; ++i) {
      const int x = d.Left + i;
      const int index = line[static_cast<size_t>(i)];
      if (x < 0 || x >= w || index == frame.transparent) continue;
      if (index < map->ColorCount) {
        const GifColorType& c = map->Colors[index];
        dst[x] = RGBPixel(c.Red, c.Green, c.Blue);
      } else {
        dst[x] = RGBPixel(0, 0, 0);
      }
    }
  };
  if (d.Interlace) {
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < d.Height; row += kStep[pass]) {
        if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) return false;
        putRow(row);
      }
  } else {
    for (int row = 0; row < d.Height; ++row) {
      if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) return false;
      putRow(row);
    }
  }
  out = std::move(bmp);
  return true;
}

}  // namespace tap::detail
