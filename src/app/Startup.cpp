#include "app/Startup.h"

#include <algorithm>
#include <cmath>

#include "app/Changer.h"
#include "model/AppIds.h"
#include "model/BGInfo.h"
#include "model/ChunksAhead.h"
#include "model/LibraryFile.h"
#include "model/Text.h"
#include "render/Compose.h"

namespace tap {

// SaveAllData pairs these paths with their contents by index, so a file added or moved here must
// be added or moved there too.
std::vector<std::string> DataFilePaths(const TPaths& paths) {
  return {paths.DataPath + TLibOption::kFileName,      paths.DataPath + TBGCategories::kFileName,
          paths.DataPath + TBGSetting::kFileName,      paths.DataPath + kLibraryFileName,
          paths.DataPath + TMonitorSetting::kFileName, paths.DataPath + TOptions::kFileName,
          paths.DataPath + TShuffleRound::kFileName,   paths.DataPath + TWatchedFolders::kFileName};
}

namespace {
// What a failed save kept is put in place of the files (all of them or none, as a save
// does) or thrown away, as the user chose; the text of a failure to put it in place.
std::string TakeUnsaved(IFileSystem& fs, const TPaths& paths, const UnsavedQuestion& useUnsaved) {
  std::vector<FileToSave> copies;
  std::vector<std::string> names;
  for (const std::string& path : DataFilePaths(paths))
    if (fs.FileExists(path + kUnsavedSuffix)) names.push_back(path + kUnsavedSuffix);
  // Without a callback nobody can answer, so the copies are left where they are for a later start.
  if (names.empty() || !useUnsaved) return {};
  if (useUnsaved(names)) {
    try {
      // All copies are read before any file is replaced. If one cannot be read, the function
      // returns with the files and copies as they were.
      for (const std::string& name : names)
        copies.push_back({name.substr(0, name.size() - std::string_view(kUnsavedSuffix).size()), fs.ReadFile(name)});
    } catch (const EFileError& e) {
      return e.what();
    }
    const SaveTogetherOutcome saved = SaveFilesTogether(fs, paths.DataPath + kSaveCommitFileName, copies);
    if (!saved.Ok()) {
      std::string text;
      for (const std::string& e : saved.Errors) text += e + "\r";
      return text + "The changes are still kept in the files named \"*.unsaved\".";
    }
  }
  // Reached after a "No" or after the copies were put in place successfully; removing them earlier
  // could lose the only copy of the changes.
  for (const std::string& name : names) fs.RemoveFile(name);
  return {};
}
}  // namespace

// The lines are separated by "\r", as in the other message texts here.
std::string UnsavedQuestionText(const std::vector<std::string>& copies) {
  std::string text = Format("%s could not save what was changed when it last ran, and kept it in:\r\r", kAppTitle);
  for (const std::string& c : copies) text += c + "\r";
  return text + "\rUse those changes now? \"No\" keeps the data as it was before them, and the copies are removed.";
}

LoadAllOutcome LoadSettingsData(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                                TBGSetting& setting, TSideSettings& side, const UnsavedQuestion& useUnsaved) {
  LoadAllOutcome out;
  // A save that was killed part-way is finished or undone, so the files read below belong
  // together (one instance runs at a time, so nothing is writing them now).
  try {
    FinishInterruptedSave(fs, paths.DataPath + kSaveCommitFileName, DataFilePaths(paths));
  } catch (const EFileError& e) {
    out.Error = Format("%s cannot start because its last save could not be completed:\r\r%s", kAppTitle, e.what());
    return out;
  }
  // This must come before LoadConfig, so that restored copies are what gets read. A failure here
  // does not stop the start; its text is kept and reported at the end.
  const std::string notRestored = TakeUnsaved(fs, paths, useUnsaved);
  fs.RemoveFile(paths.DataPath + kWallpaperFileName + kTempSuffix);
  fs.RemoveFile(paths.DataPath + kNextWallpaperFileName);
  fs.RemoveFile(paths.DataPath + kNextWallpaperFileName + kTempSuffix);
  // A user whose settings predate the options file keeps what those settings did.
  const bool newUser = !fs.FileExists(paths.DataPath + TBGSetting::kFileName);
  std::string replaced;  // record files that were damaged and replaced by the defaults
  try {
    replaced = LoadConfig(fs, paths, libOption, categories, setting);
  } catch (const EFileError& e) {
    out.Error = Format("%s cannot start because its settings cannot be read:\r\r%s", kAppTitle, e.what());
    return out;
  }
  // A favorite no file can be is none, and is written so at the next save.
  if (setting.FavFile.Text() != "nil" && !FavoriteFile(setting)) setting.FavFile = "nil";
  // Small files of ours that older versions never wrote: missing or unreadable, each is
  // its defaults, and the next save writes it whole.
  auto readSide = [&](const char* name, size_t maxBytes = 4096) -> std::optional<std::string> {
    // A read error is swallowed on purpose: the caller gets nothing, exactly as for a missing
    // file, and keeps the defaults.
    try {
      const std::string path = paths.DataPath + name;
      if (fs.FileExists(path)) return fs.ReadFile(path, maxBytes);
    } catch (const EFileError&) {
    }
    return std::nullopt;
  };
  // Reset first, so that a side file that is missing leaves defaults and not whatever the caller
  // passed in.
  side = TSideSettings{};
  if (auto text = readSide(TMonitorSetting::kFileName)) side.Monitors = ParseMonitorSetting(*text);
  const auto options = readSide(TOptions::kFileName);
  side.Options = options ? ParseOptions(*options) : FirstOptions(newUser);
  if (auto text = readSide(TShuffleRound::kFileName)) side.Shuffle = ParseShuffleRound(*text);
  // The folder list can be long, so it is allowed 1 MiB (1 << 20 bytes) instead of the 4096 bytes
  // of the other side files.
  if (auto text = readSide(TWatchedFolders::kFileName, 1 << 20)) side.Folders = ParseWatchedFolders(*text);
  // Set only once everything has been read; the earlier returns leave it false, with Error filled
  // in.
  out.Loaded = true;
  if (!replaced.empty()) out.Damaged = Notice{"Settings Damaged", replaced};
  // Both problems share one notice, the unrestored changes first.
  if (!notRestored.empty())
    out.Damaged = out.Damaged ? Notice{"Data Damaged", notRestored + "\r" + out.Damaged->Text}
                              : Notice{"Changes Not Restored", notRestored};
  return out;
}

// Results go into the returned LibraryLoad and not into the caller's records, which is what lets
// this step run on another thread while the program works with the settings.
LibraryLoad LoadLibraryData(IFileSystem& fs, const TPaths& paths) {
  LibraryLoad out;
  LoadBGLibResult lib;
  try {
    lib = LoadBGLib(fs, paths.DataPath, *out.Library, out.Current);
  } catch (const EFileError& e) {
    FreeBGList(*out.Library);
    out.Error = Format("%s cannot start because its background library cannot be read:\r\r%s", kAppTitle, e.what());
    return out;
  } catch (const std::bad_alloc&) {
    // Freed before the message is built, as formatting the text needs memory as well.
    FreeBGList(*out.Library);
    out.Error = Format("%s cannot start because its background library does not fit in memory.", kAppTitle);
    return out;
  }
  // Unreadable lines do not stop the start. The rest of the library is used, and the damaged file
  // is copied now, before a later save replaces it.
  if (lib.SkippedLines > 0) {
    std::string kept;
    try {
      kept = Format("The file as it was is kept as \"%s\".", BackupBGLib(fs, paths.DataPath).c_str());
    } catch (const EFileError&) {
      // A failed copy is not fatal either: the flag travels through AddLibraryOutcome to the
      // caller, who passes it to SaveAllData so that the copy is tried again there.
      out.NeedsBackup = true;
      kept = "It will not be overwritten until a copy of it can be kept.";
    }
    out.Damaged = Notice{
        "Background Library Damaged",
        Format("%d line(s) of the background library could not be read and were left out (first: line %d, %s).\r%s",
               lib.SkippedLines, lib.FirstBadLine, lib.FirstError.c_str(), kept.c_str())};
  }
  return out;
}

// A library error overrides a successful first step: Loaded goes back to false and the program
// must not continue. Otherwise the backup flag is copied and the notices are joined, the library's
// text first.
void AddLibraryOutcome(LoadAllOutcome& out, const LibraryLoad& library) {
  if (!library.Error.empty()) {
    out.Loaded = false;
    out.Error = library.Error;
    return;
  }
  out.LibraryNeedsBackup = library.NeedsBackup;
  if (!library.Damaged) return;
  // Both at once share one balloon, as a second would hide the first.
  out.Damaged =
      out.Damaged ? Notice{"Data Damaged", library.Damaged->Text + "\r" + out.Damaged->Text} : *library.Damaged;
}

LoadAllOutcome LoadAllData(IFileSystem& fs, const TPaths& paths, TLibOption& libOption, TBGCategories& categories,
                           TBGSetting& setting, TBGList& library, TBGItem& current, TSideSettings& side,
                           const UnsavedQuestion& useUnsaved) {
  LoadAllOutcome out = LoadSettingsData(fs, paths, libOption, categories, setting, side, useUnsaved);
  if (!out.Loaded) return out;
  LibraryLoad loaded = LoadLibraryData(fs, paths);
  AddLibraryOutcome(out, loaded);
  if (!out.Loaded) return out;
  // The caller's library and current background are replaced only after both steps succeeded, so a
  // failure leaves them untouched. The settings records may already have been filled by then.
  // After the swap the former list belongs to loaded and goes with it.
  library.Swap(*loaded.Library);
  current = std::move(loaded.Current);
  return out;
}

std::string SaveAllData(IFileSystem& fs, const TPaths& paths, const TLibOption& libOption,
                        const TBGCategories& categories, const TBGSetting& setting, const TBGList& library,
                        const TBGItem& current, const TSideSettings& side, bool libraryNeedsBackup) {
  // The files refer to each other (the library holds category numbers), so they are
  // replaced all together or not at all.
  const std::string& dir = paths.DataPath;
  const std::vector<std::string> names = DataFilePaths(paths);
  SaveTogetherOutcome out;
  {
    // The library file is written straight from the records, a piece at a time, each made
    // on a worker while the one before is written; the lock covers that worker too, which
    // ends before the lock is let go.
    RecordsLock lock;
    out = SaveFilesTogether(fs, dir + kSaveCommitFileName,
                            {{names[0], RecordToBytes(libOption)},
                             {names[1], RecordToBytes(categories)},
                             {names[2], RecordToBytes(setting)},
                             {names[3], {}, MadeAhead(BGLibChunks(library, current))},
                             {names[4], MonitorSettingText(side.Monitors)},
                             {names[5], OptionsText(side.Options)},
                             {names[6], ShuffleRoundText(side.Shuffle)},
                             {names[7], WatchedFoldersText(side.Folders)}},
                            [&] {
                              if (libraryNeedsBackup) BackupBGLib(fs, dir);
                            });
  }
  if (out.Ok()) return std::string();
  std::string text = Format(out.AnyReplaced ? "%s could not save all of its data.\r\r"
                                            : "%s could not save its data, so none of its files were changed.\r\r",
                            kAppTitle);
  for (const std::string& e : out.Errors) text += e + "\r";
  if (!out.Unsaved.empty()) {
    text += "\rWhat was changed in this session is kept in:\r";
    for (const std::string& u : out.Unsaved) text += u + "\r";
  }
  text.pop_back();
  return text;
}

// The comparison is exact, including case, and one further argument makes it an ordinary start.
bool IsAutoExitRequest(const std::vector<std::string>& args) { return args.size() == 1 && args[0] == kAutoExitArg; }

void PurgeExpiredReminders(TBGSetting& setting, const Date& today) {
  // The stored count is clamped before it serves as an index bound, as it may be out of range in a
  // damaged file.
  int count = std::clamp(setting.ReminderCount, 0, kMaxReminders);
  auto& r = setting.Reminders;
  for (int i = 0; i < count;) {
    const TReminder& rem = r[static_cast<size_t>(i)];
    // A year or month of 0 marks a repeating reminder, which has no single date to expire and is
    // kept.
    const bool oneTime = rem.Year != 0 && rem.Month != 0;
    if (oneTime && CompareDates(Date{rem.Year, rem.Month, rem.Day}, today) < 0) {
      // Shifts the later reminders down one place. i is not advanced, because the next reminder
      // now sits at i: with three entries and the second expired, the third moves to index 1 and
      // is tested next. A reminder dated today is kept.
      std::move(r.begin() + i + 1, r.begin() + count, r.begin() + i);
      --count;
      setting.ReminderCount = count;
    } else {
      ++i;
    }
  }
}

// Decides without changing the settings; when StoreDate is set, the caller has to store Today as
// the new LastChangeDate.
StartupChange DecideStartupChange(const TBGSetting& setting, TDateTime now) {
  StartupChange d;
  // Dropping the time of day makes the interval count calendar days, whatever the hour of the
  // start.
  d.Today = std::floor(now);
  switch (setting.ChangerMode) {
    case cmOnStartup:
    case cmInterval: d.Change = true; break;
    case cmEveryNDays: {
      // A damaged date (not a number, or far out of range) counts as long ago.
      const double stored = setting.LastChangeDate;
      // The fallback of -1e13 lies so far back that adding any DayInterval still leaves it before
      // today, so a change is due. With a stored 45000 and an interval of 3, the change is due
      // from 45003 on.
      const long double last = std::isfinite(stored) && std::fabs(stored) < 1e12 ? RoundHalfEven(stored) : -1e13L;
      if (static_cast<long double>(d.Today) >= last + setting.DayInterval) d.Change = d.StoreDate = true;
      break;
    }
    default: break;
  }
  return d;
}

std::optional<std::string> RunValueData(const TBGSetting& setting, const std::string& exeFileName) {
  if (!setting.AutoStart) return std::nullopt;
  // The quotes keep a path with spaces together as one item of the command line.
  std::string data = "\"" + exeFileName + "\"";
  // Added only when the change happens at start-up, since the other modes need the program to stay
  // running. It is the argument IsAutoExitRequest looks for.
  if (setting.ChangerMode == cmOnStartup && setting.AutoExit) data += std::string(" \"") + kAutoExitArg + "\"";
  return data;
}

std::vector<std::string> LoadCalendarStyleNames(IFileSystem& fs, const std::string& appPath) {
  std::vector<std::string> names;
  for (const DirEntry& e : fs.ListFolder(appPath + "calendars\\")) {
    if (GetFileExt(e.Name) != ".ini") continue;
    // Cuts the four characters of ".ini", so "Classic.ini" is listed as "Classic".
    names.push_back(e.Name.substr(0, e.Name.size() - 4));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
  // unique drops only neighbouring duplicates, so the sort must come first and ignore case in the
  // same way. Of two names differing only in case, either may be the one kept.
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return SameTextAscii(a, b); }),
              names.end());
  return names;
}

}  // namespace tap
