// What is known of a background from its file name: type, position names and the derived
// display texts. (Its facts from the picture file are read where the loader lives.)
#pragma once

#include <string>
#include <string_view>

#include "model/Definitions.h"
#include "model/Paths.h"

namespace tap {

extern const char* const kBGPosNames[kBGPosCount];

TBGType GetBGType(std::string_view fileName);
// Sets name to the position's name; a code outside 0..7 leaves it unchanged.
void GetBGPosName(int code, std::string& name);
void UpdateBGTexts(TBGItem& item);

}  // namespace tap
