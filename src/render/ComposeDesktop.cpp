// The whole wallpaper: each monitor's picture composed, the calendar blended on, the file
// saved and installed.
#include "render/Compose.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Calendar.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

// Joined straight to dataPath with no separator put between, so dataPath has to end in one.
const char* const kWallpaperFileName = "bgfile.bmp";
const char* const kNextWallpaperFileName = "bgnext.bmp";

namespace {

// Shows the user the bare name, cut after the last backslash or colon: "C:\pics\a.jpg" and
// "C:a.jpg" both give "a.jpg", and a name with neither is shown whole.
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

// One monitor, a picture shown at its own size: each row of the screen is made from the
// picture's as it is decoded, the calendar blended on where it lies, and written at its
// place in the file, so that no screen-sized bitmap is held.
ComposedFile StreamUnscaled(PictureOnScreen& picture, const TBGItem& record, const TBGSetting& settings,
                            const std::string& path, IFileSystem& fs, IDesktop& desktop,
                            const CalendarEnv& calendar) {
  ComposedFile out;
  const int w = desktop.ScreenWidth(), h = desktop.ScreenHeight();
  PlacedCalendar card;
  std::string author;
  if (settings.CalOn && !PlaceCalendar(w, h, record.Title(), settings, calendar, author, card))
    out.Notices.push_back(CalendarError(settings));
  try {
    UnscaledScreenRows screen(*picture.Rows, picture.Place, w, h, desktop.DesktopColor());
    std::vector<uint32_t> blended;
    const bool written = WriteFileSafelyAt(
        fs, path,
        [&](IFileWriter& file) {
          WriteBmpFromTop(file, w, h, [&](int y) {
            const uint32_t* row = screen.Row(y);
            if (!card.Covers(y)) return row;
            blended.assign(row, row + w);
            card.BlendRow(blended.data(), y, w);
            return static_cast<const uint32_t*>(blended.data());
          });
        },
        // A picture that cannot be decoded to its end is not shown, even where the damage
        // lies in rows the screen does not show.
        [&] {
          picture.Rows->ReadToEnd();
          return !picture.Rows->Damaged();
        });
    if (written) {
      out.Written = true;
      return out;
    }
  } catch (const std::bad_alloc&) {
    // No memory to decode it in: told as a picture that cannot be read, the old file kept.
  }
  out.Notices = {BackgroundError(record.FileName)};
  return out;
}

// One monitor: the background at the screen's size.
ComposedFile ComposeOneScreen(const TBGItem& record, const TBGSetting& settings, const std::string& path,
                              IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  ComposedFile out;
  PictureOnScreen picture;
  if (!OpenPictureOnScreen(fs, record.FileName, record.Position, desktop.ScreenWidth(), desktop.ScreenHeight(),
                           desktop.DesktopColor(), false, picture)) {
    out.Notices.push_back(BackgroundError(record.FileName));
    return out;
  }
  if (picture.Unscaled()) return StreamUnscaled(picture, record, settings, path, fs, desktop, calendar);
  TBitmap target;
  PictureTail tail;
  if (!LayOutPicture(picture, desktop.ScreenWidth(), desktop.ScreenHeight(), desktop.DesktopColor(), target, tail)) {
    out.Notices.push_back(BackgroundError(record.FileName));
    return out;
  }
  // The rest of the picture is looked at while the calendar is drawn and the file written;
  // damage there leaves the old file in place.
  std::string author;
  if (settings.CalOn && !DrawCalendar(target, record.Title(), settings, calendar, author))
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
  // Nothing is clamped, so the rectangle must lie wholly inside the source bitmap. The caller's
  // does, because the source covers the rectangle around all monitors.
  TBitmap part;
  part.Resize(w, h);
  for (int r = 0; r < h; ++r) std::copy(whole.Row(y + r) + x, whole.Row(y + r) + x + w, part.Row(r));
  return part;
}

}  // namespace

