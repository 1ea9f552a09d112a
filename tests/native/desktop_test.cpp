#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "model/Defaults.h"
#include "model/MonitorSetting.h"
#include "render/BmpFile.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"

namespace tap {
namespace {

constexpr uint32_t kDesk = RGBPixel(0, 0x80, 0x80);
const std::string kData = "C:\\d\\";
// Built from kData, so it must be defined after it: constants in one source file are initialized
// in order.
const std::string kWallpaper = kData + "bgfile.bmp";

// Stands in for the system's desktop. The first monitor is the primary and gives the screen size,
// so the list must not be empty.
class MonitorsDesktop : public IDesktop {
 public:
  explicit MonitorsDesktop(std::vector<MonitorRect> monitors) : monitors_(std::move(monitors)) {}
  int ScreenWidth() override { return monitors_[0].W; }
  int ScreenHeight() override { return monitors_[0].H; }
  uint32_t DesktopColor() override { return kDesk; }
  std::vector<MonitorRect> Monitors() override { return monitors_; }
  // Only records the call, so a test can check the path, the tiling flag and the number of calls.
  void ApplyWallpaper(const std::string& path, bool tiled) override { applied.push_back({path, tiled}); }
  std::vector<std::pair<std::string, bool>> applied;

 private:
  std::vector<MonitorRect> monitors_;
};

TBitmap Composed(test::MemoryFileSystem& fs, const std::string& file, TBGPos position, int w, int h) {
  TBitmap b;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. The colour is the one the fake desktop reports, so letterbox bars match too.
  EXPECT_TRUE(ComposePicture(fs, file, position, w, h, kDesk, b));
  return b;
}

// A painter that writes no text: the calendar's card alone is blended.
struct TextsLeftOut : ITextPainter {
  std::string WriteText(TBitmap&, const TCalItem&, const std::string& text) override { return text; }
};

// The calendar's styles in C:\\T\\calendars of fs.
CalendarEnv CalendarOf(test::MemoryFileSystem& fs, ITextPainter& painter, Date today) {
  CalendarEnv env;
  env.AppPath = "C:\\T\\";
  env.FileSystem = &fs;
  env.Painter = &painter;
  env.Today = today;
  return env;
}

TBitmap Wallpaper(test::MemoryFileSystem& fs) {
  TBitmap out;
  EXPECT_TRUE(LoadPicture(fs, kWallpaper, {}, out));
  return out;
}

// Where the system shows a monitor's pixel: the bitmap tiled from the primary's corner.
uint32_t Shown(const TBitmap& wallpaper, int vx, int vy) {
  // Coordinates left of or above the primary are negative and wrap to the far side: in a bitmap 96
  // wide, x = -32 is column 64.
  return wallpaper.At(WrapToBitmap(vx, wallpaper.Width), WrapToBitmap(vy, wallpaper.Height));
}

// Each monitor's part of the wallpaper, as the system shows it, against a picture; the
// count of mismatches (0 when equal).
int Mismatches(const TBitmap& wallpaper, const MonitorRect& m, const TBitmap& expected, int sx = 0, int sy = 0) {
  // sx and sy say where this monitor's part begins in the expected picture; they are 0 when that
  // picture was composed for this monitor alone.
  int bad = 0;
  for (int y = 0; y < m.H; ++y)
    for (int x = 0; x < m.W; ++x) bad += Shown(wallpaper, m.X + x, m.Y + y) != expected.At(sx + x, sy + y);
  return bad;
}

TEST(DesktopLayout, OrdersMonitorsAndBoundsThem) {
  // The primary stays first and becomes the origin; the others go left to right.
  const DesktopLayout l = LayOutDesktop({{100, 50, 64, 48}, {164, 50, 40, 60}, {20, 30, 80, 20}, {0, 0, 0, 10}});
  ASSERT_EQ(l.Monitors.size(), 3u);  // the empty one is left out
  // The primary's corner (100, 50) is subtracted from every monitor, so (20, 30) becomes (-80,
  // -20) and (164, 50) becomes (64, 0).
  EXPECT_EQ(l.Monitors[0], (MonitorRect{0, 0, 64, 48}));
  EXPECT_EQ(l.Monitors[1], (MonitorRect{-80, -20, 80, 20}));
  EXPECT_EQ(l.Monitors[2], (MonitorRect{64, 0, 40, 60}));
  EXPECT_EQ(l.Left, -80);
  EXPECT_EQ(l.Top, -20);
  // From -80 to the right edge at 64 + 40 = 104 is 184; from -20 to the lowest edge at 60 is 80.
  EXPECT_EQ(l.Width, 184);
  EXPECT_EQ(l.Height, 80);
}

TEST(DesktopWallpaper, EachMonitorHoldsItsOwnCompositionWhereTheTilingShowsIt) {
  struct Case {
    const char* name;
    std::vector<MonitorRect> monitors;
    // The size of the rectangle around all the monitors. For "three", x runs from -48 to 100 and y
    // from -8 to 56, which gives 148 x 64.
    int width, height;
  } cases[] = {
      {"side by side, of different sizes", {{0, 0, 64, 48}, {64, 0, 40, 60}}, 104, 60},
      {"left of and above the primary", {{0, 0, 64, 48}, {-32, -24, 32, 24}}, 96, 72},
      {"a portrait monitor across the primary's top edge", {{0, 0, 64, 48}, {64, -10, 30, 50}}, 94, 58},
      {"above, across the primary's left edge", {{0, 0, 64, 48}, {-20, -30, 60, 30}}, 84, 78},
      {"three", {{0, 0, 64, 48}, {-48, 12, 48, 36}, {64, -8, 36, 64}}, 148, 64},
  };
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\a.bmp", EncodeBmp(test::Pattern(16, 12)));
  TBGItem item;
  item.FileName = "C:\\p\\a.bmp";
  item.Position = bgpAutoFit;  // letterboxed on some shapes: the desktop colour shows too
  const TBGSetting settings;
  for (const Case& c : cases) {
    // A new desktop for each case, so that its record holds just this case's one call.
    MonitorsDesktop desk(c.monitors);
    // The result is a list of notices to the user; an empty one means success.
    EXPECT_TRUE(ComposeWallpaper(item, settings, kData, fs, desk, {}).empty()) << c.name;
    const TBitmap out = Wallpaper(fs);
    ASSERT_EQ(out.Width, c.width) << c.name;
    ASSERT_EQ(out.Height, c.height) << c.name;
    // One flag for each bitmap pixel, set through the same wrapping as the tiling. With a height
    // of 58, a monitor starting at y = -10 marks rows 48 to 57 first and then goes on from row 0.
    std::vector<bool> covered(out.Pixels.size());
    for (const MonitorRect& m : c.monitors) {
      EXPECT_EQ(Mismatches(out, m, Composed(fs, item.FileName, item.Position, m.W, m.H)), 0) << c.name;
      for (int y = m.Y; y < m.Y + m.H; ++y)
        for (int x = m.X; x < m.X + m.W; ++x)
          covered[WrapToBitmap(y, out.Height) * size_t(out.Width) + WrapToBitmap(x, out.Width)] = true;
    }
    int gapsNotDesk = 0;  // what no monitor shows is the desktop colour
    // Side by side, the primary is 48 high and its neighbour 60, which leaves a gap of 64 x 12
    // pixels under the primary.
    for (size_t i = 0; i < covered.size(); ++i) gapsNotDesk += !covered[i] && out.Pixels[i] != kDesk;
    EXPECT_EQ(gapsNotDesk, 0) << c.name;
    EXPECT_EQ(desk.applied, (std::vector<std::pair<std::string, bool>>{{kWallpaper, true}})) << c.name;
  }
}

TEST(DesktopWallpaper, OneMonitorIsTheScreenSizedBitmapStretched) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\a.bmp", EncodeBmp(test::Pattern(16, 12)));
  TBGItem item;
  item.FileName = "C:\\p\\a.bmp";
  item.Position = bgpFill;
  MonitorsDesktop desk({{0, 0, 64, 48}});
  TMonitorSetting spanning;  // no effect with one monitor
  spanning.Mode = MonitorMode::Span;
  spanning.CalendarMonitor = 3;
  EXPECT_TRUE(ComposeWallpaper({&item}, TBGSetting{}, spanning, kData, fs, desk, {}).empty());
  // Compares the encoded files byte for byte, so the header has to agree as well as the pixels.
  EXPECT_EQ(fs.Get(kWallpaper), EncodeBmp(Composed(fs, item.FileName, bgpFill, 64, 48)));
  // With one monitor the wallpaper is applied untiled, unlike the bitmaps for several monitors.
  EXPECT_EQ(desk.applied, (std::vector<std::pair<std::string, bool>>{{kWallpaper, false}}));
}

// A picture shown at its own size on one monitor is written into the file a band of rows
// at a time as it is composed, the calendar blended on where it lies: the file holds what
// the layout says, byte for byte, whatever the picture's size against the screen's, and
// over several bands (36 rows of a 600-pixel screen a band).
TEST(DesktopWallpaper, OneMonitorAtThePicturesOwnSizeIsWrittenAsItIsComposed) {
  test::MemoryFileSystem fs;
  TBitmap card;
  card.Resize(5, 4, RGBPixel(255, 255, 255));
  card.Pixels[7] = RGBPixel(255, 0, 255);  // see-through
  fs.Put("C:\\T\\calendars\\Plain.bmp", EncodeBmp(card));
  TextsLeftOut painter;
  CalendarEnv env = CalendarOf(fs, painter, {2027, 1, 4});
  const struct Case {
    TBGPos mode;
    int pw, ph;
    bool calendar;
    int dpi;
  } cases[] = {
      {bgpCenter, 17, 13, false, 96},  {bgpCenter, 701, 131, true, 96}, {bgpCenter, 701, 41, true, 144},
      {bgpCenter, 17, 301, false, 96}, {bgpCenter, 600, 100, true, 96}, {bgpTile, 17, 13, true, 96},
      {bgpTile, 701, 41, false, 96},   {bgpTile, 17, 301, true, 144},   {bgpTile, 701, 131, false, 96},
  };
  const int w = 600, h = 100;
  MonitorsDesktop desk({{0, 0, w, h}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.pw) + "x" + std::to_string(c.ph) +
                 (c.calendar ? " with the calendar at " + std::to_string(c.dpi) : ""));
    const TBitmap picture = test::NoisyPattern(c.pw, c.ph);
    fs.Put("C:\\p\\a.bmp", EncodeBmp(picture));
    TBGItem item;
    item.FileName = "C:\\p\\a.bmp";
    item.Position = c.mode;
    TBGSetting settings = MakeDefaultSetting();
    settings.CalOn = c.calendar;
    settings.CalStyle = "Plain";
    settings.CalX = 0.995;  // over the right edge, and across a band's end
    settings.CalY = 0.34;
    settings.CalAlpha = 80;
    env.Dpi = c.dpi;
    ASSERT_TRUE(ComposeWallpaper({&item}, settings, TMonitorSetting{}, kData, fs, desk, env).empty());

    TBitmap expected;
    expected.Resize(w, h, kDesk);
    const int x0 = (w - c.pw) / 2, y0 = (h - c.ph) / 2;  // centred, halves rounded toward zero
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (c.mode == bgpTile) {
          expected.Row(y)[x] = picture.At(x % c.pw, y % c.ph);
        } else if (x >= x0 && x < x0 + c.pw && y >= y0 && y < y0 + c.ph) {
          expected.Row(y)[x] = picture.At(x - x0, y - y0);
        }
      }
    std::string author;
    if (c.calendar) {
      ASSERT_TRUE(DrawCalendar(expected, item.Title(), settings, env, author));
    }
    EXPECT_EQ(fs.Get(kWallpaper), EncodeBmp(expected));
  }

  // A style that cannot be read is told, and the wallpaper is still written without it.
  TBGItem item;
  item.FileName = "C:\\p\\a.bmp";
  item.Position = bgpCenter;
  TBGSetting settings = MakeDefaultSetting();
  settings.CalOn = true;
  settings.CalStyle = "Missing";
  const auto notices = ComposeWallpaper({&item}, settings, TMonitorSetting{}, kData, fs, desk, env);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Title, "Calendar Error");
  EXPECT_EQ(fs.Get(kWallpaper), EncodeBmp(Composed(fs, item.FileName, bgpCenter, w, h)));
}

