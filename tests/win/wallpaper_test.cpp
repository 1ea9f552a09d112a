// Composing a wallpaper with the real screen, registry and desktop.
#include <gtest/gtest.h>

#include "Support.h"
#include "../native/Pictures.h"
#include "app/Form_Main.h"
#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"
#include "win/GdiTextPainter.h"
#include "win/Registry.h"
#include "win/Win32FileSystem.h"

namespace tap::test {
namespace {

std::string DesktopWallpaper() {
  char buf[MAX_PATH + 1] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, buf, 0);
  return buf;
}

int32_t Le32(const std::string& s, size_t off) {
  return static_cast<int32_t>(static_cast<uint8_t>(s[off]) | static_cast<uint8_t>(s[off + 1]) << 8 |
                              static_cast<uint8_t>(s[off + 2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[off + 3])) << 24);
}

TEST(Wallpaper, ComposedInstalledClearedAndABadPictureChangesNothing) {
  TempDir dir;
  InstallInto(dir.Path());
  TFrmMain form(TestFormOptions(dir));
  ASSERT_TRUE(form.FormCreate());

  TBitmap picture;
  picture.Resize(40, 30);
  picture.Fill(RGBPixel(200, 30, 30));
  WriteAll(dir.Path() + "red.bmp", EncodeBmp(picture));
  TBGItem item;
  item.FileName = dir.Path() + "red.bmp";
  item.Position = bgpStretch;
  form.ComposeWallpaper(item);

  const std::string wallpaper = dir.Path() + "tester\\bgfile.bmp";
  const std::string bytes = ReadAll(wallpaper);
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(Le32(bytes, 18), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Le32(bytes, 22), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(static_cast<uint8_t>(bytes[56]), 200);  // the first pixel's red, stretched over all
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "WallpaperStyle").value_or(""), "2");
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "TileWallpaper").value_or(""), "0");
  EXPECT_TRUE(lstrcmpiA(DesktopWallpaper().c_str(), wallpaper.c_str()) == 0) << DesktopWallpaper();

  WriteAll(dir.Path() + "fake.jpg", EncodeBmp(picture));  // not a JPEG
  item.FileName = dir.Path() + "fake.jpg";
  form.ComposeWallpaper(item);
  EXPECT_EQ(form.TrayIconMain.LastBalloon().Title, "Background Error");
  EXPECT_EQ(ReadAll(wallpaper), bytes);
  EXPECT_TRUE(lstrcmpiA(DesktopWallpaper().c_str(), wallpaper.c_str()) == 0);

  form.ApplyWallpaper(true);
  EXPECT_EQ(DesktopWallpaper(), "");
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "WallpaperStyle").value_or(""), "2");
}

}  // namespace
}  // namespace tap::test

