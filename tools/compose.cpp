// Composes a wallpaper without Windows: a picture laid out by a position mode on a screen
// of a given size and desktop colour, written as a Windows bitmap.
//   compose [--full-decode] <picture> <position: 0..6 or its name> <width>x<height> <RRGGBB> <out.bmp>
// --full-decode turns off decoding at a reduced scale, to measure what that costs in quality.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "model/BGInfo.h"
#include "model/StdFileSystem.h"
#include "model/Text.h"
#include "render/BmpFile.h"
#include "render/Compose.h"

int main(int argc, char** argv) {
  const bool fullDecode = argc > 1 && std::string(argv[1]) == "--full-decode";
  if (fullDecode) {
    --argc;
    ++argv;
  }
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <picture> <position> <width>x<height> <RRGGBB> <out.bmp>\n", argv[0]);
    return 2;
  }
  int position = -1;
  for (int i = 0; i < tap::kBGPosCount; ++i)
    if (tap::SameTextAscii(argv[2], tap::kBGPosNames[i]) || std::string(argv[2]) == std::to_string(i)) position = i;
  int w = 0, h = 0;
  unsigned color = 0;
  if (position < 0 || std::sscanf(argv[3], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 30000 || h > 30000 ||
      std::sscanf(argv[4], "%6x", &color) != 1) {
    std::fprintf(stderr, "compose: bad position, size or colour\n");
    return 2;
  }
  try {
    tap::StdFileSystem fs;
    tap::TBitmap target;
    if (!tap::ComposePicture(fs, argv[1], static_cast<tap::TBGPos>(position), w, h, 0xFF000000u | color, target,
                             fullDecode)) {
      std::fprintf(stderr, "compose: \"%s\" cannot be read\n", argv[1]);
      return 1;
    }
    fs.WriteFile(argv[5], tap::BmpChunks(target));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compose: %s\n", e.what());
    return 1;
  }
  return 0;
}
