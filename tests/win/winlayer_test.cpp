// The Win32 layer on its own: timers, menus, the tray icon and the file system.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Support.h"
#include "model/RecordFiles.h"
#include "resources/resource.h"
#include "win/Dialog.h"
#include "win/Menu.h"
#include "win/PieChart.h"
#include "win/MessageBoxes.h"
#include "win/Timer.h"
#include "win/TrayIcon.h"
#include "win/Win32FileSystem.h"
#include "win/WorkArea.h"

namespace tap::test {
namespace {

TEST(Timer, IntervalZeroNeverFiresAndAnUnchangedIntervalKeepsCounting) {
  int fired = 0;
  win::Timer timer([&] { ++fired; });
  EXPECT_TRUE(timer.Enabled());  // created enabled, with interval 0
  PumpMessages(300);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer.Running());

  timer.SetInterval(400);
  // Setting the same interval again and again must not restart the count: with a restart
  // every 100 ms a 400 ms timer would never fire.
  for (int i = 0; i < 20; ++i) {
    timer.SetInterval(400);
    timer.SetEnabled(true);
    PumpMessages(100);
  }
  EXPECT_GE(fired, 1);

  timer.SetEnabled(false);
  const int before = fired;
  PumpMessages(600);
  EXPECT_EQ(fired, before);
}

TEST(Menu, RadioGroupsDefaultItemAndClicksOnlyWhenEnabled) {
  win::PopupMenu menu;
  int runs = 0;
  win::MenuItem& change = menu.Add("Change Background", [&] { ++runs; });
  change.Default = true;
  win::MenuItem& a = menu.AddRadio("A", 1, nullptr);
  win::MenuItem& b = menu.AddRadio("B", 1, nullptr);
  win::MenuItem& other = menu.AddRadio("Other group", 2, nullptr);
  menu.CheckRadio(a);
  menu.CheckRadio(other);
  menu.CheckRadio(b);
  EXPECT_FALSE(a.Checked);
  EXPECT_TRUE(b.Checked);
  EXPECT_TRUE(other.Checked);

  EXPECT_TRUE(win::ClickIfEnabled(change));
  change.Enabled = false;
  EXPECT_FALSE(win::ClickIfEnabled(change));
  EXPECT_EQ(runs, 1);

  win::TrayIcon icon(77);
  icon.SetPopupMenu(&menu, nullptr);
  icon.DoubleClick();  // the default item, but it is disabled
  EXPECT_EQ(runs, 1);
  change.Enabled = true;
  icon.DoubleClick();
  EXPECT_EQ(runs, 2);

  EXPECT_EQ(win::MenuCaptionText("Cats & Dogs"), "Cats && Dogs");
}

TEST(TrayIcon, BalloonTextsAreCut) {
  win::TrayIcon icon(78);
  icon.SetHint("Test");
  icon.SetVisible(true);
  icon.ShowBalloon(std::string(100, 't'), std::string(400, 'x'), win::BalloonIcon::Error);
  EXPECT_EQ(icon.LastBalloon().Title.size(), 63u);
  EXPECT_EQ(icon.LastBalloon().Text.size(), 255u);
  EXPECT_EQ(icon.LastBalloon().Icon, win::BalloonIcon::Error);
  icon.SetVisible(false);
}

// A window off the screen comes into the work area; one larger than the area keeps its
// top-left corner (and title bar) on it.
TEST(Windows, KeptOnTheWorkArea) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi));
  const RECT w = mi.rcWork;
  struct Case {
    int x, y, width, height;
    POINT expected;
  } cases[] = {
      {w.right - 100, w.bottom - 50, 300, 200, {w.right - 300, w.bottom - 200}},  // hanging off the corner
      {w.left - 80, w.top - 40, 300, 200, {w.left, w.top}},
      {w.left + 10, w.top + 20, 300, 200, {w.left + 10, w.top + 20}},                              // inside: stays
      {w.left + 50, w.top + 50, w.right - w.left + 400, w.bottom - w.top + 300, {w.left, w.top}},  // larger
  };
  for (const Case& c : cases) {
    HWND h =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, c.x, c.y, c.width, c.height, nullptr, nullptr, nullptr, nullptr);
    win::KeepOnWorkArea(h);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.expected.y) << c.x << "," << c.y;
    DestroyWindow(h);
  }
}

