// The contents of the default record files installed beside the program.
#pragma once

#include "model/Records.h"

namespace tap {

extern const char* const kDefaultCalendarStyle;

TBGSetting MakeDefaultSetting();
TBGCategories MakeDefaultCategories();
TLibOption MakeDefaultLibOption();
// The width a column is shown at (pixels at 96 dpi): the stored one, or, where none was
// ever set (0, or a width no one could have dragged), the column's default.
int ShownColumnWidth(const TLibColumn& column);

}  // namespace tap
