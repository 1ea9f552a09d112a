#include "render/Compose.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Calendar.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

const char* const kWallpaperFileName = "bgfile.bmp";
const char* const kNextWallpaperFileName = "bgnext.bmp";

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

void DrawByMode(const TBitmap& source, TBitmap& target, TBGPos mode, uint32_t desktopColor) {
  const Placement p = PlacePicture(mode, source.Width, source.Height, target.Width, target.Height);
  if (!p.Draws) return;
  if (p.Fill) FillDesktopColor(target, desktopColor);
  if (p.Tile) {
    BitmapRows rows(source);
    DrawTiled(rows, target);
    return;
  }
  DrawScaled(source, target, p.X, p.Y, p.W, p.H);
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

namespace {

Notice BackgroundError(const std::string& fileName) {
  std::string name = fileName;
  const size_t sep = name.find_last_of("\\:");
  if (sep != std::string::npos) name = name.substr(sep + 1);
  return {"Background Error", Format("The background \"%s\" is not valid.\rPlease check the file and "
                                     "replace it with another one.",
                                     name.c_str())};
}

Notice CalendarError(const TBGSetting& settings) {
  return {"Calendar Error",
          Format("The calendar \"%s\" is not valid.\rPlease choose another one.", settings.CalStyle.Text().c_str())};
}

// One monitor: the background at the screen's size, stretched over it.
ComposedFile ComposeOneScreen(const TBGItem& record, const TBGSetting& settings, const std::string& path,
                              IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  ComposedFile out;
  TBitmap target;
  PictureTail tail;
  if (!ComposePicture(fs, record.FileName, record.Position, desktop.ScreenWidth(), desktop.ScreenHeight(),
                      desktop.DesktopColor(), target, tail)) {
    out.Notices.push_back(BackgroundError(record.FileName));
    return out;
  }
  // The rest of the picture is looked at while the calendar is drawn and the file written;
  // damage there leaves the old file in place.
  std::string author;
  if (settings.CalOn && !DrawCalendar(target, record.Title, settings, calendar, author))
    out.Notices.push_back(CalendarError(settings));
  const bool written = WriteFileSafely(fs, path, BmpChunks(target), [&] {
    target = TBitmap();  // written out: the screen's memory goes back while the rest is read
    return tail.Sound();
  });
  if (!written) {
    out.Notices = {BackgroundError(record.FileName)};
    return out;
  }
  out.Written = true;
  return out;
}

// A monitor's part of a bitmap composed over the rectangle around all monitors, as a
// bitmap of its own (for the calendar).
TBitmap CutOut(const TBitmap& whole, int x, int y, int w, int h) {
  TBitmap part;
  part.Resize(w, h);
  for (int r = 0; r < h; ++r) std::copy(whole.Row(y + r) + x, whole.Row(y + r) + x + w, part.Row(r));
  return part;
}

}  // namespace

ComposedFile ComposeWallpaperFile(const std::vector<const TBGItem*>& records, const TBGSetting& settings,
                                  const TMonitorSetting& monitorSetting, const std::string& path, IFileSystem& fs,
                                  IDesktop& desktop, const CalendarEnv& calendar) {
  if (records.empty()) return {};
  const DesktopLayout layout = LayOutDesktop(desktop.Monitors());
  if (layout.Monitors.size() <= 1) return ComposeOneScreen(*records[0], settings, path, fs, desktop, calendar);

  ComposedFile out;
  out.Tiled = true;
  const uint32_t color = desktop.DesktopColor();
  const size_t monitorCount = layout.Monitors.size();
  const size_t calendarMonitor =
      static_cast<size_t>(monitorSetting.CalendarMonitor) < monitorCount ? static_cast<size_t>(monitorSetting.CalendarMonitor) : 0;
  const TBGItem* calendarRecord = records[0];
  // Each distinct composition once: monitors of one size showing one background share it.
  // The rest of each picture is looked at while the file is written.
  struct Composed {
    const TBGItem* Record = nullptr;
    int W = 0, H = 0;
    bool Calendar = false;
    TBitmap Bitmap;
    PictureTail Tail;
  };
  std::vector<std::unique_ptr<Composed>> composed;
  std::vector<DesktopPiece> pieces;
  auto add = [&](const TBGItem* record, int w, int h, bool withCalendar) {
    auto c = std::make_unique<Composed>();
    c->Record = record;
    c->W = w;
    c->H = h;
    c->Calendar = withCalendar;
    composed.push_back(std::move(c));
    return composed.back().get();
  };
  auto compose = [&](const TBGItem* record, int w, int h, bool withCalendar) -> const TBitmap* {
    for (const auto& c : composed)
      if (!withCalendar && !c->Calendar && c->Record == record && c->W == w && c->H == h) return &c->Bitmap;
    Composed* c = add(record, w, h, withCalendar);
    if (!ComposePicture(fs, record->FileName, record->Position, w, h, color, c->Bitmap, c->Tail)) return nullptr;
    return &c->Bitmap;
  };

  TBitmap* calendarTarget = nullptr;
  if (monitorSetting.Mode == MonitorMode::Span) {
    const TBitmap* whole = compose(records[0], layout.Width, layout.Height, false);
    if (!whole) return {false, true, {BackgroundError(records[0]->FileName)}};
    for (size_t i = 0; i < monitorCount; ++i) {
      const MonitorRect& m = layout.Monitors[i];
      if (settings.CalOn && i == calendarMonitor) {
        calendarTarget = &add(records[0], m.W, m.H, true)->Bitmap;
        *calendarTarget = CutOut(*whole, m.X - layout.Left, m.Y - layout.Top, m.W, m.H);
        pieces.push_back({m, calendarTarget, 0, 0});
      } else {
        pieces.push_back({m, whole, m.X - layout.Left, m.Y - layout.Top});
      }
    }
  } else {
    for (size_t i = 0; i < monitorCount; ++i) {
      const MonitorRect& m = layout.Monitors[i];
      const TBGItem* record = monitorSetting.Mode == MonitorMode::Different ? records[i % records.size()] : records[0];
      const bool withCalendar = settings.CalOn && i == calendarMonitor;
      const TBitmap* bitmap = compose(record, m.W, m.H, withCalendar);
      if (!bitmap) return {false, true, {BackgroundError(record->FileName)}};
      if (withCalendar) {
        calendarTarget = &composed.back()->Bitmap;
        calendarRecord = record;
      }
      pieces.push_back({m, bitmap, 0, 0});
    }
  }
  std::string author;
  if (calendarTarget && !DrawCalendar(*calendarTarget, calendarRecord->Title, settings, calendar, author))
    out.Notices.push_back(CalendarError(settings));

  const TBGItem* damaged = nullptr;
  const bool written = WriteFileSafely(fs, path, DesktopBmpChunks(layout, std::move(pieces), color), [&] {
    for (const auto& c : composed)
      if (!c->Tail.Sound()) {
        damaged = c->Record;
        return false;
      }
    return true;
  });
  if (!written) return {false, true, {BackgroundError(damaged->FileName)}};
  out.Written = true;
  return out;
}

std::vector<Notice> ComposeWallpaper(const std::vector<const TBGItem*>& records, const TBGSetting& settings,
                                     const TMonitorSetting& monitorSetting, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  const std::string path = dataPath + kWallpaperFileName;
  ComposedFile out = ComposeWallpaperFile(records, settings, monitorSetting, path, fs, desktop, calendar);
  if (out.Written) desktop.ApplyWallpaper(path, out.Tiled);
  return std::move(out.Notices);
}

std::vector<Notice> ComposeWallpaper(const TBGItem& record, const TBGSetting& settings, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  return ComposeWallpaper({&record}, settings, TMonitorSetting{}, dataPath, fs, desktop, calendar);
}

void ApplyWallpaper(bool clear, const std::string& dataPath, IDesktop& desktop) {
  desktop.ApplyWallpaper(clear ? std::string() : dataPath + kWallpaperFileName,
                         LayOutDesktop(desktop.Monitors()).Monitors.size() > 1);
}

}  // namespace tap
