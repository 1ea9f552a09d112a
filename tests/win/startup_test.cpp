// The tray program as a user meets it: first start, a second start, "autoexit", the Run
// value, damaged or missing data, and saving at the end.
#include <gtest/gtest.h>

#include "Support.h"
#include "app/Form_Main.h"
#include "Version.h"
#include "model/AppIds.h"
#include "model/Defaults.h"
#include "model/LibraryFile.h"
#include "win/MessageBoxes.h"
#include "win/Registry.h"

namespace tap::test {
namespace {

const char* const kRecordFiles[] = {"setting.cfg", "category.cfg", "liboption.cfg"};

// Records the message boxes shown while it lives instead of showing them.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    win::SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + ": " + text);
      return IDOK;
    });
  }
  ~MessageBoxRecorder() { FailOnMessageBoxes(); }
  std::vector<std::string> boxes;
};

TEST(Program, FirstStartWithAutoExitCopiesTheDefaultsSavesAndEnds) {
  TempDir dir;
  InstallInto(dir.Path());
  ASSERT_EQ(RunProgram(dir.Path() + "tapestrel.exe", "autoexit", 60000), 0);
  const std::string data = dir.Path() + UserFolderName() + "\\";
  for (const char* name : kRecordFiles) EXPECT_EQ(ReadAll(data + name), ReadAll(dir.Path() + name)) << name;
  EXPECT_EQ(ReadAll(data + "bglib.cfg"), "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
}

// The instance is the process that holds the mutex (here the test itself), even while
// its window is still being created: a second start then waits for the window to tell it.
TEST(Program, SecondStartNotifiesTheFirstAndEndsWithoutTouchingData) {
  TempDir first, second;
  InstallInto(first.Path());
  InstallInto(second.Path());
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
  const HANDLE start = StartProgram(second.Path() + "tapestrel.exe", "");
  PumpMessages(700);
  TFrmMain running(TestFormOptions(first));
  ASSERT_TRUE(running.FormCreate());
  ASSERT_EQ(FindWindowA(nullptr, kMainWindowCaption), running.Handle());
  const int code = WaitForProgram(start, 30000);
  if (code == -1) TerminateProcess(start, 99);
  CloseHandle(start);
  CloseHandle(mutex);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Exists(second.Path() + UserFolderName())) << "the second instance made a data folder";
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Title, "Tapestrel Already Loaded");
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Text,
            "Tapestrel " TAP_VERSION " is already loaded.\rYou can only run one instance of this program.");
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Icon, win::BalloonIcon::Info);
}

// A change that fails at an "autoexit" start shows its balloon, and the program stays
// until the balloon has been seen instead of taking it away at once.
TEST(Program, AutoExitStaysWhileItsBalloonShows) {
  TempDir dir;
  InstallInto(dir.Path());
  const std::string data = dir.Path() + UserFolderName() + "\\";
  CreateDirectoryA(data.c_str(), nullptr);
  WriteAll(dir.Path() + "broken.jpg", "not a picture at all");
  WriteAll(data + "bglib.cfg", "<fn>" + dir.Path() +
                                   "broken.jpg</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>0</pos>\r\n"
                                   "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
  TBGSetting once = MakeDefaultSetting();
  once.ChangerMode = cmOnStartup;
  WriteAll(data + "setting.cfg", RecordToBytes(once));
  const HANDLE p = StartProgram(dir.Path() + "tapestrel.exe", "autoexit");
  EXPECT_EQ(WaitForProgram(p, 4000), -1) << "ended before its balloon could be read";
  const int code = WaitForProgram(p, 30000);
  if (code == -1) TerminateProcess(p, 99);
  CloseHandle(p);
  EXPECT_EQ(code, 0);
}

// Starts close together once left several residents, each saving its own state at the end.
TEST(Program, SeveralStartsAtOnceLeaveOneResident) {
  TempDir dir;
  InstallInto(dir.Path());
  const std::string data = dir.Path() + UserFolderName() + "\\";
  CreateDirectoryA(data.c_str(), nullptr);
  TBGSetting quiet = MakeDefaultSetting();
  quiet.ChangerMode = cmDisabled;
  WriteAll(data + "setting.cfg", RecordToBytes(quiet));
  std::vector<HANDLE> starts;
  for (int i = 0; i < 5; ++i) starts.push_back(StartProgram(dir.Path() + "tapestrel.exe", ""));
  // The later starts end at once; give them time, then exactly one is left.
  auto running = [&] {
    std::vector<HANDLE> left;
    for (HANDLE p : starts)
      if (WaitForSingleObject(p, 0) == WAIT_TIMEOUT) left.push_back(p);
    return left;
  };
  for (int waited = 0; waited < 150 && running().size() > 1; ++waited) PumpMessages(100);
  PumpMessages(1000);
  const std::vector<HANDLE> left = running();
  ASSERT_EQ(left.size(), 1u);
  for (HANDLE p : starts) {
    DWORD code = 0;
    if (p == left[0]) continue;
    EXPECT_TRUE(GetExitCodeProcess(p, &code) && code == 0);
  }
  const HANDLE resident = left[0];
  const HWND window = FindWindowA(nullptr, kMainWindowCaption);
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForProgram(resident, 30000), 0);
  for (HANDLE p : starts) CloseHandle(p);
}

