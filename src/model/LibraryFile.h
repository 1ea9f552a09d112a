// The library file: one tagged line per background, the current background last.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/Definitions.h"
#include "model/FileSystem.h"

namespace tap {

extern const char* const kLibraryFileName;  // "bglib.cfg"

// A text that should have been an integer.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string GetTagValue(std::string_view line, std::string_view tag);

struct LoadBGLibResult {
  bool FileFound = false;
  int SkippedLines = 0;    // lines that could not be read and were left out
  int FirstBadLine = 0;    // 1-based number of the first of them
  std::string FirstError;  // why it could not be read
};

// Reads DataPath + "bglib.cfg" into list (expected empty) and current. A line that
// cannot be read is left out and counted, so one damaged line loses nothing else; the
// last line is the current background and is left unchanged when it is damaged.
// Throws EFileError when the file exists but cannot be read.
LoadBGLibResult LoadBGLib(IFileSystem& fs, const std::string& dataPath, TBGList& list, TBGItem& current);
// The file's text: the library and then the current background. A name holding a line
// break is written empty.
std::string BGLibText(const TBGList& list, const TBGItem& current);
// The same text a piece at a time, made as it is written, so a large library is never
// held whole a second time; list and current must outlive it and stay unchanged.
ChunkSource BGLibChunks(const TBGList& list, const TBGItem& current);
// Writes the library and then the current background, replacing the file safely.
void SaveBGLib(IFileSystem& fs, const std::string& dataPath, const TBGList& list, const TBGItem& current);
// BackupFile of the library file ("bglib.cfg.bak", "bglib.cfg.bak2", ...).
std::string BackupBGLib(IFileSystem& fs, const std::string& dataPath);

}  // namespace tap
