// Calendar texts drawn with GDI: the named font at its size in points, bold and italic as
// asked, in its colour, with a transparent background.
#pragma once

#include "render/Calendar.h"

namespace tap::win {

class GdiTextPainter : public ITextPainter {
 public:
  std::string WriteText(TBitmap& bitmap, const TCalItem& item, const std::string& text) override;
};

// Month and weekday names of the user's language settings.
CalendarNames LocaleCalendarNames();

}  // namespace tap::win
