// Decisions taken when the program starts and ends: the start-up change, the purge of
// past reminders, the command line, the Run value and the calendar style names.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/DateUtil.h"
#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/MonitorSetting.h"
#include "model/Options.h"
#include "model/Notice.h"
#include "model/RecordFiles.h"
#include "model/Records.h"

namespace tap {

// The data files that are saved together, in the order they are written: the three
// records, the library file, the monitor setting, the options, the shuffle's round and the
// watched folders.
std::vector<std::string> DataFilePaths(const TPaths& paths);
// Present while a save replaces them (see SaveFilesTogether).
constexpr const char* kSaveCommitFileName = "save.commit";

// Loads the three records and the library at start-up.
struct LoadAllOutcome {
  bool Loaded = false;              // false: the program must end without writing anything
  std::string Error;                // why, for a message box
  std::optional<Notice> Damaged;    // lines of the library file left out, record files replaced
  bool LibraryNeedsBackup = false;  // the damaged file could not be copied yet
};
// A save that failed kept the session's data beside the files ("<file>.unsaved"); when
// such copies are found, useUnsaved is asked (with the copies' paths) whether they are to
// replace the files before these are read. Either way the copies go once answered, unless
// putting them in place fails (then they stay and Damaged says why).
using UnsavedQuestion = std::function<bool(const std::vector<std::string>& copies)>;
LoadAllOutcome LoadAllData(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                           TBGSetting& setting, TBGList& library, TBGItem& current, TSideSettings& side,
                           const UnsavedQuestion& useUnsaved = {});
// The same in two steps, so the program can answer while the library (the large part) is
// read: first everything but the library (a save cut short is finished, copies kept by a
// failed one are offered), then the library alone, which may run on another thread.
LoadAllOutcome LoadSettingsData(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                                TBGSetting& setting, TSideSettings& side, const UnsavedQuestion& useUnsaved = {});
struct LibraryLoad {
  std::unique_ptr<TBGList> Library = std::make_unique<TBGList>(TBGList::Ownership::Owns);
  TBGItem Current;
  std::string Error;              // not empty: the program must end without writing anything
  std::optional<Notice> Damaged;  // lines of the file left out
  bool NeedsBackup = false;       // the damaged file could not be copied yet
};
LibraryLoad LoadLibraryData(IFileSystem& fs, const TPaths& paths);
// Adds what loading the library found to what loading the rest found (one balloon for both).
void AddLibraryOutcome(LoadAllOutcome& out, const LibraryLoad& library);
// The text of that question.
std::string UnsavedQuestionText(const std::vector<std::string>& copies);
// Writes the three records and the library file; every file is attempted. A damaged
// library file that still has no backup is copied first, and is not overwritten when that
// fails. Returns the text of the message box to show, empty when everything was saved.
std::string SaveAllData(IFileSystem& fs, const TPaths& paths, const TLibOption& libOption,
                        const TBGCategories& categories, const TBGSetting& setting, const TBGList& library,
                        const TBGItem& current, const TSideSettings& side, bool libraryNeedsBackup)
    EXCLUDES(recordsMutex);

// True when the arguments (without the program's name) are exactly "autoexit".
bool IsAutoExitRequest(const std::vector<std::string>& args);

// Removes one-time reminders dated before today, keeping the order of the others.
// Dates compare as numbers, so a day that does not exist in its month still orders.
void PurgeExpiredReminders(TBGSetting& setting, const Date& today);

struct StartupChange {
  bool Change = false;     // run "Change Background"
  bool StoreDate = false;  // set LastChangeDate to Today
  TDateTime Today = 0;
};
StartupChange DecideStartupChange(const TBGSetting& setting, TDateTime now);

// The data of the Run value, or nothing when the value is to be deleted.
std::optional<std::string> RunValueData(const TBGSetting& setting, const std::string& exeFileName);

// The style names (ini files in AppPath + "calendars\"), sorted ignoring case, no duplicates.
std::vector<std::string> LoadCalendarStyleNames(IFileSystem& fs, const std::string& appPath);

}  // namespace tap
