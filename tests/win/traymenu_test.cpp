// The tray program's menu, triggers and hotkeys on a real window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "Support.h"
#include "Version.h"
#include "app/Form_Main.h"
#include "model/BGInfo.h"
#include "model/Defaults.h"
#include "../native/Pictures.h"
#include "win/Dialog.h"
#include "win/FileDialogs.h"
#include "resources/resource.h"
#include "render/PictureLoader.h"

namespace tap::test {
namespace {

std::vector<std::string> Captions(const win::PopupMenu& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i)
    if (menu.Item(i).Visible) out.push_back(menu.Item(i).Caption);
  return out;
}

std::vector<std::string> Checked(const win::PopupMenu& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i)
    if (menu.Item(i).Checked) out.push_back(menu.Item(i).Caption);
  return out;
}

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallInto(dir.Path());
    CreateDirectoryA((dir.Path() + "calendars").c_str(), nullptr);
    WriteAll(dir.Path() + "calendars\\Slate.ini", "");
    WriteAll(dir.Path() + "calendars\\glass.ini", "");
    TBitmap picture;
    picture.Resize(8, 6);
    picture.Fill(RGBPixel(0, 90, 200));
    WriteAll(dir.Path() + "blue.bmp", EncodeBmp(picture));
  }
  std::unique_ptr<TFrmMain> Start(std::function<void(TFrmMain&)> beforeCreate = nullptr) {
    auto form = std::make_unique<TFrmMain>(TestFormOptions(dir));
    if (beforeCreate) beforeCreate(*form);
    EXPECT_TRUE(form->FormCreate());
    return form;
  }
  void WriteLibrary(const std::string& current = "") {
    CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
    WriteAll(dir.Path() + "tester\\bglib.cfg",
             "<fn>" + dir.Path() + "blue.bmp</fn><ctg>0</ctg><w>8</w><h>6</h><sz>1</sz><pos>6</pos>\r\n<fn>" + current +
                 "</fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
  }
  // Three pictures of their own colours, red shown; settings that change nothing by themselves.
  void WriteThreePictures() {
    std::string library;
    for (const auto& [name, colour] : {std::pair{"red", RGBPixel(200, 0, 0)}, std::pair{"green", RGBPixel(0, 160, 0)},
                                       std::pair{"grey", RGBPixel(90, 90, 90)}}) {
      TBitmap picture;
      picture.Resize(8, 6);
      picture.Fill(colour);
      WriteAll(dir.Path() + name + ".bmp", EncodeBmp(picture));
      library +=
          std::string("<fn>") + dir.Path() + name + ".bmp</fn><ctg>0</ctg><w>8</w><h>6</h><sz>1</sz><pos>6</pos>\r\n";
    }
    CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
    WriteAll(dir.Path() + "tester\\setting.cfg", QuietSetting());  // no change at the start
    WriteAll(dir.Path() + "tester\\bglib.cfg",
             library + "<fn>" + dir.Path() + "red.bmp</fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
  }
  TempDir dir;
};

TEST_F(TrayTest, MenuIsBuiltAndCheckedForTheState) {
  WriteLibrary(dir.Path() + "blue.bmp");
  auto form = Start();
  form->Categories.Names[1] = "Cats & Dogs";
  form->Categories.Count = 2;
  form->Categories.Current = 1;
  form->BuildCategoryMenu();
  form->Setting.CalOn = true;
  form->Setting.CalStyle = "SLATE";
  form->CurBG.Position = bgpTile;
  form->PopTrayPopup();

  EXPECT_EQ(Captions(form->PopTray), (std::vector<std::string>{"Change Background",
                                                               "Previous Background",
                                                               "Show in Folder",
                                                               "Remove from Library...",
                                                               "Clear Background",
                                                               "Load Favorite Background",
                                                               "Pause Background Change",
                                                               "-",
                                                               "Open Background Library",
                                                               "Watched Folders...",
                                                               "Change Settings",
                                                               "-",
                                                               "Switch Category",
                                                               "Switch Background Position",
                                                               "Switch Calendar Style",
                                                               "Switch Screen Resolution",
                                                               "-",
                                                               "Help",
                                                               "About",
                                                               "Shut Down"}));
  EXPECT_TRUE(form->PopTray_ChangeBG->Default);
  EXPECT_EQ(Captions(*form->PopTray_Categ->Submenu),
            (std::vector<std::string>{"Generic", "Cats & Dogs", "-", "All Backgrounds"}));
  EXPECT_EQ(Checked(*form->PopTray_Categ->Submenu), std::vector<std::string>{"Cats & Dogs"});
  EXPECT_EQ(Captions(*form->PopTray_Calendar->Submenu), (std::vector<std::string>{"Turn Off", "-", "glass", "Slate"}));
  EXPECT_EQ(Checked(*form->PopTray_Calendar->Submenu), std::vector<std::string>{"Slate"});
  EXPECT_EQ(Checked(*form->PopTray_BGPos->Submenu), std::vector<std::string>{"Tile"});

  form->PopTray_ClearBG->OnClick();
  form->Setting.CalStyle = "Gone";  // no style matches: the old mark stays
  form->PopTrayPopup();
  EXPECT_TRUE(Checked(*form->PopTray_BGPos->Submenu).empty());
  EXPECT_EQ(Checked(*form->PopTray_Calendar->Submenu), std::vector<std::string>{"Slate"});
}

TEST_F(TrayTest, DoubleClickChangesTheBackgroundUnlessTheLibraryHoldsIt) {
  WriteLibrary();
  auto form = Start();
  form->Setting.ChangerMode = cmInterval;
  form->Setting.Interval = 1;
  form->Setting.FavFile = dir.Path() + "blue.bmp";
  form->ApplyTimersAndHotkeys();
  form->CurBG.FileName.clear();  // the start may have shown it already

  // As while the library window is open: the change and the category switch are off.
  form->PopTray_ChangeBG->Enabled = false;
  form->PopTray_Categ->Enabled = false;
  form->TrayIconMain.DoubleClick();
  PostMessageA(form->Handle(), WM_HOTKEY, static_cast<WPARAM>(form->HotKeyIds[0]), 0);
  PumpMessages(1600);  // the 1-second timer ticks too
  EXPECT_EQ(form->CurBG.FileName, "");

  // The favorite and clear commands still work, here through their hotkeys.
  PostMessageA(form->Handle(), WM_HOTKEY, static_cast<WPARAM>(form->HotKeyIds[1]), 0);
  PumpMessages(50);
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "blue.bmp");
  PostMessageA(form->Handle(), WM_HOTKEY, static_cast<WPARAM>(form->HotKeyIds[2]), 0);
  PumpMessages(50);
  EXPECT_EQ(form->CurBG.FileName, "");

  SendMessageA(form->Handle(), 0x0400 + 619, 0, 0);  // the library window has closed
  EXPECT_TRUE(form->PopTray_ChangeBG->Enabled);
  form->Setting.ChangerMode = cmDisabled;
  form->ApplyTimersAndHotkeys();
  form->TrayIconMain.DoubleClick();
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "blue.bmp");
  EXPECT_TRUE(Exists(dir.Path() + "tester\\bgfile.bmp"));
}

