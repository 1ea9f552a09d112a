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
// Finds the title and the format in a record's file name again; called whenever FileName
// is set.
void UpdateBGTexts(TBGItem& item);
// The texts the library shows of a record: "4000 x 3000", "JPEG" (none for a file of no
// known type), "2441 KB".
std::string DimText(const TBGItem& item);
std::string_view TypeText(const TBGItem& item);
std::string SizeText(const TBGItem& item);

}  // namespace tap
