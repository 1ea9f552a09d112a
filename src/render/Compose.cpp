#include "render/Compose.h"

#include <algorithm>
#include <cmath>

#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Calendar.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

const char* const kWallpaperFileName = "bgfile.bmp";

namespace {

// The extended-precision values nearest to three tenths and one tenth.
constexpr long double kThreeTenths = 0.3L;
constexpr long double kOneTenth = 0.1L;

// Round half to even of a quotient worked out in extended precision.
int RoundQuotientTimes(long double num, long double den, long double factor) {
  return static_cast<int>(RoundHalfEven(num / den * factor));
}

// "div": truncating toward zero.
int Div2(int v) { return v / 2; }

}  // namespace

TBGPos ChooseAutoPosition(int sW, int sH, int tW, int tH) {
  const long double tw = tW, th = tH, sw = sW, sh = sH;
  if (tw * kThreeTenths > sw && th * kThreeTenths > sh) return bgpTile;
  if (sw > tw * 0.5L || sh > th * 0.5L) {
    // The ratios and their difference are rounded to doubles before the comparison.
    const double screen = static_cast<double>(th / tw);
    const double picture = static_cast<double>(sh / sw);
    const double diff = screen - picture;
    return static_cast<long double>(std::fabs(diff)) < kOneTenth ? bgpStretch : bgpAutoFit;
  }
  return bgpCenter;
}

TBGPos ResolvePosition(TBGPos position, int sW, int sH, int tW, int tH) {
  TBGPos m = position;
  if (m == bgpAuto) m = ChooseAutoPosition(sW, sH, tW, tH);
  if (m == bgpAutoFit) {
    const long double pictureAspect = static_cast<long double>(sW) / sH;
    const long double screenAspect = static_cast<long double>(tW) / tH;
    m = pictureAspect > screenAspect ? bgpFitToWidth : bgpFitToHeight;
  }
  return m;
}

Placement PlacePicture(TBGPos mode, int sW, int sH, int tW, int tH) {
  Placement p;
  switch (mode) {
    case bgpCenter:
      p = {Div2(tW - sW), Div2(tH - sH), sW, sH, true, false, true};
      break;
    case bgpFitToHeight: {
      const int w = RoundQuotientTimes(tH, sH, sW);
      p = {Div2(tW - w), 0, w, tH, true, false, true};
      break;
    }
    case bgpFitToWidth: {
      const int h = RoundQuotientTimes(tW, sW, sH);
      p = {0, Div2(tH - h), tW, h, true, false, true};
      break;
    }
    case bgpStretch:
      p = {0, 0, tW, tH, false, false, true};
      break;
    case bgpTile:
      p = {0, 0, sW, sH, false, true, true};
      break;
    case bgpFill:
      // The larger of the two fit factors: the side that fits exactly is the one whose
      // screen-to-picture ratio is larger; the other overflows and is cut evenly (the odd
      // pixel at the far edge). Compared in integers, so an exact fit stays exact.
      if (int64_t{tW} * sH >= int64_t{tH} * sW) {
        const int h = RoundQuotientTimes(tW, sW, sH);
        p = {0, -Div2(h - tH), tW, h, false, false, true};
      } else {
        const int w = RoundQuotientTimes(tH, sH, sW);
        p = {-Div2(w - tW), 0, w, tH, false, false, true};
      }
      break;
    default:
      p.Draws = false;
      break;
  }
  return p;
}

void FillDesktopColor(TBitmap& target, uint32_t desktopColor) { target.Fill(desktopColor); }

void DrawByMode(const TBitmap& source, TBitmap& target, TBGPos mode, uint32_t desktopColor) {
  const Placement p = PlacePicture(mode, source.Width, source.Height, target.Width, target.Height);
  if (!p.Draws) return;
  if (p.Fill) FillDesktopColor(target, desktopColor);
  if (p.Tile) {
    // An empty picture has nothing to repeat; stepping by 0 would never end.
    if (source.Width <= 0 || source.Height <= 0) return;
    for (int y = 0; y < target.Height; y += source.Height)
      for (int x = 0; x < target.Width; x += source.Width) DrawUnscaled(source, target, x, y);
    return;
  }
  DrawScaled(source, target, p.X, p.Y, p.W, p.H);
}

bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, bool fullDecode) {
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
    // The picture is taken row by row (at a reduced scale where that suffices), and only
    // what the screen shows of it is kept: memory follows the screen, not the picture.
    auto rows = OpenPictureRows(fs, fileName, options);
    if (!rows) return false;
    target.Resize(tW, tH, desktopColor);  // the desktop colour shows where the picture does not
    if (!p.Draws) return true;
    if (p.Tile) {
      TBitmap tile;  // the part of the picture that the first tile shows
      tile.Resize(std::min(rows->Width(), tW), std::min(rows->Height(), tH));
      for (int y = 0; y < tile.Height; ++y) {
        const uint32_t* r = rows->Row(y);
        std::copy(r, r + tile.Width, tile.Row(y));
      }
      DrawByMode(tile, target, bgpTile, desktopColor);
    } else if (mode == bgpCenter) {
      DrawUnscaled(*rows, target, p.X, p.Y);
    } else {
      DrawScaled(*rows, target, p.X, p.Y, p.W, p.H);
    }
    // A picture that cannot be decoded to its end is not shown, even where the damage lies
    // in rows the screen does not show.
    rows->ReadToEnd();
    if (rows->Damaged()) {
      target = TBitmap();
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    target = TBitmap();
    return false;
  }
}

std::vector<Notice> ComposeWallpaper(const TBGItem& record, const TBGSetting& settings, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  std::vector<Notice> notices;
  TBitmap target;
  const bool decoded = ComposePicture(fs, record.FileName, record.Position, desktop.ScreenWidth(),
                                      desktop.ScreenHeight(), desktop.DesktopColor(), target);
  if (!decoded) {
    std::string name = record.FileName;
    const size_t sep = name.find_last_of("\\:");
    if (sep != std::string::npos) name = name.substr(sep + 1);
    notices.push_back({"Background Error", Format("The background \"%s\" is not valid.\rPlease check the file and "
                                                  "replace it with another one.",
                                                  name.c_str())});
    return notices;
  }

  std::string author;
  if (settings.CalOn && !DrawCalendar(target, record.Title, settings, calendar, author))
    notices.push_back({"Calendar Error", Format("The calendar \"%s\" is not valid.\rPlease choose another one.",
                                                settings.CalStyle.Text().c_str())});

  WriteFileSafely(fs, dataPath + kWallpaperFileName, BmpChunks(target));
  target = TBitmap();
  ApplyWallpaper(false, dataPath, desktop);
  return notices;
}

void ApplyWallpaper(bool clear, const std::string& dataPath, IDesktop& desktop) {
  desktop.ApplyWallpaper(clear ? std::string() : dataPath + kWallpaperFileName);
}

}  // namespace tap
