// The program's entry: one instance per session, the hidden main window, the message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Form_Main.h"
#include "model/AppIds.h"
#include "render/PictureLoader.h"
#include "win/Dialog.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"
#include "win/MessageLoop.h"
#include "win/Win32Util.h"

namespace {

// The named mutex decides which process is the instance, before anything else happens:
// of several starts at once exactly one creates it. It is held until the process ends. A
// later start tells the running instance, whose window may still be being created, or
// which may still be reading its library (Explorer's verb starts the program once for each
// selected file, all at once): it hands over its switches (switches), or says that it was
// started again, trying for a while.
bool IsAlreadyRunning(const std::string& switches) {
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, tap::kMutexName);
  const DWORD error = GetLastError();
  if (mutex ? error != ERROR_ALREADY_EXISTS : error != ERROR_ACCESS_DENIED) return false;
  const ULONGLONG end = GetTickCount64() + 30000;
  do {
    if (HWND other = FindWindowA(nullptr, tap::kMainWindowCaption)) {
      DWORD_PTR result = 0;
      // Sent, so it is handled before this process ends; a hung instance cannot hang us.
      LRESULT sent;
      if (switches.empty()) {
        sent = SendMessageTimeoutW(other, tap::kWmAlreadyRunning, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
      } else {
        COPYDATASTRUCT data{tap::kCopyDataArguments, static_cast<DWORD>(switches.size()),
                            const_cast<char*>(switches.data())};
        sent = SendMessageTimeoutW(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                                   &result);
      }
      if (sent) break;
    }
    Sleep(100);
  } while (GetTickCount64() < end);
  return true;
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(tap::win::FromWide(argv[i]));
    LocalFree(argv);
  }
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before any record file is read: names the system's code page holds are stored in it.
  tap::SetAnsiCodePage(tap::win::SystemCodePage());
  // The wallpaper the user waits for is composed on this thread, on every core.
  tap::SetDecodeThreads(static_cast<int>(std::thread::hardware_concurrency()));
  // The Active Desktop object needs a single-threaded apartment on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  tap::win::InitControlClasses();
  int exitCode = 0;
  const std::vector<std::string> args = Arguments();
  const tap::CommandLine line = tap::ParseCommandLine(args);
  if (!line.Ok()) tap::win::ShowInfo("%s", line.Error.c_str());
  const bool switches = line.Ok() && !line.Switches.empty();
  if (!IsAlreadyRunning(switches ? tap::PackArguments(args) : std::string())) {
    tap::MainFormOptions options;
    options.ExeFileName = tap::win::ModuleFileName();
    options.Args = args;
    options.UserName = tap::win::UserName();
    options.AppDataFolder = tap::win::RoamingAppDataFolder();
    options.LoadLibraryLater = true;
    tap::TFrmMain main(std::move(options));
    if (main.FormCreate()) {
      exitCode = tap::win::RunMessageLoop();
    } else {
      exitCode = 1;
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
