// A stopwatch for scrolling the library window by a screen once the thumbnails of both
// screens are made: it finds the open window's list, then scrolls it a page down and a page
// up in turn (as a click in its scroll bar does), each followed by an update that returns
// once the list has painted what it now shows, and prints the median and the slowest of
// those in milliseconds.
//   scrolltime.exe [rounds]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

HWND FindList() {
  HWND window = FindWindowA(nullptr, "Background Library");
  return window ? FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
}

// One page of scrolling, then the paint it causes: UpdateWindow of another thread's window
// waits for that thread to paint.
double Scroll(HWND list, WORD page) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  SendMessageA(list, WM_VSCROLL, page, 0);
  UpdateWindow(list);
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  HWND list = FindList();
  if (!list) {
    std::fprintf(stderr, "no library window open\n");
    return 1;
  }
  // The second screen's thumbnails are made first, then both screens are in memory.
  const LRESULT top = SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
  Scroll(list, SB_PAGEDOWN);
  if (SendMessageA(list, LVM_GETTOPINDEX, 0, 0) == top) {
    std::fprintf(stderr, "the list did not scroll\n");
    return 1;
  }
  Sleep(8000);
  Scroll(list, SB_PAGEUP);
  Sleep(1000);
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    ms.push_back(Scroll(list, SB_PAGEDOWN));
    ms.push_back(Scroll(list, SB_PAGEUP));
  }
  if (SendMessageA(list, LVM_GETTOPINDEX, 0, 0) != top) {
    std::fprintf(stderr, "the list did not come back to where it was\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.1f %.1f\n", ms[ms.size() / 2], ms.back());
  return 0;
}
