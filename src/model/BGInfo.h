// What is known of a background from its file name: type, position names and the derived
// display texts. (Its facts from the picture file are read where the loader lives.)
#pragma once

#include <string>
#include <string_view>

#include "model/Definitions.h"

namespace tap {

extern const char* const kBGPosNames[kBGPosCount];

// The extension of a file name from its last "." (empty when no "." follows the last
// "\" or ":"), with ASCII letters lower-cased.
std::string GetFileExt(std::string_view fileName);
TBGType GetBGType(std::string_view fileName);
// The parts of a full file name: its folder with the trailing "\" (empty when none), its
// name with the extension, and the extension as written with its "." (empty when none).
std::string FileFolder(std::string_view fileName);
std::string FileNameOnly(std::string_view fileName);
std::string FileExtension(std::string_view fileName);
// Sets name to the position's name; a code outside 0..7 leaves it unchanged.
void GetBGPosName(int code, std::string& name);
void UpdateBGTexts(TBGItem& item);

}  // namespace tap
