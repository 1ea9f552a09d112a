// The setup program, run as users and scripts run it: silently, into a folder of the test's,
// over a running copy, on a disk that fills, and on a Windows too old. These tests need a
// Wine that runs the 32-bit setup (scripts/wine32.sh).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "../native/Pictures.h"
#include "Support.h"
#include "Version.h"
#include "model/AppIds.h"
#include "resources/resource.h"
#include "win/Registry.h"

namespace tap::test {
namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapestrel";
constexpr const char* kPictureTypes[] = {".bmp", ".gif", ".jpg", ".jpeg", ".png"};
constexpr DWORD kSetupTimeoutMs = 300000;
// A few of the program's files, from each of its folders.
constexpr const char* kProgramFiles[] = {"tapestrel.exe", "uninstall.exe", "setting.cfg", "help\\index.htm",
                                         "calendars\\Glass.ini"};

std::string VerbKey(const char* type) {
  return std::string("Software\\Classes\\SystemFileAssociations\\") + type + "\\shell\\Tapestrel.Add";
}

std::string ShortcutPath() {
  char programs[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, programs);
  return std::string(programs) + "\\Tapestrel.lnk";
}

int RunSetup(const std::string& folder) {
  // NSIS takes the folder unquoted, last, without its trailing backslash.
  return RunProgram(g_setupPath, "/S /D=" + folder.substr(0, folder.size() - 1), kSetupTimeoutMs);
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  for (DWORD waited = 0; !done(); waited += 200) {
    if (waited >= timeoutMs) return false;
    Sleep(200);
  }
  return true;
}

// The main window of a Tapestrel that runs from folder, waited for.
HWND MainWindowOf(const std::string& folder, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        found = nullptr;
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, nullptr, kMainWindowCaption)) != nullptr;) {
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
          char path[MAX_PATH] = {};
          DWORD size = MAX_PATH;
          if (process && QueryFullProcessImageNameA(process, 0, path, &size) &&
              lstrcmpiA(path, (folder + "tapestrel.exe").c_str()) == 0)
            found = w;
          if (process) CloseHandle(process);
        }
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

void ExpectInstalled(const std::string& folder) {
  for (const char* file : kProgramFiles) EXPECT_TRUE(Exists(folder + file)) << file;
  EXPECT_FALSE(Exists(folder + "~setup"));
  EXPECT_FALSE(Exists(folder + "tapestrel.exe.setup-old"));
  EXPECT_TRUE(Exists(ShortcutPath()));
  const std::string exe = folder + "tapestrel.exe";
  const std::string location = folder.substr(0, folder.size() - 1);
  const struct {
    const char* name;
    std::string value;
  } values[] = {{"DisplayName", "Tapestrel"},
                {"DisplayVersion", TAP_VERSION},
                {"Publisher", "Tapestrel"},
                {"DisplayIcon", exe + ",0"},
                {"InstallLocation", location},
                {"UninstallString", "\"" + folder + "uninstall.exe\""},
                {"QuietUninstallString", "\"" + folder + "uninstall.exe\" /S"}};
  for (const auto& v : values)
    EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, kUninstallKey, v.name), v.value) << v.name;
  DWORD size = 0, bytes = sizeof size;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize", RRF_RT_REG_DWORD, nullptr, &size, &bytes),
            ERROR_SUCCESS);
  EXPECT_GT(size, 1000u);  // KB
  for (const char* type : kPictureTypes) {
    SCOPED_TRACE(type);
    EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, VerbKey(type).c_str(), ""), "Add to Tapestrel");
    EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, VerbKey(type).c_str(), "MultiSelectModel"), "Player");
    EXPECT_EQ(win::RegReadString(HKEY_CURRENT_USER, (VerbKey(type) + "\\command").c_str(), ""),
              "\"" + exe + "\" /add \"%1\"");
  }
}

