// Composes a wallpaper without Windows: a picture laid out by a position mode on a screen
// of a given size and desktop colour, written as a Windows bitmap.
//   compose [--full-decode] [--threads=N] <picture> <position: 0..7 or its name> <screen> <RRGGBB> <out.bmp>
// The screen is <width>x<height>, or a desktop of several monitors given as
// <width>x<height>+<x>+<y> each, separated by commas, the primary first (the same
// background on each). The file is composed and saved as the program's wallpaper file is.
// --full-decode (one screen) turns off decoding at a reduced scale, to measure what that
// costs in quality. As for the wallpaper a user waits for, decoding runs on every core
// (restart bands, rows decoded ahead, the rows below the shown part looked at while the
// file is saved) unless --threads says how many threads.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "model/BGInfo.h"
#include "model/StdFileSystem.h"
#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"

namespace {

// The monitors of a desktop such as "3840x2160+0+0,1080x1920-1080+0"; empty when the
// text is not one.
std::vector<tap::MonitorRect> ParseDesktop(const std::string& text) {
  std::vector<tap::MonitorRect> monitors;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    tap::MonitorRect m;
    char sx = 0, sy = 0;
    int n = 0;
    const std::string part = text.substr(start, end - start);
    if (std::sscanf(part.c_str(), "%dx%d%c%d%c%d%n", &m.W, &m.H, &sx, &m.X, &sy, &m.Y, &n) != 6 ||
        static_cast<size_t>(n) != part.size() || (sx != '+' && sx != '-') || (sy != '+' && sy != '-') || m.W <= 0 ||
        m.H <= 0 || m.W > 30000 || m.H > 30000)
      return {};
    if (sx == '-') m.X = -m.X;
    if (sy == '-') m.Y = -m.Y;
    monitors.push_back(m);
    start = end + 1;
  }
  return monitors;
}

}  // namespace

int main(int argc, char** argv) {
  bool fullDecode = false;
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  const char* const self = argv[0];
  for (; argc > 1 && std::string(argv[1]).rfind("--", 0) == 0; --argc, ++argv) {
    const std::string option = argv[1];
    if (option == "--full-decode") {
      fullDecode = true;
    } else if (option.rfind("--threads=", 0) == 0 && std::atoi(option.c_str() + 10) > 0) {
      threads = std::atoi(option.c_str() + 10);
    } else {
      argc = 0;
      break;
    }
  }
  tap::SetDecodeThreads(threads);
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: %s [--full-decode] [--threads=N] <picture> <position> <width>x<height> <RRGGBB> <out.bmp>\n",
                 self);
    return 2;
  }
  int position = -1;
  for (int i = 0; i < tap::kBGPosCount; ++i)
    if (tap::SameTextAscii(argv[2], tap::kBGPosNames[i]) || std::string(argv[2]) == std::to_string(i)) position = i;
  int w = 0, h = 0;
  unsigned color = 0;
  const std::string screen = argv[3];
  const bool desktop = screen.find_first_of("+-") != std::string::npos;
  const std::vector<tap::MonitorRect> monitors = desktop ? ParseDesktop(screen) : std::vector<tap::MonitorRect>{};
  if (position < 0 || std::sscanf(argv[4], "%6x", &color) != 1 || (desktop && monitors.empty()) ||
      (!desktop && (std::sscanf(argv[3], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 30000 || h > 30000))) {
    std::fprintf(stderr, "compose: bad position, size or colour\n");
    return 2;
  }
  try {
    tap::StdFileSystem fs;
    if (fullDecode && !desktop) {
      tap::TBitmap target;
      if (!tap::ComposePicture(fs, argv[1], static_cast<tap::TBGPos>(position), w, h, 0xFF000000u | color, target,
                               fullDecode)) {
        std::fprintf(stderr, "compose: \"%s\" cannot be read\n", argv[1]);
        return 1;
      }
      fs.WriteFile(argv[5], tap::BmpChunks(target));
      return 0;
    }
    // As the program composes its wallpaper file, without installing it.
    tap::FixedDesktop desk(desktop ? monitors : std::vector<tap::MonitorRect>{{0, 0, w, h}}, 0xFF000000u | color);
    tap::TBGItem item;
    item.FileName = argv[1];
    item.Position = static_cast<tap::TBGPos>(position);
    const tap::ComposedFile out =
        tap::ComposeWallpaperFile({&item}, tap::TBGSetting{}, tap::TMonitorSetting{}, argv[5], fs, desk, {});
    if (!out.Notices.empty()) {
      std::fprintf(stderr, "compose: %s\n", out.Notices[0].Text.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compose: %s\n", e.what());
    return 1;
  }
  return 0;
}