// Fill from the tray: the picture covers the screen, cut evenly on both sides, and the
// choice reaches the library file as position 7.
TEST_F(TrayTest, FillFromTheTrayCoversTheScreen) {
  TBitmap bands;  // red, green and blue columns
  bands.Resize(3, 1);
  bands.Row(0)[0] = RGBPixel(255, 0, 0), bands.Row(0)[1] = RGBPixel(0, 255, 0), bands.Row(0)[2] = RGBPixel(0, 0, 255);
  WriteAll(dir.Path() + "bands.bmp", EncodeBmp(bands));
  CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
  const std::string line = "<fn>" + dir.Path() + "bands.bmp</fn><ctg>0</ctg><w>3</w><h>1</h><sz>1</sz><pos>0</pos>\r\n";
  WriteAll(dir.Path() + "tester\\bglib.cfg", line + line);  // in the library and the current background
  auto form = Start();
  win::PopupMenu& positions = *form->PopTray_BGPos->Submenu;
  ASSERT_EQ(positions.Count(), 8);
  EXPECT_EQ(positions.Item(7).Caption, "Fill");
  positions.Item(7).OnClick();
  TBitmap shown;
  ASSERT_TRUE(DecodePicture(bgtBitmap, ReadAll(dir.Path() + "tester\\bgfile.bmp"), {}, shown));
  const int w = shown.Width, h = shown.Height;
  ASSERT_GT(w, h);                   // a screen less than three times as wide as high: the sides are cut
  for (int y : {0, h / 2, h - 1}) {  // no letterbox: every row is the picture's
    EXPECT_EQ(shown.At(0, y), RGBPixel(255, 0, 0)) << y;
    EXPECT_EQ(shown.At(w / 2, y), RGBPixel(0, 255, 0)) << y;
    EXPECT_EQ(shown.At(w - 1, y), RGBPixel(0, 0, 255)) << y;
  }
  // The cut is even: as many red columns on the left as blue ones on the right.
  int red = 0, blue = 0;
  for (int x = 0; x < w; ++x)
    red += shown.At(x, 0) == RGBPixel(255, 0, 0), blue += shown.At(x, 0) == RGBPixel(0, 0, 255);
  EXPECT_LE(std::abs(red - blue), 1);
  form.reset();
  EXPECT_NE(ReadAll(dir.Path() + "tester\\bglib.cfg").find("<pos>7</pos>"), std::string::npos);
}

