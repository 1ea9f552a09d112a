// The check for a newer version: the update file fetched from the product's site, read
// and compared with our own version, and what the program shows of the outcome.
#pragma once

#include <string>

#include "model/Download.h"
#include "model/FileSystem.h"
#include "model/Records.h"

namespace tap {

extern const char* const kAppVersion;  // TAP_VERSION

struct UpdateCheckResult {
  bool Success = false;
  std::string Outcome;
  std::string Address;  // "nil" when no update was announced
};

struct UpdateCheckSite {
  std::string UpdateFileUrl;  // the update file's address
  std::string HomeUrl;        // the product's home page
};

// One complete check. The file is fetched into a name of its own in folder (so that two
// checks at once never share it) and always removed again. Touches nothing else.
UpdateCheckResult CheckForUpdate(IDownloader& downloader, IFileSystem& fs, const UpdateCheckSite& site,
                                 const std::string& folder);

// A plain comparison of the texts, byte by byte (the product site chooses its version
// texts to suit it): "1.13", "1.2", "2.0" and "1.12a" are newer than "1.12"; "1.100" is not.
bool IsNewerVersion(const std::string& candidate, const std::string& current = kAppVersion);

// The automatic check runs at a tick when more than a day has passed since the last
// successful one.
bool UpdateCheckDue(TDateTime lastCheckTime, TDateTime now);

// Stores a successful check's outcome (texts cut to what the record holds).
void StoreUpdateCheck(TBGSetting& setting, const UpdateCheckResult& result, TDateTime now);

// Whether the update tray icon shows after a successful check, and its balloon's text.
bool UpdateAnnounced(const TBGSetting& setting);
std::string UpdateBalloonText(const TBGSetting& setting);

extern const char* const kUpdateConnectError;  // the manual check's message when it fails

}  // namespace tap
