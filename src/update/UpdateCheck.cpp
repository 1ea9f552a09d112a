#include "update/UpdateCheck.h"

#include <atomic>

#include "Version.h"
#include "model/IniFile.h"
#include "model/Text.h"

namespace tap {

const char* const kAppVersion = TAP_VERSION;
const char* const kUpdateConnectError =
    "Unable to connect to the server at this moment.\r\rReasons may include: \r  - The server is down now;\r  - You "
    "are not connected to the Internet.\r\rPlease try again later or check your Internet connection.";

namespace {
// Each check's own file name, so that a manual check and an automatic one never meet.
std::string CheckFileName(const std::string& folder) {
  static std::atomic<unsigned> next{0};
  return folder + "update-" + std::to_string(next++) + ".ini";
}
}  // namespace

UpdateCheckResult CheckForUpdate(IDownloader& downloader, IFileSystem& fs, const UpdateCheckSite& site,
                                 const std::string& folder) {
  UpdateCheckResult r;
  const std::string file = CheckFileName(folder);
  if (!downloader.DownloadToFile(site.UpdateFileUrl, file)) {
    fs.RemoveFile(file);  // whatever part of it arrived
    return r;
  }
  IniFile ini;
  try {
    ini = IniFile(fs.ReadFile(file, 64 * 1024));
  } catch (const EFileError&) {
    // Unreadable: as a file without the section, the defaults apply.
  }
  fs.RemoveFile(file);
  const std::string version = ini.ReadString("update", "version", kAppVersion);
  if (IsNewerVersion(version)) {
    r.Outcome = "A new version is available: " + version + " (" + ini.ReadString("update", "date", "today") + ")";
    r.Address = ini.ReadString("update", "url", site.HomeUrl);
  } else {
    r.Outcome = "No update is available at this moment.";
    r.Address = "nil";
  }
  r.Success = true;
  return r;
}

bool IsNewerVersion(const std::string& candidate, const std::string& current) {
  // std::string compares bytes as unsigned characters, a prefix being the smaller.
  return candidate.compare(current) > 0;
}

bool UpdateCheckDue(TDateTime lastCheckTime, TDateTime now) { return now - lastCheckTime > 1.0; }

void StoreUpdateCheck(TBGSetting& setting, const UpdateCheckResult& result, TDateTime now) {
  setting.LastCheckTime = now;
  setting.LastCheckOutcome = result.Outcome.substr(0, 255);
  setting.LastCheckURL = result.Address.substr(0, 255);
}

bool UpdateAnnounced(const TBGSetting& setting) { return setting.LastCheckURL.Text() != "nil"; }

std::string UpdateBalloonText(const TBGSetting& setting) {
  return setting.LastCheckOutcome.Text() + "\rPlease click this icon for more details.";
}

}  // namespace tap
