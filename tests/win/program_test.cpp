// The real program, started as a user starts it and driven through its tray icon, keys and
// buttons; what it shows is judged from the X server's picture of the screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../native/Pictures.h"
#include "Support.h"
#include "model/Records.h"
#include "resources/resource.h"

namespace tap::test {
namespace {

// A window a user looks at (a message box: its text, icon and buttons; a menu; a list)
// shows dozens of colours; one never painted on the screen shows one or two.
constexpr int kPainted = 20;

void ExpectOnTheScreen(HWND hwnd, const char* what) {
  ASSERT_NE(hwnd, nullptr) << what << " did not open";
  // Looked at as a person would, again for a while: a busy machine paints late, never not.
  int colours = 0;
  for (int look = 0; look < 20 && colours < kPainted; ++look) {
    Sleep(500);
    colours = XScreenColours(hwnd);
  }
  EXPECT_GE(colours, kPainted) << what;
}

// Each window that opens over Settings or the library window, with either of them open,
// is on the screen as the program painted it.
TEST(RealProgram, WindowsOverSettingsAndTheLibraryReachTheScreen) {
  RunningProgram program;  // an empty library: the first start offers a search
  program.ClickTray(NIN_BALLOONUSERCLICK);
  const HWND library = program.WaitForWindow("#32770", "Background Library");
  ASSERT_NE(library, nullptr);
  const HWND search = program.WaitForWindow("#32770", "Add to Background Library by Searching Computer");
  ExpectOnTheScreen(search, "the search offered by the balloon");
  ClickButton(search, IDCANCEL);
  ASSERT_TRUE(program.WaitUntilGone(search));

  program.ClickTray(WM_RBUTTONUP);
  const HWND menu = program.WaitForWindow("#32768", nullptr);
  ExpectOnTheScreen(menu, "the tray menu over the library");
  PressKey(menu, VK_ESCAPE);
  ASSERT_TRUE(program.WaitUntilGone(menu));

  ClickButton(library, IDC_LIB_MANCATEG);
  const HWND categories = program.WaitForWindow("#32770", "Manage Categories");
  ExpectOnTheScreen(categories, "Manage Categories");
  PressKey(categories, VK_ESCAPE);
  ASSERT_TRUE(program.WaitUntilGone(categories));

  PostMessageA(GetDlgItem(library, IDC_LIB_CATEG), CB_SHOWDROPDOWN, TRUE, 0);
  const HWND dropDown = program.WaitForWindow("ComboLBox", nullptr);
  ExpectOnTheScreen(dropDown, "the library's category list");
  PressKey(GetDlgItem(library, IDC_LIB_CATEG), VK_ESCAPE);

  ClickButton(library, IDC_LIB_CLOSE);
  ASSERT_TRUE(program.WaitUntilGone(library));
  program.ChooseFromTrayMenu("Change Settings");
  const HWND settings = program.WaitForWindow("#32770", "Settings");
  ASSERT_NE(settings, nullptr);
  ClickButton(settings, IDCANCEL);
  const HWND box = program.WaitForWindow("#32770", "Confirmation");
  ExpectOnTheScreen(box, "the Cancel box over Settings");
  PressKey(box, 'Y');
  EXPECT_TRUE(program.WaitUntilGone(settings));
}

// The session's end is answered, everything saved and the program gone, whatever is open
// at that moment: the tray menu (whose loop once took the quit message for its own), a
// message box over Settings, a modal dialog over the library window or of its own.
TEST(RealProgram, LogOffEndsItWhateverIsOpen) {
  const struct {
    const char* name;
    std::function<void(RunningProgram&)> open;
  } cases[] = {
      {"the tray menu",
       [](RunningProgram& p) {
         p.ClickTray(WM_RBUTTONUP);
         ASSERT_NE(p.WaitForWindow("#32768", nullptr), nullptr);
       }},
      {"the Cancel box over Settings",
       [](RunningProgram& p) {
         p.ChooseFromTrayMenu("Change Settings");
         ClickButton(p.WaitForWindow("#32770", "Settings"), IDCANCEL);
         ASSERT_NE(p.WaitForWindow("#32770", "Confirmation"), nullptr);
       }},
      {"Manage Categories over the library",
       [](RunningProgram& p) {
         p.ChooseFromTrayMenu("Open Background Library");
         ClickButton(p.WaitForWindow("#32770", "Background Library"), IDC_LIB_MANCATEG);
         ASSERT_NE(p.WaitForWindow("#32770", "Manage Categories"), nullptr);
       }},
      {"the Watched Folders dialog, from the tray",
       [](RunningProgram& p) {
         p.ChooseFromTrayMenu("Watched Folders...");
         ASSERT_NE(p.WaitForWindow("#32770", "Watched Folders"), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program;
    c.open(program);
    bool agreed = false;
    EXPECT_TRUE(program.LogOff(30000, &agreed));
    EXPECT_TRUE(agreed);
    EXPECT_TRUE(Exists(program.DataPath() + "bglib.cfg"));  // written at the end alone
  }
}

// Installed where it cannot write (a read-only folder, as under Program Files), the program
// keeps its data under the user's application data: made from the install's defaults at
// the start, saved there at the end, and nothing written beside the program.
TEST(RealProgram, AReadOnlyInstallKeepsItsDataInTheUsersAppData) {
  RunningProgram program{RunningProgram::ReadOnlyFolder{}};
  EXPECT_TRUE(Exists(program.DataPath() + "setting.cfg"));
  bool agreed = false;
  EXPECT_TRUE(program.LogOff(30000, &agreed));
  EXPECT_TRUE(Exists(program.DataPath() + "bglib.cfg"));
  EXPECT_FALSE(Exists(program.InstallPath() + UserFolderName()));
}

// Switches given to a later start reach the running program, which performs them; the
// later start ends at once.
TEST(RealProgram, SwitchesReachTheRunningProgram) {
  RunningProgram program;
  const struct {
    const char* args;
    const char* opens;
  } cases[] = {{"/library", "Background Library"}, {"-Settings", "Settings"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const HANDLE later = StartProgram(program.InstallPath() + "tapestrel.exe", c.args);
    EXPECT_EQ(WaitForProgram(later, 30000), 0);
    CloseHandle(later);
    EXPECT_NE(program.WaitForWindow("#32770", c.opens), nullptr);
  }
}

// Thumbnails on, the window closed and opened again (in thumbnails), thumbnails off: the
// list of details shows its columns at the widths they had, and the file keeps them.
TEST(RealProgram, TheListOfDetailsKeepsItsColumnsAcrossTheThumbnailView) {
  TempDir pictures;
  WriteAll(pictures.Path() + "a.jpg", MakeJpeg(Pattern(64, 48)));
  RunningProgram program({{"bglib.cfg", "<fn>" + pictures.Path() +
                                            "a.jpg</fn><ctg>0</ctg><w>64</w><h>48</h><sz>1</sz><pos>0</pos>\r\n"
                                            "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n"}});
  auto widths = [](HWND library) {
    const HWND list = GetDlgItem(library, IDC_LIB_LIST);
    const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    std::vector<int> w;
    const int n = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) w.push_back(static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0)));
    return w;
  };
  auto open = [&program] {
    program.ChooseFromTrayMenu("Open Background Library");
    return program.WaitForWindow("#32770", "Background Library");
  };
  HWND library = open();
  ASSERT_NE(library, nullptr);
  const std::vector<int> before = widths(library);
  ASSERT_EQ(before.size(), 6u);
  ClickButton(library, IDC_LIB_THUMBS);
  program.Settle();
  ClickButton(library, IDC_LIB_CLOSE);
  ASSERT_TRUE(program.WaitUntilGone(library));
  library = open();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(library, IDC_LIB_THUMBS), BST_CHECKED);
  ClickButton(library, IDC_LIB_THUMBS);
  program.Settle();
  EXPECT_EQ(widths(library), before);
  ClickButton(library, IDC_LIB_CLOSE);
  ASSERT_TRUE(program.WaitUntilGone(library));
  ASSERT_TRUE(program.LogOff(30000));

  TLibOption saved;
  RecordFromBytes(ReadAll(program.DataPath() + "liboption.cfg"), saved);
  for (const TLibColumn& c : saved.Columns) {
    if (c.Visible) {
      EXPECT_GT(c.Width, 0) << c.Caption.Text();
    }
  }
  program.Start();
  library = open();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(widths(library), before);
}

// The thumbnail view of a library of 100,000 backgrounds opens from the tray as the list
// of details does (what it costs is the rows in sight), and End reaches the last one.
TEST(RealProgram, TheThumbnailViewOfAHundredThousandBackgrounds) {
  TempDir pictures;
  WriteAll(pictures.Path() + "a.jpg", MakeJpeg(Pattern(64, 48)));
  constexpr int kRecords = 100000;
  std::string records;
  for (int i = 0; i < kRecords; ++i)  // the first a picture, the rest files that are gone
    records += "<fn>" + pictures.Path() + (i == 0 ? std::string("a") : "gone " + std::to_string(i)) +
               ".jpg</fn><ctg>0</ctg><w>64</w><h>48</h><sz>1</sz><pos>0</pos>\r\n";
  records += "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n";
  RunningProgram program({{"bglib.cfg", records}, {"libview.cfg", "[View]\r\nThumbnails=1\r\n"}});
  program.ChooseFromTrayMenu("Open Background Library");
  const HWND library = program.WaitForWindow("#32770", "Background Library");
  ASSERT_NE(library, nullptr);
  program.Settle();
  EXPECT_EQ(IsDlgButtonChecked(library, IDC_LIB_THUMBS), BST_CHECKED);
  const HWND list = GetDlgItem(library, IDC_LIB_LIST);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), kRecords);
  // The picture's thumbnail reaches the screen (its colours, where the list alone shows a
  // few dozen) before End takes the first rows out of sight: a row out of sight has none
  // made.
  int colours = 0;
  for (int wait = 0; wait < 300 && (colours = ScreenColours(list)) < 1000; ++wait) Sleep(100);
  EXPECT_GE(colours, 1000);
  PressKey(list, VK_END);
  // A busy machine (the 32-bit exe under emulation) takes the key late, never not.
  auto focused = [list] { return SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED); };
  for (int wait = 0; wait < 300 && focused() != kRecords - 1; ++wait) Sleep(100);
  EXPECT_EQ(focused(), kRecords - 1);
  ClickButton(library, IDC_LIB_CLOSE);
  ASSERT_TRUE(program.WaitUntilGone(library));
  ASSERT_TRUE(program.LogOff(30000));
  // The picture in sight at the start had its thumbnail made and kept.
  EXPECT_NE(ReadAll(program.DataPath() + "thumbs.cache").find("a.jpg"), std::string::npos);
}

