// One picture laid onto a screen-sized bitmap by its position mode, row by row as it is decoded.
#include "render/Compose.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

void FillDesktopColor(TBitmap& target, uint32_t desktopColor) { target.Fill(desktopColor); }

namespace {

// Tiles the target from its corner: each row of the part the first tile shows is laid at
// once wherever the tiling repeats it, so that part is never held apart.
void DrawTiled(RowSource& rows, TBitmap& target) {
  const int tileW = std::min(rows.Width(), target.Width), tileH = std::min(rows.Height(), target.Height);
  // An empty picture has nothing to repeat; stepping by 0 would never end.
  if (tileW <= 0 || tileH <= 0) return;
  for (int y = 0; y < tileH; ++y) {
    const uint32_t* r = rows.Row(y);
    for (int ty = y; ty < target.Height; ty += tileH)
      for (int x = 0; x < target.Width; x += tileW)
        std::copy(r, r + std::min(tileW, target.Width - x), target.Row(ty) + x);
  }
}

}  // namespace

PictureTail::~PictureTail() {
  if (thread_.joinable()) thread_.join();
}

void PictureTail::Start(std::unique_ptr<RowSource> rows) {
  rows_ = std::move(rows);
  if (DecodeThreads() > 1)
    thread_ = std::thread([this] {
      try {
        rows_->ReadToEnd();
      } catch (...) {
        error_ = std::current_exception();
      }
    });
}

bool PictureTail::Sound() {
  if (!rows_) return true;
  try {
    if (thread_.joinable())
      thread_.join();
    else if (!error_)
      rows_->ReadToEnd();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  } catch (const std::bad_alloc&) {
    rows_.reset();
    return false;
  }
  const bool sound = !rows_->Damaged();
  rows_.reset();
  return sound;
}

bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, bool fullDecode) {
  PictureTail tail;
  if (ComposePicture(fs, fileName, position, tW, tH, desktopColor, target, tail, fullDecode) && tail.Sound())
    return true;
  target = TBitmap();
  return false;
}

bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, PictureTail& tail, bool fullDecode) {
  try {
    PictureInfo info;
    if (tW <= 0 || tH <= 0 || !ReadPictureInfo(fs, fileName, info)) return false;
    const TBGPos mode = ResolvePosition(position, info.Width, info.Height, tW, tH);
    const Placement p = PlacePicture(mode, info.Width, info.Height, tW, tH);
    // A picture that is only ever shown smaller may be decoded smaller.
    LoadOptions options;
    options.Background = desktopColor;
    if (!fullDecode && p.Draws && !p.Tile && (p.W < info.Width || p.H < info.Height)) {
      options.MinWidth = p.W;
      options.MinHeight = p.H;
    }
    // A picture shown at its own size is looked at only where the screen shows it: the
    // first tile, or the middle of one larger than the screen.
    if (!fullDecode && p.Draws && (p.Tile || mode == bgpCenter)) {
      options.CropX = p.Tile ? 0 : std::max(0, -p.X);
      options.CropY = p.Tile ? 0 : std::max(0, -p.Y);
      options.CropW = std::min(info.Width, tW);
      options.CropH = std::min(info.Height, tH);
    }
    // The picture is taken row by row (at a reduced scale where that suffices), and only
    // what the screen shows of it is kept: memory follows the screen, not the picture.
    auto rows = OpenPictureRows(fs, fileName, options);
    if (!rows) return false;
    // The desktop colour shows where the picture does not; a picture that covers the screen
    // (tiled, or centred and larger) writes every pixel itself, so the screen's memory is
    // first touched as it is written.
    const int rowsW = rows->Width(), rowsH = rows->Height();
    const bool centredOver = mode == bgpCenter && p.X <= 0 && p.Y <= 0 && p.X + rowsW >= tW && p.Y + rowsH >= tH;
    const bool covers = p.Draws && rowsW > 0 && rowsH > 0 && (p.Tile || centredOver);
    if (covers)
      target.ResizeUnset(tW, tH);
    else
      target.Resize(tW, tH, desktopColor);
    if (!p.Draws) return true;
    if (p.Tile) {
      DrawTiled(*rows, target);
    } else if (mode == bgpCenter) {
      DrawUnscaled(*rows, target, p.X, p.Y);
    } else {
      DrawScaled(*rows, target, p.X, p.Y, p.W, p.H);
    }
    // A picture that cannot be decoded to its end is not shown, even where the damage lies
    // in rows the screen does not show.
    if (rows->Damaged()) {
      target = TBitmap();
      return false;
    }
    tail.Start(std::move(rows));
    return true;
  } catch (const std::bad_alloc&) {
    target = TBitmap();
    return false;
  }
}

}  // namespace tap