TEST(DesktopWallpaper, DifferentBackgroundsSpanningAndTheCalendarsMonitor) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\a.bmp", EncodeBmp(test::Pattern(16, 12)));
  fs.Put("C:\\p\\b.bmp", EncodeBmp(test::Pattern(9, 20)));
  TBitmap card;
  card.Resize(2, 2, RGBPixel(255, 255, 255));
  fs.Put("C:\\T\\calendars\\Plain.bmp", EncodeBmp(card));
  TBGItem a, b;
  a.FileName = "C:\\p\\a.bmp";
  b.FileName = "C:\\p\\b.bmp";
  a.Position = b.Position = bgpStretch;
  const std::vector<MonitorRect> monitors = {{0, 0, 64, 48}, {-48, 12, 48, 36}, {64, -8, 36, 64}};
  MonitorsDesktop desk(monitors);
  TMonitorSetting ms;

  ms.Mode = MonitorMode::Different;  // the backgrounds in turn
  ASSERT_TRUE(ComposeWallpaper({&a, &b}, TBGSetting{}, ms, kData, fs, desk, {}).empty());
  TBitmap out = Wallpaper(fs);
  EXPECT_EQ(Mismatches(out, monitors[0], Composed(fs, a.FileName, bgpStretch, 64, 48)), 0);
  EXPECT_EQ(Mismatches(out, monitors[1], Composed(fs, b.FileName, bgpStretch, 48, 36)), 0);
  EXPECT_EQ(Mismatches(out, monitors[2], Composed(fs, a.FileName, bgpStretch, 36, 64)), 0);

  ms.Mode = MonitorMode::Span;  // one picture over the rectangle around them all
  ASSERT_TRUE(ComposeWallpaper({&b, &a}, TBGSetting{}, ms, kData, fs, desk, {}).empty());
  out = Wallpaper(fs);
  const TBitmap whole = Composed(fs, b.FileName, bgpStretch, 148, 64);
  for (const MonitorRect& m : monitors) EXPECT_EQ(Mismatches(out, m, whole, m.X + 48, m.Y + 8), 0);

  // The calendar once, on the chosen monitor (the second in the offered order: the left
  // one), at its own corner; the others as without it.
  TBGSetting withCalendar = MakeDefaultSetting();
  withCalendar.CalOn = true;
  withCalendar.CalStyle = "Plain";
  withCalendar.CalX = withCalendar.CalY = 0;
  withCalendar.CalAlpha = 100;
  TextsLeftOut painter;
  CalendarEnv env = CalendarOf(fs, painter, {2026, 12, 16});
  for (MonitorMode mode : {MonitorMode::Same, MonitorMode::Span}) {
    ms.Mode = mode;
    ms.CalendarMonitor = 1;
    ASSERT_TRUE(ComposeWallpaper({&a}, withCalendar, ms, kData, fs, desk, env).empty());
    const TBitmap with = Wallpaper(fs);
    ms.CalendarMonitor = 0;
    ASSERT_TRUE(ComposeWallpaper({&a}, TBGSetting{}, ms, kData, fs, desk, env).empty());
    const TBitmap without = Wallpaper(fs);
    int changed = 0;
    for (size_t i = 0; i < with.Pixels.size(); ++i) changed += with.Pixels[i] != without.Pixels[i];
    EXPECT_EQ(changed, 4);  // the 2 x 2 card
    EXPECT_NE(Shown(with, -48, 12), Shown(without, -48, 12));
    EXPECT_NE(Shown(with, -47, 13), Shown(without, -47, 13));
  }
}

