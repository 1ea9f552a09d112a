// What is known of a background from its file name and its file: type, position names,
// the derived display texts and the refresh from the picture file.
#pragma once

#include <string>
#include <string_view>

#include "model/Definitions.h"
#include "model/FileSystem.h"

namespace tap {

extern const char* const kBGPosNames[kBGPosCount];

// The extension of a file name from its last "." (empty when no "." follows the last
// "\" or ":"), with ASCII letters lower-cased.
std::string GetFileExt(std::string_view fileName);
TBGType GetBGType(std::string_view fileName);
// Sets name to the position's name; a code outside 0..6 leaves it unchanged.
void GetBGPosName(int code, std::string& name);
void UpdateBGTexts(TBGItem& item);
// Refreshes FileName, FileSize, Width and Height from the file; never fails.
void ReadBGInfo(TBGItem& item, const std::string& fileName, IFileSystem& fs);

}  // namespace tap