// An empty library at the start offers the pictures: a click on the balloon opens the
// library window and its search with the Pictures folder in "Search in:", once. A tray that
// hides the balloon unclicked leaves the same offer at the top of the menu, while the
// library is empty.
TEST_F(TrayTest, AnEmptyLibraryLeadsToThePictures) {
  auto form = Start();
  ASSERT_EQ(form->LibraryList().Count(), 0);
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Your Background Library Is Empty");
  int searches = 0;
  std::string folder;
  auto search = [&](win::Dialog& d) {
    ++searches;
    folder = win::WindowText(GetDlgItem(d.Handle(), IDC_SRCH_DIR));
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
  };
  win::Dialog::OnNextModal(search);
  form->TrayIconMain.BalloonClick();
  PumpMessages(100);
  EXPECT_EQ(searches, 1);
  const std::string pictures = win::PicturesFolder();
  EXPECT_EQ(folder, pictures.empty() ? "C:\\" : pictures);
  ASSERT_TRUE(form->Library && form->Library->Handle());
  form->TrayIconMain.BalloonClick();  // once a session
  PumpMessages(100);
  EXPECT_EQ(searches, 1);

  form->PopTrayPopup();
  const std::vector<std::string> items = Captions(form->PopTray);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 3),
            (std::vector<std::string>{"Search Your Pictures for Backgrounds...", "-", "Change Background"}));
  win::Dialog::OnNextModal(search);
  form->PopTray.Find("Search Your Pictures for Backgrounds...")->OnClick();
  PumpMessages(100);
  win::Dialog::OnNextModal(nullptr);
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(form->PopTray.DefaultItem(), form->PopTray_ChangeBG);

  auto* item = new TBGItem;
  item->FileName = "C:\\a.jpg";
  form->LibraryList().Add(item);
  form->PopTrayPopup();
  EXPECT_EQ(Captions(form->PopTray).front(), "Change Background");
}

