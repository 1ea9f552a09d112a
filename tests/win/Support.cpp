#include "Support.h"

#include <set>

#include <shellapi.h>

#include <filesystem>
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

// Wide names throughout: the trees hold names in any script, and deeper than MAX_PATH.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(dir + name + L"\\");
      else {
        SetFileAttributesW((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((dir + name).c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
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

TempDir::~TempDir() { RemoveTree(L"\\\\?\\" + win::ToWide(path_)); }

std::string ReadAll(const std::string& path) {
  std::ifstream f(std::filesystem::path(win::LongPath(path)), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream f(std::filesystem::path(win::LongPath(path)), std::ios::binary | std::ios::trunc);
  f << data;
}

bool Exists(const std::string& path) { return GetFileAttributesW(win::LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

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
  // Composing ahead would read and write files behind the back of tests of other things;
  // the tests of it turn it on.
  o.PrepareAhead = false;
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

int ScreenColours(HWND hwnd) {
  RECT r;
  if (!GetClientRect(hwnd, &r) || r.right <= 0 || r.bottom <= 0) return 0;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const int w = r.right, h = r.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);  // what the display shows
  GdiFlush();
  std::set<uint32_t> colours;
  const auto* p = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) colours.insert(p[i] & 0xFFFFFF);
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return static_cast<int>(colours.size());
}

WindowWatcher::WindowWatcher(std::string caption, DWORD settleMs, std::function<void(HWND)> look, int button,
                             DWORD timeoutMs)
    : caption_(std::move(caption)), settleMs_(settleMs), timeoutMs_(timeoutMs), look_(std::move(look)),
      button_(button) {
  thread_ = CreateThread(
      nullptr, 0,
      [](void* arg) -> DWORD {
        auto* self = static_cast<WindowWatcher*>(arg);
        HWND found = nullptr;
        for (DWORD waited = 0; waited < self->timeoutMs_ && !found; waited += 20) {
          found = FindWindowA("#32770", self->caption_.c_str());
          if (!found || !IsWindowVisible(found)) found = nullptr, Sleep(20);
        }
        if (!found) return 0;
        self->seen_ = true;
        Sleep(self->settleMs_);
        if (self->look_) self->look_(found);
        PostMessageA(found, WM_COMMAND, static_cast<WPARAM>(self->button_), 0);
        return 0;
      },
      this, 0, nullptr);
}

WindowWatcher::~WindowWatcher() {
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

}  // namespace tap::test
