// Decisions taken when the program starts and ends: the start-up change, the purge of
// past reminders, the command line, the Run value and the calendar style names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/DateUtil.h"
#include "model/FileSystem.h"
#include "model/Records.h"

namespace tap {

// True when the arguments (without the program's name) are exactly "autoexit".
bool IsAutoExitRequest(const std::vector<std::string>& args);

// Removes one-time reminders dated before today, keeping the order of the others.
// Dates compare as numbers, so a day that does not exist in its month still orders.
void PurgeExpiredReminders(TBGSetting& setting, const Date& today);

struct StartupChange {
  bool Change = false;         // run "Change Background"
  bool StoreDate = false;      // set LastChangeDate to Today
  TDateTime Today = 0;
};
StartupChange DecideStartupChange(const TBGSetting& setting, TDateTime now);

// The data of the Run value, or nothing when the value is to be deleted.
std::optional<std::string> RunValueData(const TBGSetting& setting, const std::string& exeFileName);

// The style names (ini files in AppPath + "calendars\"), sorted ignoring case, no duplicates.
std::vector<std::string> LoadCalendarStyleNames(IFileSystem& fs, const std::string& appPath);

}  // namespace tap