// The library is read after the tray icon is up. A session that ends while a large one is
// still being read (a log-off at once) writes every record back as it was read: never an
// empty library over the file. Only the last line, the background shown, may change.
TEST(RealProgram, ALogOffWhileTheLibraryIsReadKeepsEveryRecord) {
  TempDir pictures;
  const std::string jpeg = MakeJpeg(Pattern(64, 48));
  WriteAll(pictures.Path() + "a.jpg", jpeg);
  const std::string line = "<fn>" + pictures.Path() + "a.jpg</fn><ctg>0</ctg><w>64</w><h>48</h><sz>" +
                           std::to_string(jpeg.size()) + "</sz><pos>0</pos>\r\n";
  constexpr int kRecords = 1000000;
  std::string records;
  records.reserve(line.size() * kRecords);
  for (int i = 0; i < kRecords; ++i) records += line;
  RunningProgram program({{"bglib.cfg", records + line}});
  ASSERT_TRUE(program.LogOff(120000));
  const std::string after = ReadAll(program.DataPath() + "bglib.cfg");
  EXPECT_EQ(after.size(), records.size() + line.size());
  EXPECT_TRUE(after.compare(0, records.size(), records) == 0) << "the records differ after the session";
}

// A picture saved into a watched folder while the program was not running joins at the
// start; one copied in while it runs joins within seconds, shown by the open library
// window; both are in the library file after the session, with the folder's position.
TEST(RealProgram, PicturesOfAWatchedFolderJoinTheLibrary) {
  TempDir pictures, elsewhere;
  const std::string jpeg = MakeJpeg(Pattern(64, 48));
  WriteAll(pictures.Path() + "before.jpg", jpeg);
  WriteAll(pictures.Path() + "notes.txt", "not a picture");
  WriteAll(elsewhere.Path() + "copied.jpg", jpeg);
  WriteAll(elsewhere.Path() + "known.jpg", jpeg);
  // A library of one picture: the tray menu has no empty library's offer that comes and goes.
  RunningProgram program({{"setting.cfg", QuietSetting()},
                          {"bglib.cfg", "<fn>" + elsewhere.Path() +
                                            "known.jpg</fn><ctg>0</ctg><w>64</w><h>48</h><sz>1</sz><pos>0</pos>\r\n"
                                            "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n"},
                          {"folders.cfg", "[Folder1]\r\nPath=" + pictures.Path() + "\r\nPosition=7\r\n"}});
  program.ChooseFromTrayMenu("Open Background Library");
  const HWND library = program.WaitForWindow("#32770", "Background Library");
  ASSERT_NE(library, nullptr);
  const HWND list = GetDlgItem(library, IDC_LIB_LIST);
  auto rowsWithin = [&](int rows, int seconds) {
    for (int k = 0; k < seconds * 4 && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != rows; ++k) Sleep(250);
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  };
  EXPECT_EQ(rowsWithin(2, 20), 2) << "the picture saved before the start";
  ASSERT_TRUE(CopyFileA((elsewhere.Path() + "copied.jpg").c_str(), (pictures.Path() + "copied.jpg").c_str(), TRUE));
  EXPECT_EQ(rowsWithin(3, 20), 3) << "the picture copied in";
  ClickButton(library, IDC_LIB_CLOSE);
  ASSERT_TRUE(program.WaitUntilGone(library));
  ASSERT_TRUE(program.LogOff(30000));
  const std::string saved = ReadAll(program.DataPath() + "bglib.cfg");
  for (const char* name : {"before.jpg", "copied.jpg"})
    EXPECT_NE(saved.find(pictures.Path() + name + "</fn><ctg>0</ctg><w>64</w><h>48</h><sz>" +
                         std::to_string(jpeg.size()) + "</sz><pos>7</pos>"),
              std::string::npos)
        << name << "\n"
        << saved;
  EXPECT_EQ(saved.find("notes.txt"), std::string::npos);
}

