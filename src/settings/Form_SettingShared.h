// What the Settings dialog's files share.
#pragma once

#include <windows.h>

namespace tap::settingsform {

constexpr UINT kWmCheckResult = WM_APP + 20;  // the manual check's result is in its mailbox

}  // namespace tap::settingsform
