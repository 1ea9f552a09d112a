// Helpers of the Win32 tests: temporary folders, files, child processes and the paths
// handed over by the test runner.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Form_Main.h"

namespace tap::test {

// Set from the command line: the program under test and the default record files.
extern std::string g_exePath;
// The setup program (empty: not given).
extern std::string g_setupPath;
extern std::string g_defaultsDir;
// The state file of the update check's loopback web server (empty: none was started).
extern std::string g_updateServerFile;

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }  // with a trailing backslash

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& data);
bool Exists(const std::string& path);
// Copies the program and the default record files into a folder: an install tree.
void InstallInto(const std::string& folder);
std::string UserFolderName();
// The bytes of settings that change nothing and look for no update by themselves.
std::string QuietSetting();
// A main form of this test process installed in the folder, for the user "tester".
MainFormOptions TestFormOptions(const TempDir& dir, std::vector<std::string> args = {});

// Runs a program to its end, handling this thread's messages meanwhile (so the program
// may send messages to windows of the test). Returns the exit code, or -1 on a time-out.
int RunProgram(const std::string& exe, const std::string& args, DWORD timeoutMs);
// The same in two steps: the process handle, then its exit code (-1 on a time-out).
HANDLE StartProgram(const std::string& exe, const std::string& args);
int WaitForProgram(HANDLE process, DWORD timeoutMs);
// Makes every message box a test failure (a box would wait for a person for ever).
void FailOnMessageBoxes();
// Answers every message box with answer, keeping the texts in seen (which must outlive
// the hook; FailOnMessageBoxes ends it).
void AnswerMessageBoxes(std::vector<std::string>& seen, int answer);
// Handles this thread's messages for a while.
void PumpMessages(DWORD milliseconds);

// The number of distinct colours the screen shows in a window's client area (1: it was
// never painted, or painted as one block).
int ScreenColours(HWND hwnd);
// Waits on a thread of its own for a top-level window of this caption to show (up to
// timeoutMs), lets it stand for settleMs, calls look with it and then presses button in it.
// The calling thread runs the window's modal loop meanwhile (a real message box).
class WindowWatcher {
 public:
  WindowWatcher(std::string caption, DWORD settleMs, std::function<void(HWND)> look, int button,
                DWORD timeoutMs = 10000);
  ~WindowWatcher();
  bool Seen() const { return seen_; }

 private:
  static DWORD WINAPI Watch(void* self);
  HANDLE thread_ = nullptr;
  std::string caption_;
  DWORD settleMs_, timeoutMs_;
  std::function<void(HWND)> look_;
  int button_;
  bool seen_ = false;
};

// The real program, installed into a fresh folder and started as a user starts it, driven
// through what a user does (the tray icon's clicks, keys, buttons) and looked at from
// outside. Its user's data folder is made first, with a quiet changer and any files given.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::pair<std::string, std::string>>& dataFiles = {});
  // Installed into a folder then made read-only (a bind mount, as root), with no data
  // beside it, as under Program Files: DataPath is then where the program is to keep its
  // data (the user's application data), empty at the start and removed at the end.
  struct ReadOnlyFolder {};
  explicit RunningProgram(ReadOnlyFolder);
  // The copy a setup program installed in folder (with a trailing backslash), its data
  // beside it; set quiet first if it has none yet.
  struct Installed {
    std::string Folder;
  };
  explicit RunningProgram(Installed installed);
  ~RunningProgram();  // ends it as the session's end does, if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Starts it (again) and waits until its tray icon can be clicked.
  void Start();
  const std::string& DataPath() const { return data_; }
  const std::string& InstallPath() const { return folder_; }
  HWND MainWindow() const;
  // A click of the tray icon as the taskbar reports it (WM_RBUTTONUP, NIN_BALLOONUSERCLICK...).
  void ClickTray(UINT mouseMessage) const;
  // Opens the tray menu and chooses an item by its caption, with the keys.
  void ChooseFromTrayMenu(const std::string& caption) const;
  // A visible top-level window of the program, of this class (or any) and caption (or
  // any), waited for; nullptr after timeoutMs.
  HWND WaitForWindow(const char* className, const char* caption, DWORD timeoutMs = 60000) const;
  // Waits for a window of the program to go.
  bool WaitUntilGone(HWND hwnd, DWORD timeoutMs = 30000) const;
  // Ends the session as Windows does at log-off; the program's answer, then whether it
  // ended within timeoutMs.
  bool LogOff(DWORD timeoutMs, bool* agreed = nullptr);
  bool Running() const;
  // Waits until it has handled what it was sent and waits for input again.
  void Settle() const;

 private:
  TempDir dir_;
  std::string folder_ = dir_.Path();  // where it is installed
  std::string data_;
  bool emptyLibrary_ = true;  // as started: pictures added meanwhile are not seen here
  std::string mounted_;       // the read-only bind mount over the install folder
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Presses a key in a window of another program (a posted key down and up).
void PressKey(HWND hwnd, WORD key);
// Clicks a button of another program.
void ClickButton(HWND dialog, int id);

// Runs a shell command line on the Unix side and returns what it printed.
std::string RunUnix(const std::string& script);
// The Unix file name of a Windows path.
std::string UnixPath(const std::string& windowsPath);

// The number of distinct colours the X server's own picture of the screen (not Wine's copy
// of it) holds in the window's rectangle; -1 when it cannot be taken.
int XScreenColours(HWND hwnd);
int XScreenColours(const RECT& screenRect);

// A window of another program that already holds Ctrl+Alt+B.
class HotkeyHolder {
 public:
  HotkeyHolder();
  ~HotkeyHolder();
  bool Held() const { return held_; }

 private:
  HWND hwnd_;
  bool held_;
};

}  // namespace tap::test