// An exception of any kind thrown while a dialog handles a message becomes the program's
// error box; none crosses into the system's code.
TEST(Windows, AnyExceptionInADialogBecomesAnErrorBox) {
  struct Throwing : win::Dialog {
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR&) override {
      if (msg == WM_COMMAND && LOWORD(wParam) == 1001) throw std::runtime_error("a std exception");
      if (msg == WM_COMMAND && LOWORD(wParam) == 1002) throw 42;
      return false;
    }
  } dialog;
  ASSERT_TRUE(dialog.CreateModeless(IDD_MANCATEG, nullptr));
  std::vector<std::string> boxes;
  win::SetMessageBoxHook([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  SendMessageA(dialog.Handle(), WM_COMMAND, 1001, 0);
  SendMessageA(dialog.Handle(), WM_COMMAND, 1002, 0);
  FailOnMessageBoxes();
  EXPECT_EQ(boxes, (std::vector<std::string>{"a std exception", "An unexpected error occurred."}));
  dialog.Close();
}

TEST(Win32FileSystem, SafeWriteKeepsTheOldFileWhenTheReplaceFails) {
  TempDir dir;
  win::Win32FileSystem fs;
  const std::string path = dir.Path() + "category.cfg";
  WriteAll(path, "old contents");
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_THROW(WriteRecordFile(fs, "new contents", path), EFileError);
  CloseHandle(lock);
  EXPECT_EQ(ReadAll(path), "old contents");
  EXPECT_FALSE(Exists(path + ".tmp"));

  WriteRecordFile(fs, "new contents", path);
  EXPECT_EQ(ReadAll(path), "new contents");
  EXPECT_EQ(fs.FileSize(path).value_or(0), 12u);
}

// The thumbnail cache adds to its file while its reader has it open.
TEST(Win32FileSystem, AppendsWhileTheFileIsOpenForReading) {
  TempDir dir;
  win::Win32FileSystem fs;
  const std::string path = dir.Path() + "thumbs.cache";
  auto pieces = [](std::vector<std::string> parts) {
    return [parts, i = size_t{0}]() mutable {
      return i < parts.size() ? std::string_view(parts[i++]) : std::string_view();
    };
  };
  fs.AppendFile(path, pieces({"head"}));  // made when missing
  const auto reader = fs.OpenRead(path);
  fs.AppendFile(path, pieces({"-one", "-two"}));
  EXPECT_EQ(ReadAll(path), "head-one-two");
  char first[4];
  EXPECT_EQ(reader->ReadAt(0, first, 4), 4u);
  EXPECT_EQ(std::string(first, 4), "head");
}

TEST(Win32FileSystem, FoldersAndListing) {
  TempDir dir;
  win::Win32FileSystem fs;
  fs.CreateDirectories(dir.Path() + "a\\b\\c\\");
  EXPECT_TRUE(fs.DirectoryExists(dir.Path() + "a\\b\\c"));
  WriteAll(dir.Path() + "a\\x.ini", "");
  const auto entries = fs.ListFolder(dir.Path() + "a");
  ASSERT_EQ(entries.size(), 2u);
  int dirs = 0;
  for (const auto& e : entries) dirs += e.IsDirectory;
  EXPECT_EQ(dirs, 1);
  EXPECT_THROW(fs.ReadFile(dir.Path() + "missing.cfg"), EFileError);
  EXPECT_FALSE(fs.FileSize(dir.Path() + "missing.cfg").has_value());
}

}  // namespace
}  // namespace tap::test

#include "../native/Pictures.h"
#include "win/FileDialogs.h"

#include <objbase.h>

#include <thread>

