// The program's entry: one instance per session, the hidden main window, the message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "app/AppIds.h"
#include "app/Form_Main.h"
#include "win/Dialog.h"
#include "win/Win32Util.h"

namespace {

// Looks for a running instance by its main window's caption and tells it that another
// start was attempted; either way the named mutex is created and held until the end.
bool IsAlreadyRunning() {
  HWND other = FindWindowA(nullptr, tap::kMainWindowCaption);
  if (other) {
    DWORD_PTR result;
    // Sent, so it is handled before this process goes on; a hung instance cannot hang us.
    SendMessageTimeoutA(other, tap::kWmAlreadyRunning, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
  }
  CreateMutexA(nullptr, FALSE, tap::kMutexName);
  return other != nullptr;
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  for (int i = 1; i < __argc; ++i) args.emplace_back(__argv[i]);
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The Active Desktop object needs a single-threaded apartment on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&icc);
  int exitCode = 0;
  if (!IsAlreadyRunning()) {
    tap::MainFormOptions options;
    options.ExeFileName = tap::win::ModuleFileName();
    options.Args = Arguments();
    options.UserName = tap::win::UserName();
    tap::TFrmMain main(std::move(options));
    if (main.FormCreate()) {
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (tap::win::IsModelessDialogMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      exitCode = static_cast<int>(msg.wParam);
    } else {
      exitCode = 1;
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