namespace tap::test {
namespace {

TEST(Wallpaper, CalendarIsBlendedInAndABrokenStyleStillLeavesAWallpaper) {
  TempDir dir;
  InstallInto(dir.Path());
  const std::string installed = g_exePath.substr(0, g_exePath.find_last_of('\\') + 1) + "calendars\\";
  CreateDirectoryA((dir.Path() + "calendars").c_str(), nullptr);
  for (const char* f : {"Slate.bmp", "Slate.ini"})
    ASSERT_TRUE(CopyFileA((installed + f).c_str(), (dir.Path() + "calendars\\" + f).c_str(), FALSE)) << f;
  WriteAll(dir.Path() + "calendars\\Broken.ini", "[General]\r\n");  // and no picture

  TFrmMain form(TestFormOptions(dir));
  ASSERT_TRUE(form.FormCreate());
  TBitmap black;
  black.Resize(40, 30, RGBPixel(0, 0, 0));
  WriteAll(dir.Path() + "black.bmp", EncodeBmp(black));
  TBGItem item;
  item.FileName = dir.Path() + "black.bmp";
  item.Position = bgpStretch;

  form.Setting.CalOn = true;
  form.Setting.CalStyle = "Slate";
  form.Setting.CalX = 0.1;
  form.Setting.CalY = 0.2;
  form.Setting.CalAlpha = 100;
  form.ComposeWallpaper(item);
  TBitmap wall;
  ASSERT_TRUE(DecodePicture(bgtBitmap, ReadAll(dir.Path() + "tester\\bgfile.bmp"), {}, wall));
  const int x0 = static_cast<int>(RoundHalfEven(wall.Width * 0.1L)),
            y0 = static_cast<int>(RoundHalfEven(wall.Height * 0.2L));
  EXPECT_EQ(wall.At(x0 - 1, y0 + 48), RGBPixel(0, 0, 0));   // left of the calendar
  EXPECT_EQ(wall.At(x0, y0), RGBPixel(0, 0, 0));            // its rounded corner is see-through
  EXPECT_NE(wall.At(x0 + 60, y0 + 80), RGBPixel(0, 0, 0));  // its face
  EXPECT_EQ(wall.At(x0 + 300, y0 + 48), RGBPixel(0, 0, 0));

  form.Setting.CalStyle = "Broken";
  DeleteFileA((dir.Path() + "tester\\bgfile.bmp").c_str());
  form.ComposeWallpaper(item);
  EXPECT_EQ(form.TrayIconMain.LastBalloon().Title, "Calendar Error");
  EXPECT_EQ(form.TrayIconMain.LastBalloon().Text, "The calendar \"Broken\" is not valid.\rPlease choose another one.");
  EXPECT_TRUE(Exists(dir.Path() + "tester\\bgfile.bmp"));
}

// A title longer than the card ends in an ellipsis inside it, never cut mid-letter at
// its edge; a short one is drawn as it is.
TEST(Wallpaper, CalendarTextThatDoesNotFitEndsInAnEllipsis) {
  win::GdiTextPainter painter;
  TCalItem item;
  item.X = 10;
  item.Y = 60;
  item.Size = 10;
  struct Case {
    std::string text;
    bool shortened;
  } cases[] = {{"IMG_20190712_063512_HDR_IMG_20190712_063512_HDR_IMG_20190712", true}, {"Sea", false}};
  for (const Case& c : cases) {
    TBitmap card;
    card.Resize(270, 96, RGBPixel(0, 0, 0));
    const std::string drawn = painter.WriteText(card, item, c.text);
    if (c.shortened) {
      EXPECT_LT(drawn.size(), c.text.size()) << drawn;
      EXPECT_EQ(drawn.substr(drawn.size() - 3), "...") << drawn;
      EXPECT_EQ(c.text.compare(0, drawn.size() - 3, drawn, 0, drawn.size() - 3), 0) << drawn;
    } else {
      EXPECT_EQ(drawn, c.text);
    }
    bool any = false;
    for (uint32_t px : card.Pixels) any = any || (px & 0xFFFFFF) != 0;
    EXPECT_TRUE(any) << c.text;
  }
}

}  // namespace
}  // namespace tap::test

