// The contents of the default record files installed beside the program.
#pragma once

#include "model/Records.h"

namespace tap {

extern const char* const kDefaultCalendarStyle;

TBGSetting MakeDefaultSetting();
TBGCategories MakeDefaultCategories();
TLibOption MakeDefaultLibOption();

}  // namespace tap
