#include "Support.h"

#include <shellapi.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "win/Dialog.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"
#include "win/Win32Util.h"

namespace tap::test {

std::string g_exePath;
std::string g_defaultsDir;
std::string g_updateServerFile;

namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(dir + name + "\\");
      else {
        SetFileAttributesA((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((dir + name).c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  static int counter = 0;
  for (;;) {
    path_ = std::string(base) + "tapestrel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path_);
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void InstallInto(const std::string& folder) {
  if (!CopyFileA(g_exePath.c_str(), (folder + "tapestrel.exe").c_str(), FALSE))
    throw std::runtime_error("cannot copy " + g_exePath);
  for (const char* name : {"setting.cfg", "category.cfg", "liboption.cfg"})
    if (!CopyFileA((g_defaultsDir + name).c_str(), (folder + name).c_str(), FALSE))
      throw std::runtime_error("cannot copy " + g_defaultsDir + name);
}

MainFormOptions TestFormOptions(const TempDir& dir, std::vector<std::string> args) {
  MainFormOptions o;
  o.ExeFileName = dir.Path() + "tapestrel.exe";
  o.Args = std::move(args);
  o.UserName = "tester";
  return o;
}

std::string UserFolderName() { return win::UserName().value_or("All Users"); }

void FailOnMessageBoxes() {
  win::SetMessageBoxHook([](const std::string& text, const std::string& caption, UINT) {
    ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    return IDOK;
  });
}

void AnswerMessageBoxes(std::vector<std::string>& seen, int answer) {
  win::SetMessageBoxHook([&seen, answer](const std::string& text, const std::string&, UINT) {
    seen.push_back(text);
    return answer;
  });
}

HotkeyHolder::HotkeyHolder() {
  hwnd_ = CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  held_ = RegisterHotKey(hwnd_, 1, MOD_CONTROL | MOD_ALT, 'B');
}

HotkeyHolder::~HotkeyHolder() {
  UnregisterHotKey(hwnd_, 1);
  DestroyWindow(hwnd_);
}

void PumpMessages(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (win::IsModelessDialogMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    win::RunIdleUpdaters();  // as the program's loop does when its queue runs empty
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

HANDLE StartProgram(const std::string& exe, const std::string& args) {
  std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw std::runtime_error("cannot start " + exe);
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

int WaitForProgram(HANDLE process, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return -1;
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(process, &exitCode);
      return static_cast<int>(exitCode);
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (win::IsModelessDialogMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    win::RunIdleUpdaters();  // as the program's loop does when its queue runs empty
  }
}

int RunProgram(const std::string& exe, const std::string& args, DWORD timeoutMs) {
  const HANDLE process = StartProgram(exe, args);
  const int code = WaitForProgram(process, timeoutMs);
  if (code == -1) TerminateProcess(process, 99);
  CloseHandle(process);
  return code;
}

}  // namespace tap::test
