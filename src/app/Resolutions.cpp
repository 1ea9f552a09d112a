/*
 * Turns display modes into menu captions and a chosen caption back into a mode. The caption is the
 * only link between the two, so its format and the parser must change together.
 */
#include "app/Resolutions.h"

#include <cmath>

#include "model/Text.h"

namespace tap {

std::string ResolutionCaption(const DisplayMode& m) {
  return Format("%d x %d x %d-bit", m.Width, m.Height, m.BitsPerPixel);
}

std::vector<std::string> ResolutionCaptions(const std::vector<DisplayMode>& modes,
                                            const std::optional<DisplayMode>& startup) {
  std::vector<std::string> captions;
  bool startupListed = false;
  for (const DisplayMode& m : modes) {
    const bool isStartup =
        startup && m.Width == startup->Width && m.Height == startup->Height && m.BitsPerPixel == startup->BitsPerPixel;
    startupListed = startupListed || isStartup;
    if (!isStartup) {
      // The height test also guards the division below. The start-up mode skips these filters.
      if (m.Width < 640 || m.BitsPerPixel < 8 || m.Height <= 0) continue;
      // 1024 x 768 passes; 1280 x 1024 gives 1.25 and is left out.
      if (std::fabs(static_cast<double>(m.Width) / m.Height - 1.3333333333333333) > 0.01) continue;
    }
    const std::string caption = ResolutionCaption(m);
    bool listed = false;
    for (const std::string& c : captions) listed = listed || SameTextAscii(c, caption);
    if (!listed) captions.push_back(caption);
  }
  // A start-up mode the display no longer lists is offered last.
  if (startup && !startupListed && startup->Width > 0 && startup->Height > 0)
    captions.push_back(ResolutionCaption(*startup));
  return captions;
}

std::optional<DisplayMode> ParseResolutionCaption(const std::string& caption) {
  size_t pos = 0;
  auto number = [&](int& out) {
    const size_t start = pos;
    int64_t v = 0;
    // Stopping once v reaches 1000000 keeps the result to seven digits, which fit an int.
    while (pos < caption.size() && caption[pos] >= '0' && caption[pos] <= '9' && v < 1000000)
      v = v * 10 + (caption[pos++] - '0');
    out = static_cast<int>(v);
    return pos > start;
  };
  DisplayMode m;
  if (!number(m.Width)) return std::nullopt;
  // Separators are skipped unchecked: in "800 x 600 x 32-bit" the numbers start at 0, 6 and 12.
  // Past the end, number finds no digit and fails.
  pos += 3;  // " x "
  if (!number(m.Height)) return std::nullopt;
  pos += 3;
  if (!number(m.BitsPerPixel)) return std::nullopt;
  return m;
}

}  // namespace tap