// "Change Background" with an empty current list says so once, not at every tick.
TEST_F(TrayTest, AnEmptyListIsToldOnce) {
  WriteLibrary();
  auto form = Start();
  form->Categories.Names[1] = "Empty";
  form->Categories.Count = 2;
  form->BuildCategoryMenu();
  form->SwitchCategoryClick(1);
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "No Background File");
  for (int tick = 0; tick < 3; ++tick) {
    form->TrayIconMain.ShowBalloon("", "", win::BalloonIcon::None);  // forget it
    form->PopTray_ChangeBG->OnClick();
    EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "") << tick;  // already said
  }
  form->SwitchCategoryClick(0);  // a list with a picture, then empty again
  form->PopTray_ChangeBG->OnClick();
  form->Categories.Current = 1;
  FilterByCategory(form->LibraryList(), form->CurrentList(), 1);
  form->PopTray_ChangeBG->OnClick();
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "No Background File");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Text,
            "There is no background file in \"Empty\".\rPlease add some backgrounds or switch to another category.");
}

// "Previous Background" reinstalls what was shown before, byte for byte, and "Change
// Background" then goes forward again through what was shown before it picks anew.
TEST_F(TrayTest, PreviousGoesBackAndChangeForwardAgain) {
  WriteThreePictures();
  auto form = Start();
  form->Setting.Sequence = 0;  // in the library's order: green, grey, red...
  const std::string wallpaper = dir.Path() + "tester\\bgfile.bmp";
  form->PopTrayPopup();
  EXPECT_FALSE(form->PopTray_PreviousBG->Enabled);  // only the start's background so far

  form->PopTray_ChangeBG->OnClick();
  const std::string green = ReadAll(wallpaper);
  form->PopTray_ChangeBG->OnClick();
  const std::string grey = ReadAll(wallpaper);
  ASSERT_NE(green, grey);
  form->PopTrayPopup();
  ASSERT_TRUE(form->PopTray_PreviousBG->Enabled);
  form->PopTray_PreviousBG->OnClick();
  EXPECT_EQ(ReadAll(wallpaper), green);
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "green.bmp");
  form->PopTray_PreviousBG->OnClick();
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "red.bmp");
  form->PopTrayPopup();
  EXPECT_FALSE(form->PopTray_PreviousBG->Enabled);
  form->PopTray_ChangeBG->OnClick();
  EXPECT_EQ(ReadAll(wallpaper), green);  // forward again, not the library's next after red...
  form->PopTray_ChangeBG->OnClick();
  EXPECT_EQ(ReadAll(wallpaper), grey);
  form->PopTray_ChangeBG->OnClick();
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "red.bmp");  // ...and then anew, after grey
}

// "Show in Folder" asks the shell for the file shown; with a background on each monitor, a
// submenu names each; with none shown, there is nothing to show.
TEST_F(TrayTest, ShowInFolderAsksTheShellForTheFileShown) {
  WriteLibrary(dir.Path() + "blue.bmp");
  auto form = Start();
  std::vector<std::string> asked;
  form->ShowFileInFolder = [&asked](const std::string& file) {
    asked.push_back(file);
    return file.find("gone") == std::string::npos;
  };
  form->CurBG.FileName = dir.Path() + "blue.bmp";
  form->OtherBGs.clear();
  form->PopTrayPopup();
  ASSERT_TRUE(form->PopTray_ShowInFolder->Visible && form->PopTray_ShowInFolder->Enabled);
  EXPECT_FALSE(form->PopTray_ShowInFolderEach->Visible);
  form->PopTray_ShowInFolder->OnClick();
  EXPECT_EQ(asked, std::vector<std::string>{dir.Path() + "blue.bmp"});

  form->OtherBGs.resize(1);
  form->OtherBGs[0].FileName = "D:\\Sea\\gone.jpg";
  form->PopTrayPopup();
  EXPECT_FALSE(form->PopTray_ShowInFolder->Visible);
  ASSERT_TRUE(form->PopTray_ShowInFolderEach->Visible);
  EXPECT_EQ(Captions(*form->PopTray_ShowInFolderEach->Submenu),
            (std::vector<std::string>{"Monitor 1: blue.bmp", "Monitor 2: gone.jpg"}));
  form->PopTray_ShowInFolderEach->Submenu->Item(1).OnClick();
  EXPECT_EQ(asked.back(), "D:\\Sea\\gone.jpg");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Background File Not Found");

  form->OtherBGs.clear();
  form->PopTray_ClearBG->OnClick();
  form->PopTrayPopup();
  EXPECT_FALSE(form->PopTray_ShowInFolder->Enabled);
}

