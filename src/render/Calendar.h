// The desktop calendar drawn onto a composed wallpaper.
#pragma once

#include <string>

#include "model/Records.h"
#include "render/Bitmap.h"

namespace tap {

// Draws the chosen calendar style onto the target; false when the style cannot be used.
bool DrawCalendar(TBitmap& target, const TBGSetting& settings, const std::string& title);

}  // namespace tap