// Also a JPEG whose damage lies below the part its monitor shows, found while the file is
// written (on two threads) or before (on one).
TEST(DesktopWallpaper, AnUnreadableBackgroundOnAnyMonitorChangesNothing) {
  // Puts decoding back to one thread however the test ends, as a failed ASSERT returns early and
  // the setting would carry over into later tests.
  struct ThreadsGuard {
    ~ThreadsGuard() { SetDecodeThreads(1); }
  } guard;
  // Cutting off the last tenth leaves the start of the file intact, so it still looks like a JPEG
  // and the damage shows up only in reading on.
  const std::string jpeg = test::MakeJpeg(test::Pattern(200, 300));
  const struct {
    const char* name;
    std::string data;
    TBGPos position;
  } cases[] = {{"not a picture", "not a picture", bgpAuto},
               {"cut below the part shown", jpeg.substr(0, jpeg.size() * 9 / 10), bgpCenter},
               {"cut below the first tile", jpeg.substr(0, jpeg.size() * 9 / 10), bgpTile}};
  for (int threads : {1, 2})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " thread(s)");
      SetDecodeThreads(threads);
      test::MemoryFileSystem fs;
      fs.Put("C:\\p\\a.bmp", EncodeBmp(test::Pattern(16, 12)));
      fs.Put("C:\\p\\bad.jpg", c.data);
      // Not a bitmap at all, just a text that would be lost if the old wallpaper were touched.
      fs.Put(kWallpaper, "before");
      TBGItem a, bad;
      a.FileName = "C:\\p\\a.bmp";
      bad.FileName = "C:\\p\\bad.jpg";
      bad.Position = c.position;
      MonitorsDesktop desk({{0, 0, 64, 48}, {64, 0, 40, 60}});
      TMonitorSetting ms;
      // Gives the good picture to the first monitor and the bad one to the second, so one readable
      // background is not enough to go on.
      ms.Mode = MonitorMode::Different;
      const auto notices = ComposeWallpaper({&a, &bad}, TBGSetting{}, ms, kData, fs, desk, {});
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].Title, "Background Error");
      // The quotes are part of the search, so the notice must give the bare file name without its
      // folder.
      EXPECT_NE(notices[0].Text.find("\"bad.jpg\""), std::string::npos);
      EXPECT_EQ(fs.Get(kWallpaper), "before");
      // No temporary file may stay behind when writing stops halfway.
      EXPECT_FALSE(fs.Has(kWallpaper + ".tmp"));
      EXPECT_TRUE(desk.applied.empty());
    }
}