// "Remove from Library..." for the background shown: asked first; the record goes, the
// file stays, the change goes on from where it stood, and going back skips it.
TEST_F(TrayTest, RemoveFromLibraryTakesTheShownRecordOut) {
  WriteThreePictures();
  auto form = Start();
  form->Setting.Sequence = 0;
  form->PopTray_ChangeBG->OnClick();  // green
  std::vector<std::string> asked;
  AnswerMessageBoxes(asked, IDNO);
  form->PopTrayPopup();
  ASSERT_TRUE(form->PopTray_RemoveBG->Enabled);
  form->PopTray_RemoveBG->OnClick();
  EXPECT_EQ(form->LibraryList().Count(), 3);
  AnswerMessageBoxes(asked, IDYES);
  form->PopTray_RemoveBG->OnClick();
  FailOnMessageBoxes();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0],
            "Remove \"green.bmp\" from the Background Library?\r\rThe picture file itself stays where it is.");
  EXPECT_EQ(form->LibraryList().Count(), 2);
  EXPECT_EQ(FindBGFile(form->LibraryList(), dir.Path() + "green.bmp"), -1);
  EXPECT_EQ(form->CurrentList().Count(), 2);
  EXPECT_TRUE(Exists(dir.Path() + "green.bmp"));
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "grey.bmp");
  form->PopTray_PreviousBG->OnClick();
  EXPECT_EQ(form->CurBG.FileName, dir.Path() + "red.bmp");

  form->CurBG.FileName = dir.Path() + "blue.bmp";
  form->PopTrayPopup();
  EXPECT_FALSE(form->PopTray_RemoveBG->Enabled);
}

// The screen's mode at the start is offered, and checked, even when it is not 4:3.
TEST_F(TrayTest, ResolutionMenuOffersTheWayBack) {
  auto form = Start();
  DEVMODEA active{};
  active.dmSize = sizeof active;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &active));
  const std::string caption = std::to_string(active.dmPelsWidth) + " x " + std::to_string(active.dmPelsHeight) + " x " +
                              std::to_string(active.dmBitsPerPel) + "-bit";
  form->PopTrayPopup();
  EXPECT_EQ(Checked(*form->PopTray_Screen->Submenu), std::vector<std::string>{caption});
}

// The calendar shows today: a new day (here through the form's clock) composes the
// background again, but only when the calendar is on, and never another background.
TEST_F(TrayTest, ANewDayComposesTheCalendarAgain) {
  WriteLibrary(dir.Path() + "blue.bmp");
  double now = 46000.5;
  auto form = std::make_unique<TFrmMain>([&] {
    MainFormOptions o = TestFormOptions(dir);
    o.Clock = [&now] { return now; };
    return o;
  }());
  ASSERT_TRUE(form->FormCreate());
  form->Setting.CalOn = true;
  form->CurBG.FileName = dir.Path() + "blue.bmp";
  form->ComposeWallpaper(form->CurBG);
  const std::string wallpaper = dir.Path() + "tester\\bgfile.bmp";
  ASSERT_TRUE(Exists(wallpaper));

  struct Step {
    const char* name;
    double days;
    bool calendar;
    UINT message;
    bool composed;
  } steps[] = {
      {"the clock set to the next day", 1, true, WM_TIMECHANGE, true},
      {"the same day", 0.1, true, WM_TIMECHANGE, false},
      {"a new day without the calendar", 1, false, WM_TIMECHANGE, false},
      {"the display, unchanged", 0, false, WM_DISPLAYCHANGE, false},
      {"a resume on a new day", 1, true, WM_POWERBROADCAST, true},
  };
  for (const Step& step : steps) {
    DeleteFileA(wallpaper.c_str());
    now += step.days;
    form->Setting.CalOn = step.calendar;
    SendMessageA(form->Handle(), step.message, step.message == WM_POWERBROADCAST ? PBT_APMRESUMEAUTOMATIC : 0, 0);
    EXPECT_EQ(Exists(wallpaper), step.composed) << step.name;
    EXPECT_EQ(form->CurBG.FileName, dir.Path() + "blue.bmp") << step.name;
  }
}

