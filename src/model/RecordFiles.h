// The program's folders and the reading and writing of the three record files, with
// the fallback to the default copies installed beside the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/FileSystem.h"
#include "model/Records.h"

namespace tap {

struct TPaths {
  std::string AppPath;   // folder of the executable, with a trailing backslash
  std::string DataPath;  // AppPath + the user folder, with a trailing backslash
};

std::string IncludeBackslash(const std::string& path);
// "<user name>\" when the user name is known, else "All Users\".
std::string GetUserFolder(const std::optional<std::string>& userName);
// Works out both folders from the executable's full file name and creates the data
// folder when it is missing (a failure there is ignored: the fallback copies run later).
TPaths InitPaths(IFileSystem& fs, const std::string& exeFileName, const std::optional<std::string>& userName);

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

// Loads DataPath + name; when that fails the default copy from AppPath replaces the
// user's file and is read. Throws EFileError when the second read fails too.
template <class T>
void LoadRecordFile(IFileSystem& fs, const TPaths& paths, T& record) {
  const std::string userFile = paths.DataPath + T::kFileName;
  try {
    ReadRecord(fs, record, userFile);
  } catch (const EFileError&) {
    fs.Copy(paths.AppPath + T::kFileName, userFile, true);
    ReadRecord(fs, record, userFile);
  }
}

// Both attempt every file even when an earlier one failed, then throw EFileError naming
// every file that failed, one per line.
void LoadConfig(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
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
