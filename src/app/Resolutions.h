// The 4:3 display modes offered by "Switch Screen Resolution", and their captions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tap {

struct DisplayMode {
  int Width = 0, Height = 0, BitsPerPixel = 0;
};

std::string ResolutionCaption(const DisplayMode& mode);
// The captions of the modes worth offering, in the order given, each once: the 4:3 ones,
// and the way back to the mode the program started in (startup), whatever its shape.
std::vector<std::string> ResolutionCaptions(const std::vector<DisplayMode>& modes,
                                            const std::optional<DisplayMode>& startup = std::nullopt);
// Reads a caption back; nothing when it does not hold three numbers.
std::optional<DisplayMode> ParseResolutionCaption(const std::string& caption);

}  // namespace tap
