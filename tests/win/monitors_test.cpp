// A desktop of two monitors of different sizes, the second left of the primary: run by
// scripts/two-monitors.sh, and skipped on a desktop of one monitor.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Support.h"
#include "app/Form_Main.h"
#include "../native/Pictures.h"
#include "render/PictureLoader.h"
#include "resources/resource.h"
#include "settings/Form_Setting.h"
#include "win/Registry.h"
#include "win/Win32Desktop.h"

namespace tap::test {
namespace {

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wanted = std::getenv("TAPESTREL_TEST_MONITORS");
    if (GetSystemMetrics(SM_CMONITORS) < 2) {
      // Where the desktop was made for it, one monitor is a fault of the set-up, not a skip.
      ASSERT_FALSE(wanted && std::atoi(wanted) >= 2) << "the desktop was to have two monitors";
      GTEST_SKIP() << "one monitor";
    }
    InstallInto(dir.Path());
    FailOnMessageBoxes();
  }
  std::string Picture(const char* name, uint32_t colour) {
    TBitmap picture;
    picture.Resize(40, 30, colour);
    WriteAll(dir.Path() + name, EncodeBmp(picture));
    return dir.Path() + name;
  }
  TempDir dir;
};

TEST_F(TwoMonitors, TheSystemsMonitorsAreReadPrimaryFirst) {
  const std::vector<MonitorRect> monitors = win::Win32Desktop().Monitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0], (MonitorRect{0, 0, 1024, 768}));
  EXPECT_EQ(monitors[1], (MonitorRect{-800, 0, 800, 600}));
}

// Each monitor shows its own background from the one bitmap tiled from the primary's
// corner; the second, left of the primary, is wrapped round to the bitmap's right; the
// gap below it is the desktop colour. One background spanning both, from Settings.
TEST_F(TwoMonitors, EachMonitorShowsItsOwnPartAndSettingsOfferThem) {
  TFrmMain form(TestFormOptions(dir));
  ASSERT_TRUE(form.FormCreate());
  TBGItem red, blue;
  red.FileName = Picture("red.bmp", RGBPixel(200, 30, 30));
  blue.FileName = Picture("blue.bmp", RGBPixel(30, 30, 200));
  red.Position = blue.Position = bgpStretch;
  form.Side.Monitors.Mode = MonitorMode::Different;
  form.OtherBGs = {blue};
  form.ComposeWallpaper(red);

  TBitmap wall;
  ASSERT_TRUE(DecodePicture(bgtBitmap, ReadAll(dir.Path() + "tester\\bgfile.bmp"), {}, wall));
  EXPECT_EQ(wall.Width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(wall.Height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_EQ(wall.At(0, 0), RGBPixel(200, 30, 30));
  EXPECT_EQ(wall.At(1023, 767), RGBPixel(200, 30, 30));
  EXPECT_EQ(wall.At(1024, 0), RGBPixel(30, 30, 200));  // the left monitor's top left corner
  EXPECT_EQ(wall.At(1823, 599), RGBPixel(30, 30, 200));
  const COLORREF desk = GetSysColor(COLOR_DESKTOP);
  EXPECT_EQ(wall.At(1400, 700), RGBPixel(GetRValue(desk), GetGValue(desk), GetBValue(desk)));
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "WallpaperStyle").value_or(""), "0");
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "TileWallpaper").value_or(""), "1");

  form.PopTray_Setting->OnClick();
  ASSERT_TRUE(form.Settings && form.Settings->Handle());
  TFrmSetting& d = *form.Settings;
  d.ShowPage(TFrmSetting::pgMonitors);
  HWND box = d.Control(IDC_SET_MON_CAL);
  ASSERT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 2);
  char item[64] = {};
  SendMessageA(box, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "Monitor 2: 800 x 600");
  EXPECT_TRUE(SendMessageA(d.Control(IDC_SET_MON_MODE1), BM_GETCHECK, 0, 0) == BST_CHECKED);
  SendMessageA(d.Control(IDC_SET_MON_MODE2), BM_CLICK, 0, 0);
  form.CurBG = red;
  SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);  // Save: composed again, one picture over both
  ASSERT_TRUE(DecodePicture(bgtBitmap, ReadAll(dir.Path() + "tester\\bgfile.bmp"), {}, wall));
  EXPECT_EQ(wall.At(1024, 0), RGBPixel(200, 30, 30));
  EXPECT_EQ(wall.At(1400, 700), RGBPixel(GetRValue(desk), GetGValue(desk), GetBValue(desk)));
}

}  // namespace
}  // namespace tap::test

namespace tap::test {
namespace {

// Has the X server's own xrandr run with these arguments, through the request file that
// scripts/two-monitors.sh watches; false when no one took the request.
bool Xrandr(const std::string& args) {
  const char* request = std::getenv("TAPESTREL_XRANDR_REQUEST");
  if (!request) return false;
  WriteAll(request, args);
  for (int i = 0; i < 100 && Exists(request); ++i) Sleep(100);
  return !Exists(request);
}

// A monitor switched off and on again while the program runs: the wallpaper follows; a
// change that leaves the monitors as they were composes nothing.
TEST_F(TwoMonitors, AMonitorRemovedOrAddedComposesAgain) {
  TFrmMain form(TestFormOptions(dir));
  ASSERT_TRUE(form.FormCreate());
  form.CurBG.FileName = Picture("red.bmp", RGBPixel(200, 30, 30));
  form.CurBG.Position = bgpStretch;
  form.ComposeWallpaper(form.CurBG);
  const std::string wallpaper = dir.Path() + "tester\\bgfile.bmp";
  auto wallWidth = [&] {
    TBitmap wall;
    return DecodePicture(bgtBitmap, ReadAll(wallpaper), {}, wall) ? wall.Width : 0;
  };
  ASSERT_EQ(wallWidth(), 1824);

  ASSERT_TRUE(Xrandr("--output DUMMY1 --off"));
  // Windows tells every top-level window; Wine 8 does not for a change made outside it.
  auto displayChanged = [&] { SendMessageA(form.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768)); };
  for (int i = 0; i < 50 && GetSystemMetrics(SM_CMONITORS) != 1; ++i) PumpMessages(100);
  displayChanged();
  EXPECT_EQ(wallWidth(), 1024);
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, "control panel\\desktop", "TileWallpaper").value_or(""), "0");

  DeleteFileA(wallpaper.c_str());
  displayChanged();
  EXPECT_FALSE(Exists(wallpaper));

  ASSERT_TRUE(Xrandr("--output DUMMY1 --mode 800x600 --left-of DUMMY0"));
  for (int i = 0; i < 50 && GetSystemMetrics(SM_CMONITORS) != 2; ++i) PumpMessages(100);
  displayChanged();
  EXPECT_EQ(wallWidth(), 1824);
}

}  // namespace
}  // namespace tap::test