// The menu opens beside the icon, never over it, so a second click cannot choose an item.
TEST_F(TrayTest, MenuNeverCoversTheIcon) {
  MSG quit;  // left by the forms of earlier tests; the menu would not open over it
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  auto form = Start();
  RECT known;
  const bool told = form->TrayIconMain.IconRect(known);
  // Where the taskbar does not tell, the icon is taken to be where the click was: try a
  // taskbar at the bottom and one at the top.
  const POINT clicks[] = {{1200, 780}, {1200, 12}};
  for (const POINT& click : clicks) {
    RECT icon = known;
    if (told) {
      SetCursorPos((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    } else {
      SetCursorPos(click.x, click.y);
      POINT at;
      GetCursorPos(&at);
      icon = win::TrayIcon::AroundPoint(at);
    }
    // Looks for the open menu every 100 ms, measures it and closes it.
    static RECT menuRect;
    menuRect = RECT{};
    struct Look {
      static void CALLBACK AtMenu(HWND, UINT, UINT_PTR, DWORD) {
        HWND menu = FindWindowA("#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        GetWindowRect(menu, &menuRect);
        EndMenu();
      }
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &Look::AtMenu);
    form->TrayIconMain.RightClick();
    KillTimer(nullptr, timer);
    ASSERT_GT(menuRect.right, menuRect.left) << "no menu was seen";
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &menuRect, &icon))
        << "menu " << menuRect.left << "," << menuRect.top << "-" << menuRect.right << "," << menuRect.bottom
        << " icon " << icon.left << "," << icon.top << "-" << icon.right << "," << icon.bottom;
    if (told) break;
  }
}

TEST_F(TrayTest, HotkeyTakenElsewhereIsNamedInABalloon) {
  HotkeyHolder holder;
  ASSERT_TRUE(holder.Held());
  auto form = Start();
  ASSERT_EQ(form->Setting.HotKeyBG, 0xC042);  // the default: Ctrl+Alt+B
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Hotkey Registration Failure");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Text,
            "The following hotkeys are registered by other programs:\r\r      Change Background:  Ctrl+Alt+B\r\r"
            "Please choose a unique one.");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Icon, win::BalloonIcon::Error);
}

TEST_F(TrayTest, PauseAndCategorySwitch) {
  WriteLibrary();
  auto form = Start();
  form->PopTray_Pause->OnClick();
  EXPECT_EQ(form->PopTray_Pause->Caption, "Resume Background Change");
  EXPECT_EQ(form->TrayIconMain.Hint(), "Tapestrel " TAP_VERSION " (paused)");
  EXPECT_FALSE(form->TimerBG.Enabled());
  form->ApplyTimersAndHotkeys();  // as after Settings: still paused
  EXPECT_FALSE(form->TimerBG.Enabled());
  form->PopTray_Pause->OnClick();
  // Running again: the tooltip tells when the next change comes, in the user's time format
  // ("tomorrow at" when the interval crosses midnight, as it does for a run just before it).
  const std::string hint = form->TrayIconMain.Hint();
  EXPECT_TRUE(hint.rfind("Tapestrel " TAP_VERSION "\nNext background at ", 0) == 0 ||
              hint.rfind("Tapestrel " TAP_VERSION "\nNext background tomorrow at ", 0) == 0)
      << hint;

  form->Categories.Names[1] = "Empty";
  form->Categories.Count = 2;
  form->BuildCategoryMenu();
  form->PopTray_Categ->Submenu->Item(1).OnClick();
  EXPECT_EQ(form->Categories.Current, 1);
  EXPECT_EQ(form->CurrentList().Count(), 0);
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "No Background File");
  form->PopTray_Categ->Submenu->Item(3).OnClick();  // All Backgrounds
  EXPECT_EQ(form->Categories.Current, -1);
  EXPECT_EQ(form->CurrentList().Count(), 1);
}

}  // namespace
}  // namespace tap::test