namespace tap::test {
namespace {

BOOL CALLBACK AddControl(HWND child, LPARAM data) {
  char text[128] = {}, cls[32] = {};
  GetWindowTextA(child, text, sizeof text);
  GetClassNameA(child, cls, sizeof cls);
  reinterpret_cast<std::vector<std::string>*>(data)->push_back(std::string(cls) + ":" + text);
  return TRUE;
}

// The controls of a window, as "class:text".
std::vector<std::string> ControlsOf(HWND window) {
  std::vector<std::string> found;
  EnumChildWindows(window, &AddControl, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Keeps the last visible edit box met.
BOOL CALLBACK KeepVisibleEdit(HWND child, LPARAM data) {
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Edit") == 0 && IsWindowVisible(child)) *reinterpret_cast<HWND*>(data) = child;
  return TRUE;
}

// The picture dialog as the user meets it: the system's item dialog where COM is there
// (the program starts it), the old dialog where it is not; either with our title and
// filter, handing back the file typed into it.
TEST(FileDialogs, TheItemDialogOrTheOldOneAskWithOurTitleAndFilter) {
  TempDir dir;
  TBitmap picture;
  picture.Resize(8, 8, RGBPixel(1, 2, 3));
  const std::string chosen = dir.Path() + "chosen.bmp";
  WriteAll(chosen, EncodeBmp(picture));
  for (bool itemDialog : {true, false}) {
    SCOPED_TRACE(itemDialog ? "item dialog" : "old dialog");
    std::vector<std::string> controls;
    WindowWatcher watcher(
        win::kOpenPictureTitle, 300,
        [&](HWND dialog) {
          controls = ControlsOf(dialog);
          // The file name box: the last visible edit box (the others belong to views).
          HWND edit = nullptr;
          EnumChildWindows(dialog, &KeepVisibleEdit, reinterpret_cast<LPARAM>(&edit));
          if (edit) SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
        },
        IDOK);
    std::vector<std::string> files;
    if (itemDialog) {
      ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
      files = win::OpenPictureFiles(nullptr, false);
      CoUninitialize();
    } else {
      std::thread([&] { files = win::OpenPictureFiles(nullptr, false); }).join();  // no COM on this thread
    }
    EXPECT_TRUE(watcher.Seen());
    ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(controls);
    EXPECT_EQ(lstrcmpiA(files[0].c_str(), chosen.c_str()), 0) << files[0];
    EXPECT_NE(std::find(controls.begin(), controls.end(), "ComboBox:All background files"), controls.end())
        << ::testing::PrintToString(controls);
    // The old dialog has its "Look in:" box; the item dialog does not.
    EXPECT_EQ(std::find(controls.begin(), controls.end(), "Static:Look &in:") == controls.end(), itemDialog)
        << ::testing::PrintToString(controls);
  }
}

// Many small slices side by side (the chart is sorted by size, so they meet at the top
// right): their marks never cover one another, and all stay inside the chart.
TEST(PieChart, MarksOfManySmallSlicesDoNotOverlap) {
  win::RegisterPieChart();
  const HWND pie = CreateWindowExA(0, "TapestrelPie", "", WS_POPUP, 0, 0, 440, 260, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(pie, nullptr);
  std::vector<win::ChartSlice> slices;
  for (int i = 0; i < 20; ++i) {
    char mark[40];
    snprintf(mark, sizeof mark, "Category %d: 30 (3%%)", i);
    slices.push_back({mark, 30});
  }
  slices.push_back({"Generic: 400 (40%)", 400});
  win::SetPieSlices(pie, slices);
  ShowWindow(pie, SW_SHOWNOACTIVATE);
  UpdateWindow(pie);
  const std::vector<RECT> boxes = win::PieLabelBoxes(pie);
  ASSERT_EQ(boxes.size(), slices.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(boxes[i].left >= 0 && boxes[i].top >= 0 && boxes[i].right <= 440 && boxes[i].bottom <= 260) << i;
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &boxes[i], &boxes[j])) << i << " and " << j;
    }
  }
  DestroyWindow(pie);
}

}  // namespace
}  // namespace tap::test
