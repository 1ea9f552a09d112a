// One picture laid onto a screen-sized bitmap by its position mode, row by row as it is decoded.
#include "render/Compose.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

void FillDesktopColor(TBitmap& target, uint32_t desktopColor) { target.Fill(desktopColor); }

UnscaledScreenRows::UnscaledScreenRows(RowSource& picture, const Placement& place, int tW, int tH,
                                       uint32_t desktopColor)
    : picture_(picture), tile_(place.Tile), x_(place.X), y_(place.Y), tW_(tW), tH_(tH) {
  const int pW = picture.Width(), pH = picture.Height();
  blank_.assign(static_cast<size_t>(tW), desktopColor);
  if (tile_) {
    // Tiled from the corner: only the part of the picture one tile shows is looked at.
    x_ = y_ = 0;
    tileW_ = std::min(pW, tW);
    tileH_ = std::min(pH, tH);
    if (tileW_ > 0 && tileH_ > 0 && tileH_ < tH) held_.ResizeUnset(tileW_, tileH_);
    if (tileW_ > 0 && tileW_ < tW) mixed_.resize(static_cast<size_t>(tW));
  } else {
    sx0_ = std::max(0, -x_);
    sx1_ = std::min(pW, tW - x_);
    whole_ = sx0_ < sx1_ && x_ + sx0_ == 0 && x_ + sx1_ == tW;
    if (sx0_ < sx1_ && !whole_) mixed_ = blank_;  // the desktop colour stays on either side
  }
}

const uint32_t* UnscaledScreenRows::Row(int y) {
  if (tile_) {
    if (tileW_ <= 0 || tileH_ <= 0) return blank_.data();
    const uint32_t* tile;
    if (y < tileH_) {
      tile = picture_.Row(y);
      if (!held_.Pixels.empty()) std::copy(tile, tile + tileW_, held_.Row(y));
    } else {
      tile = held_.Row(y % tileH_);
    }
    if (tileW_ == tW_) return tile;
    for (int x = 0; x < tW_; x += tileW_) std::copy(tile, tile + std::min(tileW_, tW_ - x), mixed_.data() + x);
    return mixed_.data();
  }
  const int sy = y - y_;
  if (sx0_ >= sx1_ || sy < 0 || sy >= picture_.Height()) return blank_.data();
  const uint32_t* row = picture_.Row(sy);
  if (whole_) return row + sx0_;
  std::copy(row + sx0_, row + sx1_, mixed_.data() + x_ + sx0_);
  return mixed_.data();
}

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

bool OpenPictureOnScreen(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                         uint32_t desktopColor, bool fullDecode, PictureOnScreen& out) {
  try {
    PictureInfo info;
    if (tW <= 0 || tH <= 0 || !ReadPictureInfo(fs, fileName, info)) return false;
    out.Mode = ResolvePosition(position, info.Width, info.Height, tW, tH);
    const Placement p = out.Place = PlacePicture(out.Mode, info.Width, info.Height, tW, tH);
    // A picture that is only ever shown smaller may be decoded smaller.
    LoadOptions options;
    options.Background = desktopColor;
    if (!fullDecode && p.Draws && !p.Tile && (p.W < info.Width || p.H < info.Height)) {
      options.MinWidth = p.W;
      options.MinHeight = p.H;
    }
    // A picture shown at its own size is looked at only where the screen shows it: the
    // first tile, or the middle of one larger than the screen.
    if (!fullDecode && out.Unscaled()) {
      options.CropX = p.Tile ? 0 : std::max(0, -p.X);
      options.CropY = p.Tile ? 0 : std::max(0, -p.Y);
      options.CropW = std::min(info.Width, tW);
      options.CropH = std::min(info.Height, tH);
    }
    // The picture is taken row by row (at a reduced scale where that suffices), and only
    // what the screen shows of it is kept: memory follows the screen, not the picture.
    out.Rows = OpenPictureRows(fs, fileName, options);
    return out.Rows != nullptr;
  } catch (const std::bad_alloc&) {
    out.Rows.reset();
    return false;
  }
}

bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, PictureTail& tail, bool fullDecode) {
  PictureOnScreen picture;
  return OpenPictureOnScreen(fs, fileName, position, tW, tH, desktopColor, fullDecode, picture) &&
         LayOutPicture(picture, tW, tH, desktopColor, target, tail);
}

bool LayOutPicture(PictureOnScreen& picture, int tW, int tH, uint32_t desktopColor, TBitmap& target,
                   PictureTail& tail) {
  try {
    const Placement& p = picture.Place;
    RowSource& rows = *picture.Rows;
    if (picture.Unscaled()) {
      // Every row is written whole, so the screen's memory is first touched as it is.
      target.ResizeUnset(tW, tH);
      UnscaledScreenRows screen(rows, p, tW, tH, desktopColor);
      for (int y = 0; y < tH; ++y) {
        const uint32_t* row = screen.Row(y);
        std::copy(row, row + tW, target.Row(y));
      }
    } else {
      // The desktop colour shows where the picture does not.
      target.Resize(tW, tH, desktopColor);
      if (p.Draws) DrawScaled(rows, target, p.X, p.Y, p.W, p.H);
    }
    // A picture that cannot be decoded to its end is not shown, even where the damage lies
    // in rows the screen does not show.
    if (rows.Damaged()) {
      target = TBitmap();
      return false;
    }
    tail.Start(std::move(picture.Rows));
    return true;
  } catch (const std::bad_alloc&) {
    target = TBitmap();
    return false;
  }
}

}  // namespace tap
