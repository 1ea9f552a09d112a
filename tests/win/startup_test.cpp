// The tray program as a user meets it: first start, a second start, "autoexit", the Run
// value, damaged or missing data, and saving at the end.
#include <gtest/gtest.h>

#include "Support.h"
#include "app/AppIds.h"
#include "app/Form_Main.h"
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

TEST(Program, SecondStartNotifiesTheFirstAndEndsWithoutTouchingData) {
  TempDir first, second;
  InstallInto(first.Path());
  TFrmMain running(TestFormOptions(first));
  ASSERT_TRUE(running.FormCreate());
  ASSERT_EQ(FindWindowA(nullptr, kMainWindowCaption), running.Handle());

  InstallInto(second.Path());
  EXPECT_EQ(RunProgram(second.Path() + "tapestrel.exe", "", 60000), 0);
  EXPECT_FALSE(Exists(second.Path() + UserFolderName())) << "the second instance made a data folder";
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Title, "Tapestrel Already Loaded");
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Text,
            "Tapestrel 1.12 is already loaded.\rYou can only run one instance of this program.");
  EXPECT_EQ(running.TrayIconMain.LastBalloon().Icon, win::BalloonIcon::Info);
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
    form.BGList.Add(item);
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
    EXPECT_EQ(form.BGList.Count(), 1);
    EXPECT_EQ(form.CurBG.FileName, "C:\\a.png");
    EXPECT_EQ(form.TrayIconMain.LastBalloon().Title, "Background Library Damaged");
    EXPECT_NE(form.TrayIconMain.LastBalloon().Text.find("1 line(s)"), std::string::npos);
    EXPECT_EQ(form.TrayIconMain.LastBalloon().Icon, win::BalloonIcon::Error);
  }
  EXPECT_EQ(ReadAll(dir.Path() + "tester\\bglib.cfg.bak"), damaged);
  EXPECT_EQ(ReadAll(dir.Path() + "tester\\bglib.cfg"), good + good);
}

TEST(Program, FailedSaveIsShownAndKeepsTheOldFile) {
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
  EXPECT_NE(boxes.boxes[0].find("setting.cfg"), std::string::npos) << boxes.boxes[0];
  TBGCategories saved;  // the files that could be written were
  RecordFromBytes(ReadAll(dir.Path() + "tester\\category.cfg"), saved);
  EXPECT_EQ(saved.Current, -1);
  EXPECT_TRUE(Exists(dir.Path() + "tester\\bglib.cfg"));
}

}  // namespace
}  // namespace tap::test