// Install, use, upgrade over the running copy, uninstall: the program is there and works,
// the upgrade keeps every user's file, and the uninstall leaves the data and nothing else.
TEST(Setup, InstallsUpgradesAndUninstallsKeepingTheData) {
  ASSERT_FALSE(g_setupPath.empty()) << "--setup= not given";
  TempDir dir;
  const std::string folder = dir.Path() + "Tapestrel\\";
  ASSERT_EQ(RunSetup(folder), 0);
  ExpectInstalled(folder);
  EXPECT_EQ(ReadAll(folder + "tapestrel.exe"), ReadAll(g_exePath));  // this Windows' build

  std::string data;
  {
    RunningProgram program(RunningProgram::Installed{folder});
    data = program.DataPath();
    ASSERT_TRUE(program.Running());
    // Explorer's verb on two selected pictures: one start each, at once.
    WriteAll(dir.Path() + "one.jpg", MakeJpeg(Pattern(64, 48)));
    WriteAll(dir.Path() + "two.png", MakePng(32, 32, std::vector<uint32_t>(32 * 32, 0xFF3366CCu)));
    HANDLE starts[2];
    int i = 0;
    for (const char* name : {"one.jpg", "two.png"})
      starts[i++] = StartProgram(folder + "tapestrel.exe", "/add \"" + dir.Path() + name + "\"");
    for (HANDLE start : starts) {
      EXPECT_EQ(WaitForProgram(start, 30000), 0);
      CloseHandle(start);
    }
    // Both files in one wizard.
    const HWND wizard = program.WaitForWindow("#32770", "Add Background Wizard");
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(wizard, IDOK)) != FALSE; }, 30000));  // prepared
    char title[64] = {};
    GetDlgItemTextA(wizard, IDC_ADD_TITLE, title, sizeof title);
    EXPECT_STREQ(title, "Background 1 of 2");
    ClickButton(wizard, IDOK);
    ASSERT_TRUE(program.WaitUntilGone(wizard));
    // The pictures were added through the library's window, which stays open; it changes no
    // background until closed.
    const HWND library = program.WaitForWindow("#32770", "Background Library");
    ASSERT_NE(library, nullptr);
    ClickButton(library, IDC_LIB_CLOSE);
    ASSERT_TRUE(program.WaitUntilGone(library));
    // The switch that changes the background, to the running copy.
    EXPECT_EQ(RunProgram(folder + "tapestrel.exe", "/next", 30000), 0);
    // Read where Windows keeps it: this process's own copy of the setting is not told.
    std::string wallpaper;
    EXPECT_TRUE(WaitFor(
        [&] {
          wallpaper = win::RegReadString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper").value_or("");
          return wallpaper.rfind(data, 0) == 0 && Exists(wallpaper);
        },
        30000))
        << wallpaper;

    // A site's own defaults and a user's own calendar style, beside the program.
    WriteAll(folder + "setting.cfg", ReadAll(data + "setting.cfg"));
    WriteAll(folder + "calendars\\Mine.ini", "[Mine]\r\n");
    WriteAll(folder + "calendars\\Mine.bmp", "BM");
    // The upgrade ends the running copy as log-off does (so it saves), and starts it again.
    ASSERT_EQ(RunSetup(folder), 0);
    EXPECT_FALSE(program.Running());
  }
  ExpectInstalled(folder);
  const std::string library = ReadAll(data + "bglib.cfg");
  EXPECT_NE(library.find(dir.Path() + "one.jpg"), std::string::npos) << library;
  EXPECT_NE(library.find(dir.Path() + "two.png"), std::string::npos) << library;
  EXPECT_EQ(ReadAll(folder + "setting.cfg"), ReadAll(data + "setting.cfg"));
  EXPECT_EQ(ReadAll(folder + "calendars\\Mine.ini"), "[Mine]\r\n");
  const HWND restarted = MainWindowOf(folder, 60000);
  ASSERT_NE(restarted, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(restarted, &pid);
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);

  // Uninstall: the running copy ends first; its start with Windows goes with it.
  ASSERT_TRUE(win::RegWriteString(HKEY_CURRENT_USER, kRunKey, kRunValueName, "\"" + folder + "tapestrel.exe\""));
  ASSERT_EQ(RunProgram(folder + "uninstall.exe", "/S", kSetupTimeoutMs), 0);
  // The uninstaller goes on from a copy of itself, to be able to remove itself.
  EXPECT_TRUE(WaitFor([&] { return !Exists(folder + "uninstall.exe"); }, kSetupTimeoutMs));
  Sleep(2000);  // its last steps
  for (const char* file : kProgramFiles) EXPECT_FALSE(Exists(folder + file)) << file;
  EXPECT_FALSE(Exists(folder + "help"));
  EXPECT_TRUE(Exists(folder + "calendars\\Mine.ini"));  // the user's, like the data
  EXPECT_NE(ReadAll(data + "bglib.cfg").find(dir.Path() + "one.jpg"), std::string::npos);
  // It was asked to end, and did, before its files went.
  DWORD code = STILL_ACTIVE;
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process);
  EXPECT_FALSE(Exists(ShortcutPath()));
  EXPECT_FALSE(win::RegReadString(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"));
  for (const char* type : kPictureTypes)
    EXPECT_FALSE(win::RegReadString(HKEY_CURRENT_USER, VerbKey(type).c_str(), "")) << type;
  EXPECT_FALSE(win::RegReadString(HKEY_CURRENT_USER, kRunKey, kRunValueName));
}

// A disk that fills: a first install leaves nothing behind, and an upgrade that cannot
// unpack leaves the copy that was there whole and working.
TEST(Setup, AFullDiskLeavesNothingHalfInstalled) {
  ASSERT_FALSE(g_setupPath.empty()) << "--setup= not given";
  TempDir dir;
  const std::string mount = UnixPath(dir.Path()) + "disk";
  // The program's tree is about 4.5 MB: room for one copy, not for a second beside it.
  RunUnix("mkdir -p '" + mount + "' && mount -t tmpfs -o size=7m tmpfs '" + mount + "'");
  struct Unmount {
    std::string path;
    ~Unmount() { RunUnix("umount '" + path + "'"); }
  } unmount{mount};
  const std::string disk = dir.Path() + "disk\\";

  RegDeleteTreeA(HKEY_CURRENT_USER, kUninstallKey);  // an earlier test's, had it failed
  const std::string ballast = disk + "ballast";
  WriteAll(ballast, std::string(4 * 1024 * 1024, 'x'));
  const std::string fresh = disk + "Fresh\\";
  EXPECT_NE(RunSetup(fresh), 0);
  EXPECT_FALSE(Exists(fresh));
  EXPECT_FALSE(win::RegReadString(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"));
  DeleteFileA(ballast.c_str());

  const std::string folder = disk + "Tapestrel\\";
  ASSERT_EQ(RunSetup(folder), 0);
  const std::string exe = ReadAll(folder + "tapestrel.exe");
  WriteAll(folder + "help\\index.htm", "the old help");  // to tell the old copy from the new
  EXPECT_NE(RunSetup(folder), 0);
  EXPECT_EQ(ReadAll(folder + "help\\index.htm"), "the old help");
  EXPECT_EQ(ReadAll(folder + "tapestrel.exe"), exe);
  EXPECT_FALSE(Exists(folder + "~setup"));
  EXPECT_FALSE(Exists(folder + "tapestrel.exe.setup-old"));
  {
    RunningProgram program(RunningProgram::Installed{folder});
    EXPECT_TRUE(program.Running());
  }
  EXPECT_EQ(RunProgram(folder + "uninstall.exe", "/S", kSetupTimeoutMs), 0);
  EXPECT_TRUE(WaitFor([&] { return !Exists(folder + "uninstall.exe"); }, kSetupTimeoutMs));
}

// A folder the user cannot write: the setup says so, and leaves nothing there.
TEST(Setup, AFolderThatCannotBeWrittenIsRefused) {
  ASSERT_FALSE(g_setupPath.empty()) << "--setup= not given";
  TempDir dir;
  const std::string folder = UnixPath(dir.Path()) + "locked";
  RunUnix("mkdir -p '" + folder + "' && mount --bind '" + folder + "' '" + folder + "' && mount -o remount,ro,bind '" +
          folder + "'");
  struct Unmount {
    std::string path;
    ~Unmount() { RunUnix("umount '" + path + "'"); }
  } unmount{folder};
  EXPECT_EQ(RunSetup(dir.Path() + "locked\\Tapestrel\\"), 5);
  EXPECT_FALSE(Exists(dir.Path() + "locked\\Tapestrel"));
}

// On a Windows older than the program needs, the setup says so and installs nothing.
TEST(Setup, RefusesAWindowsTooOld) {
  ASSERT_FALSE(g_setupPath.empty()) << "--setup= not given";
  const std::string name = g_setupPath.substr(g_setupPath.find_last_of('\\') + 1);
  const std::string key = "Software\\Wine\\AppDefaults\\" + name;
  ASSERT_TRUE(win::RegWriteString(HKEY_CURRENT_USER, key.c_str(), "Version", "winxp"));
  TempDir dir;
  EXPECT_EQ(RunSetup(dir.Path() + "Tapestrel\\"), 4);
  EXPECT_FALSE(Exists(dir.Path() + "Tapestrel"));
  RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace tap::test
