// A stopwatch for the start of a tray program: starts it, then asks its window, found by
// class, to answer a message until it answers promptly three times in a row (its message
// loop is running: its tray icon responds), and prints the milliseconds from the start to
// the first of those answers. The program is then ended.
//   starttime.exe <window class> <program> [its arguments]
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: starttime <window class> <program> [arguments]\n");
    return 2;
  }
  std::string command = std::string("\"") + argv[2] + "\"";
  for (int i = 3; i < argc; ++i) command += std::string(" ") + argv[i];
  LARGE_INTEGER frequency, started, now;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  QueryPerformanceCounter(&started);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %s\n", argv[2]);
    return 1;
  }
  auto elapsedMs = [&] {
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - started.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  };
  // A window can answer a message sent to it while it is itself sending one to another
  // thread (as adding a tray icon does) before its loop runs: one answer is not enough.
  int answered = 0;
  double first = 0;
  while (elapsedMs() < 120000) {
    HWND window = FindWindowA(argv[1], nullptr);
    DWORD_PTR result = 0;
    if (window && SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 50, &result)) {
      if (answered++ == 0) first = elapsedMs();
      if (answered == 3) break;
      Sleep(20);
    } else {
      answered = 0;
      Sleep(1);
    }
  }
  if (answered == 3) std::printf("%.0f\n", first);
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return answered == 3 ? 0 : 1;
}