ComposedFile ComposeWallpaperFile(const std::vector<const TBGItem*>& records, const TBGSetting& settings,
                                  const TMonitorSetting& monitorSetting, const std::string& path, IFileSystem& fs,
                                  IDesktop& desktop, const CalendarEnv& calendar) {
  // Must come first, as records[0] is read on both paths below.
  if (records.empty()) return {};
  const DesktopLayout layout = LayOutDesktop(desktop.Monitors());
  // A single monitor, or none left after the empty ones are dropped, is sized by ScreenWidth and
  // ScreenHeight and not by the layout. Only the path below marks the file as tiled.
  if (layout.Monitors.size() <= 1) return ComposeOneScreen(*records[0], settings, path, fs, desktop, calendar);

  ComposedFile out;
  out.Tiled = true;
  const uint32_t color = desktop.DesktopColor();
  const size_t monitorCount = layout.Monitors.size();
  // The cast turns a negative number into a huge one, so a single comparison catches both ends:
  // with two monitors, -1 and 5 both fall back to 0, the primary.
  const size_t calendarMonitor = static_cast<size_t>(monitorSetting.CalendarMonitor) < monitorCount
                                     ? static_cast<size_t>(monitorSetting.CalendarMonitor)
                                     : 0;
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
  // Held through pointers so that each Composed stays at its address while the vector grows: the
  // pieces, whole and calendarTarget all point at bitmaps inside them.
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
  // Gives a bitmap owned by composed, or null when the picture cannot be composed. A bitmap that
  // will carry the calendar is neither taken from an earlier entry nor given to a later request,
  // or the calendar would show on other monitors of the same size.
  auto compose = [&](const TBGItem* record, int w, int h, bool withCalendar) -> const TBitmap* {
    for (const auto& c : composed)
      if (!withCalendar && !c->Calendar && c->Record == record && c->W == w && c->H == h) return &c->Bitmap;
    Composed* c = add(record, w, h, withCalendar);
    if (!ComposePicture(fs, record->FileName, record->Position, w, h, color, c->Bitmap, c->Tail)) return nullptr;
    return &c->Bitmap;
  };

  TBitmap* calendarTarget = nullptr;
  if (monitorSetting.Mode == MonitorMode::Span) {
    // One picture is laid over the rectangle around all monitors, and each monitor then shows its
    // own part of it; what falls in gaps between monitors is not shown.
    const TBitmap* whole = compose(records[0], layout.Width, layout.Height, false);
    if (!whole) return {false, true, {BackgroundError(records[0]->FileName)}};
    for (size_t i = 0; i < monitorCount; ++i) {
      const MonitorRect& m = layout.Monitors[i];
      if (settings.CalOn && i == calendarMonitor) {
        // The calendar's monitor gets a copy of its part, so that drawing stays off the shared
        // picture. ComposePicture does not fill this entry's Tail, so the check made while writing
        // relies on an untouched PictureTail counting as sound.
        calendarTarget = &add(records[0], m.W, m.H, true)->Bitmap;
        *calendarTarget = CutOut(*whole, m.X - layout.Left, m.Y - layout.Top, m.W, m.H);
        pieces.push_back({m, calendarTarget, 0, 0});
      } else {
        // Virtual coordinates become bitmap ones by taking off the rectangle's corner: with Left
        // at -1280, a monitor at X -1280 reads from column 0 and the primary from column 1280.
        pieces.push_back({m, whole, m.X - layout.Left, m.Y - layout.Top});
      }
    }
  } else {
    for (size_t i = 0; i < monitorCount; ++i) {
      const MonitorRect& m = layout.Monitors[i];
      // Records are reused in turn when there are fewer than monitors: two records on three
      // monitors give 0, 1, 0.
      const TBGItem* record = monitorSetting.Mode == MonitorMode::Different ? records[i % records.size()] : records[0];
      const bool withCalendar = settings.CalOn && i == calendarMonitor;
      const TBitmap* bitmap = compose(record, m.W, m.H, withCalendar);
      if (!bitmap) return {false, true, {BackgroundError(record->FileName)}};
      if (withCalendar) {
        // The last entry is surely this monitor's, as compose adds a new one whenever withCalendar
        // is set.
        calendarTarget = &composed.back()->Bitmap;
        calendarRecord = record;
      }
      pieces.push_back({m, bitmap, 0, 0});
    }
  }
  std::string author;
  // Drawn before the rows are made: the pieces point at this bitmap, so the calendar reaches the
  // file through them.
  if (calendarTarget && !DrawCalendar(*calendarTarget, calendarRecord->Title(), settings, calendar, author))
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
  // Installed only after a successful write, so a failure leaves the present wallpaper setting
  // alone.
  if (out.Written) desktop.ApplyWallpaper(path, out.Tiled);
  // A member of a local is not moved by a plain return, so the move is spelled out.
  return std::move(out.Notices);
}

std::vector<Notice> ComposeWallpaper(const TBGItem& record, const TBGSetting& settings, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar) {
  // With one record each monitor shows that record, whatever the mode.
  return ComposeWallpaper({&record}, settings, TMonitorSetting{}, dataPath, fs, desktop, calendar);
}

// Composes nothing: it installs the file saved earlier, or removes the wallpaper through an empty
// path. Tiling is decided by the same count of non-empty monitors as in ComposeWallpaperFile.
void ApplyWallpaper(bool clear, const std::string& dataPath, IDesktop& desktop) {
  desktop.ApplyWallpaper(clear ? std::string() : dataPath + kWallpaperFileName,
                         LayOutDesktop(desktop.Monitors()).Monitors.size() > 1);
}

}  // namespace tap
