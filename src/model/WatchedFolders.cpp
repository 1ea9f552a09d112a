/*
 * Turns the INI text of watched folders into records and back, and answers which paths a folder
 * covers and whether another may join the list. The path tests work by prefix and rely on folder
 * paths ending in a backslash, so that "C:\Pics\" does not match "C:\Pics2\". ParseWatchedFolders
 * normalizes the paths it reads and WatchProblem those it is given, while FolderHolds takes its
 * folder as it stands.
 */
#include "model/WatchedFolders.h"

#include "model/IniFile.h"
#include "model/Names.h"
#include "model/Text.h"

namespace tap {

namespace {
// More sections than a file written by hand would have are not looked for.
constexpr int kMaxFolders = 1000;

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameTextAscii(text.substr(0, start.size()), start);
}
}  // namespace

TWatchedFolders ParseWatchedFolders(std::string_view text) {
  const IniFile ini(text);
  TWatchedFolders out;
  for (int i = 1; i <= kMaxFolders; ++i) {
    const std::string section = Format("Folder%d", i);
    // Read as the code page or, behind the marker, UTF-8 (the reader decodes both).
    const std::string path = ini.ReadString(section, "Path", "");
    if (path.empty()) continue;  // a gap in the numbers (a section removed by hand) is allowed
    TWatchedFolder f;
    f.Path = NormalizeFolder(path);
    f.Category = ini.ReadString(section, "Category", "");
    const int32_t position = ini.ReadInteger(section, "Position", bgpAuto);
    f.Position = position >= 0 && position < kBGPosCount ? static_cast<TBGPos>(position) : TBGPos{bgpAuto};
    // The two switches read odd values differently: 2 turns Subfolders on but leaves RemoveDeleted
    // off.
    f.Subfolders = ini.ReadInteger(section, "Subfolders", 1) != 0;
    f.RemoveDeleted = ini.ReadInteger(section, "RemoveDeleted", 0) == 1;
    bool duplicate = false;
    // Of two sections with the same normalized path, the first wins.
    for (const TWatchedFolder& g : out.Folders) duplicate = duplicate || SameTextAscii(g.Path, f.Path);
    if (!duplicate) out.Folders.push_back(std::move(f));
  }
  return out;
}

// Sections are numbered afresh from 1, which closes the gaps ParseWatchedFolders allows.
std::string WatchedFoldersText(const TWatchedFolders& folders) {
  std::string text;
  int i = 0;
  for (const TWatchedFolder& f : folders.Folders)
    text += Format("[Folder%d]\r\nPath=%s\r\nCategory=%s\r\nPosition=%d\r\nSubfolders=%d\r\nRemoveDeleted=%d\r\n", ++i,
                   StoredName(f.Path).c_str(), StoredName(f.Category).c_str(), static_cast<int>(f.Position),
                   f.Subfolders ? 1 : 0, f.RemoveDeleted ? 1 : 0);
  return text;
}

// Count is whatever the record's bytes held, so kMaxCategories bounds the walk too. The result 0
// can mean the first category or an unknown name.
int32_t WatchedCategory(const std::string& name, const TBGCategories& categories) {
  for (int32_t i = 0; i < categories.Count && i < kMaxCategories; ++i)
    if (SameTextAscii(categories.Names[static_cast<size_t>(i)].Text(), name)) return i;
  return 0;
}

bool FolderHolds(const TWatchedFolder& folder, std::string_view path) {
  if (!StartsWithIgnoringCase(path, folder.Path) || path.size() == folder.Path.size()) return false;
  const std::string_view rest = path.substr(folder.Path.size());
  const size_t slash = rest.find('\\');
  // With "C:\Pics\" and no subfolders, "a.jpg" and "Sub\" pass as direct entries, while
  // "Sub\a.jpg" goes on after its first backslash and does not.
  return folder.Subfolders || slash == std::string_view::npos || slash + 1 == rest.size();
}

std::string WatchProblem(const std::string& path, bool subfolders, const TWatchedFolders& folders,
                         const std::string& dataPath, int skip) {
  const std::string p = NormalizeFolder(path);
  // The length test comes first, so that p[0] and p[1] exist; "C:\" is just long enough to pass.
  if (p.size() < 3 || (p[1] != ':' && !(p[0] == '\\' && p[1] == '\\')))
    return "Choose a whole folder path, such as C:\\Pictures.";
  if (!dataPath.empty() && StartsWithIgnoringCase(p, NormalizeFolder(dataPath)))
    return "Tapestrel keeps its own data in this folder, so it cannot be watched.";
  for (int i = 0; i < static_cast<int>(folders.Folders.size()); ++i) {
    if (i == skip) continue;
    const TWatchedFolder& f = folders.Folders[static_cast<size_t>(i)];
    // Asked before the prefix tests, which equal paths would meet as well and so get the wrong
    // reason.
    if (SameTextAscii(f.Path, p)) return "This folder is watched already.";
    if (f.Subfolders && StartsWithIgnoringCase(p, f.Path))
      return Format("This folder is inside \"%s\", which is watched with its subfolders already.", f.Path.c_str());
    if (subfolders && StartsWithIgnoringCase(f.Path, p))
      return Format("The watched folder \"%s\" is inside this one. Remove it first, or leave out the subfolders.",
                    f.Path.c_str());
  }
  return {};
}

}  // namespace tap
