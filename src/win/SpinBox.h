// Up-down controls and the number boxes they are paired with.
#pragma once

#include <windows.h>

namespace tap::win {

// The number an up-down control's box shows, held to the control's limits (a typed number
// may lie outside them); the control's own position when the box holds no number.
int SpinBoxValue(HWND spin);

}  // namespace tap::win