TEST(Program, ShutDownWritesTheRunValueAndAllData) {
  TempDir dir;
  InstallInto(dir.Path());
  {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    form.Setting.AutoStart = true;
    form.Setting.ChangerMode = cmOnStartup;
    form.Setting.AutoExit = true;
    form.Categories.Current = -1;
    auto* item = new TBGItem;
    item->FileName = "C:\\Pictures\\Sea.jpg";
    form.LibraryList().Add(item);
    form.CurBG.FileName = "C:\\Pictures\\Sea.jpg";
    form.PopTray.Find("Shut Down")->OnClick();
    EXPECT_EQ(form.Handle(), nullptr);
  }
  EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, kRunKey, kRunValueName).value_or("<none>"),
            "\"" + dir.Path() + "tapestrel.exe\" \"autoexit\"");
  TBGCategories saved;
  RecordFromBytes(ReadAll(dir.Path() + "tester\\category.cfg"), saved);
  EXPECT_EQ(saved.Current, -1);
  const std::string lib = ReadAll(dir.Path() + "tester\\bglib.cfg");
  EXPECT_EQ(lib.substr(0, 30), "<fn>C:\\Pictures\\Sea.jpg</fn><c");
  EXPECT_EQ(std::count(lib.begin(), lib.end(), '\n'), 2);

  // The end of the Windows session closes the program the same way and lets the session end.
  {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    form.Categories.Current = 0;
    EXPECT_EQ(SendMessageA(form.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(form.Handle(), nullptr);
    RecordFromBytes(ReadAll(dir.Path() + "tester\\category.cfg"), saved);
    EXPECT_EQ(saved.Current, 0);
  }

  // With start at logon off, the value goes; a second delete is no error.
  for (int round = 0; round < 2; ++round) {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    form.Setting.AutoStart = false;
    form.Close();
    EXPECT_FALSE(win::RegReadString(HKEY_CURRENT_USER, kRunKey, kRunValueName).has_value());
  }
}

TEST(Program, RecordsThatCannotBeLoadedStopTheStartWithoutWritingAnything) {
  TempDir dir;  // no default files at all
  MessageBoxRecorder boxes;
  {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    EXPECT_FALSE(form.DataLoaded());
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program should end";
  }
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].find("Error: "), std::string::npos);
  EXPECT_NE(boxes.boxes[0].find("liboption.cfg"), std::string::npos) << boxes.boxes[0];
  for (const char* name : {"setting.cfg", "category.cfg", "liboption.cfg", "bglib.cfg"})
    EXPECT_FALSE(Exists(dir.Path() + "tester\\" + name)) << name;
}

TEST(Program, DamagedLibraryLinesAreReportedAndTheFileIsKept) {
  TempDir dir;
  InstallInto(dir.Path());
  CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
  const std::string good = "<fn>C:\\a.png</fn><ctg>0</ctg><w>1</w><h>2</h><sz>3</sz><pos>0</pos>\r\n";
  const std::string damaged = good + "<fn>C:\\b.png</fn><ctg>zero</ctg>\r\n" + good;
  WriteAll(dir.Path() + "tester\\bglib.cfg", damaged);
  TBGSetting quiet = MakeDefaultSetting();  // no change at start, whose balloon would come last
  quiet.ChangerMode = cmDisabled;
  WriteAll(dir.Path() + "tester\\setting.cfg", RecordToBytes(quiet));
  {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.LibraryList().Count(), 1);
    EXPECT_EQ(form.CurBG.FileName, "C:\\a.png");
    EXPECT_EQ(form.TrayIconMain.LastBalloon().Title, "Background Library Damaged");
    EXPECT_NE(form.TrayIconMain.LastBalloon().Text.find("1 line(s)"), std::string::npos);
    EXPECT_EQ(form.TrayIconMain.LastBalloon().Icon, win::BalloonIcon::Error);
  }
  EXPECT_EQ(ReadAll(dir.Path() + "tester\\bglib.cfg.bak"), damaged);
  EXPECT_EQ(ReadAll(dir.Path() + "tester\\bglib.cfg"), good + good);
}

TEST(Program, FailedSaveIsShownAndKeepsEveryOldFile) {
  TempDir dir;
  InstallInto(dir.Path());
  MessageBoxRecorder boxes;
  const std::string settingFile = dir.Path() + "tester\\setting.cfg";
  std::string before;
  HANDLE lock = INVALID_HANDLE_VALUE;
  {
    TFrmMain form(TestFormOptions(dir));
    ASSERT_TRUE(form.FormCreate());
    before = ReadAll(settingFile);
    form.Setting.ChangerMode = cmEveryNDays;
    form.Categories.Current = -1;
    // Another program holds the file open without letting it be replaced.
    lock = CreateFileA(settingFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  }
  CloseHandle(lock);
  EXPECT_EQ(ReadAll(settingFile), before);
  EXPECT_FALSE(Exists(settingFile + ".tmp"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].find(settingFile), std::string::npos) << boxes.boxes[0];
  EXPECT_EQ(boxes.boxes[0].find(".tmp"), std::string::npos) << boxes.boxes[0];
  // The files belong together: none was replaced, and the session's data is kept aside.
  TBGCategories saved;
  RecordFromBytes(ReadAll(dir.Path() + "tester\\category.cfg"), saved);
  EXPECT_NE(saved.Current, -1);
  const std::string unsaved = dir.Path() + "tester\\category.cfg.unsaved";
  EXPECT_NE(boxes.boxes[0].find(unsaved), std::string::npos) << boxes.boxes[0];
  RecordFromBytes(ReadAll(unsaved), saved);
  EXPECT_EQ(saved.Current, -1);
}

}  // namespace
}  // namespace tap::test
