// The program's folders and the reading and writing of the three record files, with
// the fallback to the default copies installed beside the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/FileSystem.h"
#include "model/Paths.h"
#include "model/Records.h"

namespace tap {

struct TPaths {
  std::string AppPath;   // folder of the executable, with a trailing backslash
  std::string DataPath;  // AppPath + the user folder, with a trailing backslash
};

// "<user name>\" when the user name is known, else "All Users\".
std::string GetUserFolder(const std::optional<std::string>& userName);
// Works out both folders from the executable's full file name and creates the data
// folder when it is missing (a failure there is ignored: the fallback copies run later).
// The data folder is beside the program, unless the program's folder cannot be written (an
// install under Program Files, a read-only share): then it is under appDataFolder (the
// user's %APPDATA%), when one is given.
TPaths InitPaths(IFileSystem& fs, const std::string& exeFileName, const std::optional<std::string>& userName,
                 const std::string& appDataFolder = {});
// Whether a file can be made in the folder: one is written there and removed.
bool FolderIsWritable(IFileSystem& fs, const std::string& folder);
constexpr const char* kWriteProbeName = "tapestrel-write-test.tmp";
constexpr const char* kAppDataSubfolder = "Tapestrel\\";

// Reads the first size bytes of the file. Throws EFileError when the file cannot be read
// or is shorter.
std::string ReadRecordFile(IFileSystem& fs, size_t size, const std::string& path);
void WriteRecordFile(IFileSystem& fs, const std::string& bytes, const std::string& path);

template <class T>
void ReadRecord(IFileSystem& fs, T& record, const std::string& path) {
  RecordFromBytes(ReadRecordFile(fs, T::kSize, path), record);
}

template <class T>
void WriteRecord(IFileSystem& fs, const T& record, const std::string& path) {
  WriteRecordFile(fs, RecordToBytes(record), path);
}

// Why a record read whole still cannot be used: a count that its table cannot hold.
// Empty when the record is sound.
std::string RecordDamage(const TBGCategories& record);
inline std::string RecordDamage(const TBGSetting&) { return {}; }
inline std::string RecordDamage(const TLibOption&) { return {}; }

// The text telling that a damaged record file was replaced by the default, after keeping
// a copy of it (or saying that none could be kept).
std::string DamagedRecordNotice(IFileSystem& fs, const TPaths& paths, const char* name, const std::string& damage);

// Loads DataPath + name; when that fails the default copy from AppPath replaces the
// user's file and is read. A file that reads but is damaged is kept as "<name>.bak" (or
// the next free such name) before the default replaces it, and what was done is returned
// for the user; a file that could not be read at all is replaced silently (empty
// result). Throws EFileError when the default cannot be read or is damaged too.
template <class T>
std::string LoadRecordFile(IFileSystem& fs, const TPaths& paths, T& record) {
  const std::string userFile = paths.DataPath + T::kFileName;
  std::string notice;
  try {
    ReadRecord(fs, record, userFile);
    const std::string damage = RecordDamage(record);
    if (damage.empty()) return {};
    notice = DamagedRecordNotice(fs, paths, T::kFileName, damage);
  } catch (const EFileError&) {
  }
  fs.Copy(paths.AppPath + T::kFileName, userFile, true);
  ReadRecord(fs, record, userFile);
  if (const std::string damage = RecordDamage(record); !damage.empty())
    throw EFileError("Cannot use file \"" + userFile + "\". It " + damage + ".");
  return notice;
}

// Both attempt every file even when an earlier one failed, then throw EFileError naming
// every file that failed, one per line. LoadConfig returns the notices of damaged files
// that were replaced by their defaults, one per line (empty when none were).
std::string LoadConfig(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                       TBGSetting& setting);
void SaveConfig(IFileSystem& fs, const TPaths& paths, const TLibOption& libOption, const TBGCategories& categories,
                const TBGSetting& setting);

// What a category drop-down list shows: its entries with their image indexes and the
// entry to select.
struct CategoryComboModel {
  struct Entry {
    std::string Text;
    int Image;
  };
  std::vector<Entry> Entries;
  int Selected = 0;
};
CategoryComboModel FillCategoryCombo(const TBGCategories& categories, bool extras);

}  // namespace tap
