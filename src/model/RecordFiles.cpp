/*
 * Chooses the program's folders, and loads and saves the three record files through IFileSystem.
 * InitPaths comes first, since the other functions build file names by plain joining and rely on
 * DataPath ending in a backslash. LoadConfig and SaveConfig hand their three steps to RunAll,
 * which lets one file fail without keeping the others from their turn. A record that reads but
 * fails RecordDamage goes through DamagedRecordNotice, which tries to keep a copy, before
 * LoadRecordFile puts the default in its place.
 */
#include "model/RecordFiles.h"

#include <functional>

#include "model/Text.h"

namespace tap {

std::string GetUserFolder(const std::optional<std::string>& userName) {
  if (userName && !userName->empty()) return *userName + '\\';
  return "All Users\\";
}

bool FolderIsWritable(IFileSystem& fs, const std::string& folder) {
  const std::string probe = IncludeBackslash(folder) + kWriteProbeName;
  try {
    fs.WriteFile(probe, std::string());
  } catch (const EFileError&) {
    fs.RemoveFile(probe);  // a part written before the failure
    return false;
  }
  fs.RemoveFile(probe);
  return true;
}

TPaths InitPaths(IFileSystem& fs, const std::string& exeFileName, const std::optional<std::string>& userName,
                 const std::string& appDataFolder) {
  TPaths paths;
  const size_t sep = exeFileName.find_last_of("\\:");
  paths.AppPath = sep == std::string::npos ? std::string() : exeFileName.substr(0, sep + 1);
  // Without an appDataFolder there is no other place to go, so the write test is skipped and the
  // program's folder is used whatever its state.
  const bool beside = appDataFolder.empty() || FolderIsWritable(fs, paths.AppPath);
  // With "D:\Data" as appDataFolder, a program folder that cannot be written and no user name,
  // this gives "D:\Data\Tapestrel\All Users\".
  paths.DataPath =
      (beside ? paths.AppPath : IncludeBackslash(appDataFolder) + kAppDataSubfolder) + GetUserFolder(userName);
  try {
    if (!fs.DirectoryExists(paths.DataPath)) fs.CreateDirectories(paths.DataPath);
  } catch (const EFileError&) {
    // The first read then fails and the default copies are tried.
  }
  return paths;
}

std::string ReadRecordFile(IFileSystem& fs, size_t size, const std::string& path) {
  // A longer file passes, as only its first size bytes are asked for.
  std::string bytes = fs.ReadFile(path, size);
  if (bytes.size() < size)
    throw EFileError("Cannot read file \"" + path + "\". It is shorter than " + std::to_string(size) +
                     " bytes and may be damaged.");
  return bytes;
}

void WriteRecordFile(IFileSystem& fs, const std::string& bytes, const std::string& path) {
  WriteFileSafely(fs, path, bytes);
}

namespace {

// Runs every step, collects the messages of those that failed, and throws them together.
void RunAll(std::initializer_list<std::function<void()>> steps) {
  std::string errors;
  for (const auto& step : steps) {
    try {
      // Only EFileError is collected; any other exception leaves at once and skips the remaining
      // steps.
      step();
    } catch (const EFileError& e) {
      if (!errors.empty()) errors += '\r';
      errors += e.what();
    }
  }
  if (!errors.empty()) throw EFileError(errors);
}

}  // namespace

std::string RecordDamage(const TBGCategories& record) {
  // Every user of the table indexes its 100 names by this count.
  if (record.Count < 0 || record.Count > kMaxCategories)
    return Format("declares %d categories (0 to %d fit)", record.Count, kMaxCategories);
  return {};
}

std::string DamagedRecordNotice(IFileSystem& fs, const TPaths& paths, const char* name, const std::string& damage) {
  std::string kept;
  // The copy has to be made now, while the damaged file is still in place; failing to make it
  // changes the notice but does not stop the replacement.
  try {
    kept = Format("The file as it was is kept as \"%s\".", BackupFile(fs, paths.DataPath, name).c_str());
  } catch (const EFileError&) {
    kept = "No copy of the file as it was could be kept.";
  }
  return Format("\"%s\" %s and was replaced by the default. %s", name, damage.c_str(), kept.c_str());
}

std::string LoadConfig(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                       TBGSetting& setting) {
  std::string notices;
  auto load = [&](auto& record) {
    const std::string notice = LoadRecordFile(fs, paths, record);
    if (notice.empty()) return;
    if (!notices.empty()) notices += '\r';
    notices += notice;
  };
  RunAll({[&] { load(libOption); }, [&] { load(categories); }, [&] { load(setting); }});
  return notices;
}

void SaveConfig(IFileSystem& fs, const TPaths& paths, const TLibOption& libOption, const TBGCategories& categories,
                const TBGSetting& setting) {
  RunAll({[&] { WriteRecord(fs, libOption, paths.DataPath + TLibOption::kFileName); },
          [&] { WriteRecord(fs, categories, paths.DataPath + TBGCategories::kFileName); },
          [&] { WriteRecord(fs, setting, paths.DataPath + TBGSetting::kFileName); }});
}

CategoryComboModel FillCategoryCombo(const TBGCategories& categories, bool extras) {
  CategoryComboModel m;
  // The clamp keeps the loop inside Names even for a record that never went through RecordDamage.
  const int count = categories.Count < 0 ? 0 : (categories.Count > kMaxCategories ? kMaxCategories : categories.Count);
  for (int i = 0; i < count; ++i)
    m.Entries.push_back({categories.Names[static_cast<size_t>(i)].Text(), i == 0 ? 4 : 7});
  if (extras) {
    m.Entries.push_back({"All Backgrounds", 5});
    m.Entries.push_back({"Found List", 6});
  }
  // A negative Current means no category: with 3 categories and extras, 3 is chosen, which is "All
  // Backgrounds"; without extras it is the first entry.
  if (categories.Current >= 0)
    m.Selected = categories.Current;
  else
    m.Selected = extras ? count : 0;
  return m;
}

}  // namespace tap