namespace tap::test {
namespace {

// An install tree with a library of three pictures of different colours, the calendar
// on, and a form started on it.
struct ChangerSetup {
  explicit ChangerSetup(bool prepareAhead) {
    InstallInto(dir.Path());
    CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
    CreateDirectoryA((dir.Path() + "calendars").c_str(), nullptr);
    const std::string installed = g_exePath.substr(0, g_exePath.find_last_of('\\') + 1) + "calendars\\";
    for (const char* f : {"Slate.bmp", "Slate.ini"})
      CopyFileA((installed + f).c_str(), (dir.Path() + "calendars\\" + f).c_str(), FALSE);
    std::string text;
    const uint32_t colours[] = {RGBPixel(200, 30, 30), RGBPixel(30, 200, 30), RGBPixel(30, 30, 200)};
    for (int i = 0; i < 3; ++i) {
      TBitmap p;
      p.Resize(64 + 16 * i, 48, colours[i]);
      const std::string file = dir.Path() + "p" + std::to_string(i) + ".bmp";
      WriteAll(file, EncodeBmp(p));
      text += "<fn>" + file + "</fn><ctg>0</ctg><w>" + std::to_string(p.Width) + "</w><h>48</h><sz>" +
              std::to_string(ReadAll(file).size()) + "</sz><pos>" + std::to_string(i == 1 ? bgpCenter : bgpFill) +
              "</pos>\r\n";
    }
    text += "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n";
    WriteAll(dir.Path() + "tester\\bglib.cfg", text);
    MainFormOptions o = TestFormOptions(dir);
    o.PrepareAhead = prepareAhead;
    form = std::make_unique<TFrmMain>(std::move(o));
    EXPECT_TRUE(form->FormCreate());
    form->CurBG = TBGItem{};  // whatever the start showed, both go on from the same place
    form->Setting.Sequence = 0;
    form->Setting.CalOn = true;
    form->Setting.CalStyle = "Slate";
    form->Setting.CalAlpha = 80;
  }
  std::string Wallpaper() { return ReadAll(dir.Path() + "tester\\bgfile.bmp"); }
  // Waits until the next change's wallpaper is composed ahead.
  bool WaitPrepared() {
    for (int i = 0; i < 200 && !form->Prepared(); ++i) PumpMessages(50);
    return form->Prepared();
  }
  TempDir dir;
  std::unique_ptr<TFrmMain> form;
};

// Changes with the next wallpaper composed ahead show exactly what they show without it;
// one whose background's position changed after the preparation composes it again.
TEST(Wallpaper, ChangesComposedAheadShowWhatTheyWouldHaveShown) {
  ChangerSetup ahead(true), plain(false);
  FailOnMessageBoxes();
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(ahead.WaitPrepared());
    if (change == 2) {
      // The position of the background the change shows, changed after its preparation.
      RecordsLock lock;
      for (ChangerSetup* s : {&ahead, &plain}) s->form->CurrentList()[2]->Position = bgpTile;
    }
    const std::string next = ahead.dir.Path() + "tester\\bgnext.bmp";
    win::Win32FileSystem files;
    const auto prepared = files.Stamp(next);
    ASSERT_TRUE(prepared);
    Sleep(20);  // a file written now has another time
    ahead.form->PopTray_ChangeBGClick();
    plain.form->PopTray_ChangeBGClick();
    EXPECT_FALSE(Exists(next));
    // The prepared file itself was installed; after the position changed, it was not.
    EXPECT_EQ(files.Stamp(ahead.dir.Path() + "tester\\bgfile.bmp") == prepared, change < 2);
    EXPECT_EQ(ahead.form->CurBG.FileName.substr(ahead.dir.Path().size()),
              plain.form->CurBG.FileName.substr(plain.dir.Path().size()));
    EXPECT_TRUE(ahead.Wallpaper() == plain.Wallpaper());
  }
  ahead.form->StopPreparing();
  ahead.form.reset();  // nothing composed ahead is left behind
  EXPECT_FALSE(Exists(ahead.dir.Path() + "tester\\bgnext.bmp"));
}

// A camera's JPEG, with a restart marker after every row of blocks, is decoded in bands on
// the system's threads, and a PNG's rows ahead on a thread of their own; centred or tiled,
// the part shown is decoded ahead and the rows below read while the file is written. The
// wallpaper file is the one a single thread makes, byte for byte, and none is left when
// those rows are damaged.
TEST(Wallpaper, APictureDecodedOnSeveralThreadsIsTheSame) {
  const TBitmap picture = NoisyPattern(480, 2000);
  JpegOptions restarts;
  restarts.restartMcus = 30;  // one row of blocks
  const std::string jpeg = MakeJpeg(picture, restarts);
  std::vector<uint32_t> rgba;  // with alpha too
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) rgba.push_back(picture.At(x, y) << 8 | static_cast<uint32_t>(y % 256));
  PngOptions withAlpha;
  withAlpha.colorType = 6;
  const std::string png = MakePng(picture.Width, picture.Height, rgba, withAlpha);

  TempDir dir;
  WriteAll(dir.Path() + "camera.jpg", jpeg);
  WriteAll(dir.Path() + "scan.png", png);
  win::Win32FileSystem fs;
  FixedDesktop desk({{0, 0, 300, 700}}, 0xFF204060u);
  for (const char* name : {"camera.jpg", "scan.png"})
    for (TBGPos position : {bgpStretch, bgpCenter, bgpTile}) {
      SCOPED_TRACE(std::string(name) + " " + kBGPosNames[position]);
      TBGItem item;
      item.FileName = dir.Path() + name;
      item.Position = position;
      std::string files[2];
      for (int threads : {1, 4}) {
        SetDecodeThreads(threads);
        const std::string path = dir.Path() + "bgfile" + std::to_string(threads) + ".bmp";
        EXPECT_TRUE(ComposeWallpaperFile({&item}, TBGSetting{}, TMonitorSetting{}, path, fs, desk, {}).Written);
        files[threads / 4] = ReadAll(path);
      }
      SetDecodeThreads(1);
      EXPECT_EQ(files[0].size(), 54u + 900 * 700);
      EXPECT_TRUE(files[0] == files[1]);
    }
  // Damage far below the part shown, found while the file is written: nothing is left.
  WriteAll(dir.Path() + "cut.jpg", jpeg.substr(0, jpeg.size() * 9 / 10));
  TBGItem cut;
  cut.FileName = dir.Path() + "cut.jpg";
  cut.Position = bgpCenter;
  SetDecodeThreads(4);
  const std::string path = dir.Path() + "cut.bmp";
  EXPECT_FALSE(ComposeWallpaperFile({&cut}, TBGSetting{}, TMonitorSetting{}, path, fs, desk, {}).Written);
  SetDecodeThreads(1);
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(path + ".tmp"));
  LoadOptions several;
  several.Threads = 4;
  EXPECT_GE(detail::JpegBandCount(jpeg, several), 2);
}

}  // namespace
}  // namespace tap::test
