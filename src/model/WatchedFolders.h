// Folders whose pictures join the library by themselves, kept in an INI file that other
// tools can write too: one section a folder ("[Folder1]", "[Folder2]", ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Definitions.h"
#include "model/Paths.h"
#include "model/Records.h"

namespace tap {

struct TWatchedFolder {
  std::string Path;      // with a trailing backslash
  std::string Category;  // by name; one the library does not have means the first
  TBGPos Position = bgpAuto;
  bool Subfolders = true;
  bool RemoveDeleted = false;  // a picture deleted from the folder leaves the library too
  bool operator==(const TWatchedFolder&) const = default;
};

struct TWatchedFolders {
  static constexpr const char* kFileName = "folders.cfg";
  std::vector<TWatchedFolder> Folders;
  bool operator==(const TWatchedFolders&) const = default;
};

// A damaged file, or a section without a usable path, gives no folder (of that section);
// names are read and written as the library file writes them.
TWatchedFolders ParseWatchedFolders(std::string_view text);
std::string WatchedFoldersText(const TWatchedFolders& folders);

// The category index a folder's pictures get: the category of that name (ignoring case),
// else the first.
int32_t WatchedCategory(const std::string& name, const TBGCategories& categories);

// Whether a file (or folder) lies in the watched folder: directly, or below it when the
// folder includes its subfolders. Compared ignoring ASCII case, as Windows names are.
bool FolderHolds(const TWatchedFolder& folder, std::string_view path);
// Why a folder cannot be watched, or empty when it can: the data folder itself (or one
// inside it), a folder already watched, or one inside a watched folder that includes its
// subfolders (one watch is enough). skip: the folder being edited.
std::string WatchProblem(const std::string& path, bool subfolders, const TWatchedFolders& folders,
                         const std::string& dataPath, int skip = -1);

}  // namespace tap