namespace tap::test {
namespace {

TEST_F(TrayTest, AboutBoxOpensOnceShowsVersionAndLinkAndCloses) {
  auto form = Start();
  std::vector<std::string> opened;
  form->OpenWithShell = [&](const std::string& target) { opened.push_back(target); };
  form->PopTray_About->OnClick();
  ASSERT_TRUE(form->About && form->About->Handle());
  HWND box = form->About->Handle();
  form->PopTray_About->OnClick();  // a second request brings the same box forward
  EXPECT_EQ(form->About->Handle(), box);

  char text[128] = {};
  GetWindowTextA(box, text, sizeof text);
  EXPECT_STREQ(text, "About");
  GetDlgItemTextA(box, 103, text, sizeof text);
  EXPECT_STREQ(text, "Version " TAP_VERSION ", " TAP_RELEASE_DATE " Release");
  EXPECT_TRUE(GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  NMHDR click{GetDlgItem(box, 104), 104, static_cast<UINT>(NM_CLICK)};
  SendMessageA(box, WM_NOTIFY, 104, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(opened, std::vector<std::string>{"https://tapestrel.example/"});

  SendMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindow(box));
  PumpMessages(50);
  EXPECT_FALSE(form->About);

  form->PopTray_Help->OnClick();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].substr(0, 8), "file:///");
  EXPECT_EQ(opened[1].substr(opened[1].size() - 15), "/help/index.htm");
}

// The start's change, falling due while a full-screen program runs, waits (the tooltip
// says for what) and is made once that has ended; one asked for by hand is made at once.
TEST_F(TrayTest, AChangeWaitsForAFullScreenProgram) {
  WriteThreePictures();
  TBGSetting setting = MakeDefaultSetting();  // changes at the start and at intervals
  setting.AutoUpdate = false;
  setting.Sequence = 0;
  WriteAll(dir.Path() + "tester\\setting.cfg", RecordToBytes(setting));
  bool fullScreen = true;
  MainFormOptions options = TestFormOptions(dir);
  options.QueryUserState = [&fullScreen] { return UserState{fullScreen, false}; };
  options.HeldRecheckMs = 100;
  auto form = std::make_unique<TFrmMain>(std::move(options));
  ASSERT_TRUE(form->FormCreate());
  EXPECT_EQ(FileNameOnly(form->CurBG.FileName), "red.bmp") << "held: still the one shown before";
  EXPECT_NE(form->TrayIconMain.Hint().find("Next background when the full-screen program ends"), std::string::npos);
  PumpMessages(500);
  EXPECT_EQ(FileNameOnly(form->CurBG.FileName), "red.bmp");
  fullScreen = false;
  PumpMessages(500);
  EXPECT_EQ(FileNameOnly(form->CurBG.FileName), "green.bmp") << "made once the full screen ended";
  PumpMessages(300);
  EXPECT_EQ(FileNameOnly(form->CurBG.FileName), "green.bmp") << "one change, not one per look";

  fullScreen = true;
  form->PopTray_ChangeBG->OnClick();  // by hand: made at once
  EXPECT_EQ(FileNameOnly(form->CurBG.FileName), "grey.bmp");
}

}  // namespace
}  // namespace tap::test