// On a screen too small for the library window at its scale (1024 x 768 at 150 %), the
// window is made smaller than its template: every control is still on the screen, and each
// is painted whole where it was moved to (bits copied from where controls were once left a
// strip over the left end of the right column).
TEST(LargeScale, TheLibraryFitsTheScreenAndPaintsItsControlsWhole) {
  const char* wanted = std::getenv("TAPESTREL_TEST_DPI");
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  if (!wanted) GTEST_SKIP() << "run by scripts/large-scale.sh";
  ASSERT_EQ(dpi, std::atoi(wanted)) << "the desktop was to be scaled";
  RunningProgram program;
  program.ChooseFromTrayMenu("Open Background Library");
  const HWND library = program.WaitForWindow("#32770", "Background Library");
  ASSERT_NE(library, nullptr);
  program.Settle();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  for (int id : {IDC_LIB_LIST, IDC_LIB_FIND, IDC_LIB_FIND_NOW, IDC_LIB_CATEG, IDC_LIB_PREVIEW, IDC_LIB_OPTIONS,
                 IDC_LIB_HELP, IDC_LIB_CLOSE}) {
    RECT r;
    ASSERT_TRUE(GetWindowRect(GetDlgItem(library, id), &r)) << id;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height)
        << id << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  }
  // Made wider, as a user does: the right column moves right. The left end of "Look for"
  // shows its frame and its white inside, not one colour.
  SetWindowPos(library, nullptr, 0, 0, width / 2, height * 3 / 4, SWP_NOZORDER | SWP_NOACTIVATE);
  program.Settle();
  SetWindowPos(library, nullptr, 0, 0, width, height * 3 / 4, SWP_NOZORDER | SWP_NOACTIVATE);
  program.Settle();
  RECT find;
  GetWindowRect(GetDlgItem(library, IDC_LIB_FIND), &find);
  find.right = find.left + (find.right - find.left) / 5;
  int colours = 0;
  for (int look = 0; look < 10 && colours < 2; ++look) {
    Sleep(500);
    colours = XScreenColours(find);
  }
  EXPECT_GE(colours, 2);
}

}  // namespace
}  // namespace tap::test