// Section and key names are matched in either case, and lines may end with or without a carriage
// return. Each value falls back separately: a mode of 3 or "x" becomes Same, and a calendar of -1
// or 99999 becomes 0.
TEST(MonitorSetting, ReadsItsFileAndTakesDefaultsForWhatIsDamaged) {
  struct Case {
    const char* text;
    MonitorMode mode;
    int32_t calendar;
  } cases[] = {
      {"", MonitorMode::Same, 0},
      {"[Monitors]\r\nMode=1\r\nCalendar=2\r\n", MonitorMode::Different, 2},
      {"[monitors]\nmode=2\n", MonitorMode::Span, 0},
      {"[Monitors]\nMode=3\nCalendar=-1\n", MonitorMode::Same, 0},
      {"[Monitors]\nMode=x\nCalendar=99999\n", MonitorMode::Same, 0},
      {"\x01\x02garbage", MonitorMode::Same, 0},
  };
  for (const Case& c : cases) {
    const TMonitorSetting s = ParseMonitorSetting(c.text);
    EXPECT_EQ(s.Mode, c.mode) << c.text;
    EXPECT_EQ(s.CalendarMonitor, c.calendar) << c.text;
    // Writing the settings out and parsing them again must give equal settings, also where
    // defaults replaced damaged values.
    EXPECT_EQ(ParseMonitorSetting(MonitorSettingText(s)), s);
  }
}

}  // namespace
}  // namespace tap
