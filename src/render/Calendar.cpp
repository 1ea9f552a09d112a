#include "render/Calendar.h"

namespace tap {

// Calendar styles are not drawn yet; the wallpaper is composed without one.
bool DrawCalendar(TBitmap&, const TBGSetting&, const std::string&) { return true; }

}  // namespace tap
