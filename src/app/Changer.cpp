/*
 * Picks the backgrounds to show next and works out what follows from the settings, the clock and
 * the desktop. Choices are made as indexes into the current list, and TakeNextBackgrounds turns
 * them into copies of the records for the primary monitor and the others. A change can be prepared
 * ahead: PlanNextChange fixes the choice, PlanHolds tests it again when the change comes, and
 * InstallPrepared puts a finished wallpaper in place if its key from MakeWallpaperKey still
 * matches. Nothing is remembered here between calls: list, shuffle round, random generator and
 * plan belong to the caller, and several functions take the records' lock themselves.
 */
#include "app/Changer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "model/AppIds.h"
#include "app/Shuffle.h"
#include "model/Text.h"
#include "render/PictureLoader.h"

namespace tap {

const char* const kNoBackgroundFileTitle = "No Background File";
const char* const kEmptyLibraryTitle = "Your Background Library Is Empty";
const char* const kEmptyLibraryText =
    "Tapestrel has no pictures to show yet.\rClick here to search your Pictures folder for backgrounds.";
const char* const kSearchPicturesItem = "Search Your Pictures for Backgrounds...";
const char* const kNoFavoriteTitle = "No Favorite Background";
const char* const kNoFavoriteText =
    "There is no favorite background chosen by you.\rPlease choose one in Settings dialog.";

int ChooseNextBackground(const TBGList& current, const TBGItem& currentBG, int32_t sequence, std::mt19937& random) {
  const int n = current.Count();
  if (n == 0) return -1;
  if (sequence != 0) return std::uniform_int_distribution<int>(0, n - 1)(random);
  // A name that is not found gives -1, so adding 1 lands on the first entry. In a list of 5, index
  // 4 gives 5, which is past the end and wraps to 0.
  const int i = FindBGFile(current, currentBG.FileName) + 1;
  return i > n - 1 ? 0 : i;
}

std::vector<int> ChooseNextBackgrounds(const TBGList& current, const TBGItem& afterBG, int count, int32_t sequence,
                                       std::mt19937& random, TShuffleRound* round) {
  // Only a shuffle uses the round. A sequence ignores it, and a shuffle without one falls through
  // to the independent draws below.
  if (sequence != 0 && round) return DrawFromRound(*round, current, afterBG, count, random);
  std::vector<int> chosen;
  const int n = current.Count();
  const int first = ChooseNextBackground(current, afterBG, sequence, random);
  if (first < 0 || count <= 0) return chosen;
  chosen.push_back(first);
  if (sequence == 0) {
    // The modulo wraps and lets pictures repeat when there are more monitors than entries: with n
    // = 3, first = 2 and count = 4 the result is 2, 0, 1, 2.
    for (int k = 1; k < count; ++k) chosen.push_back((first + k) % n);
    return chosen;
  }
  // The draws not yet taken, so that no picture shows twice while there are enough.
  std::vector<int> left;
  for (int i = 0; i < n; ++i)
    if (i != first) left.push_back(i);
  for (int k = 1; k < count; ++k) {
    // Reached once each entry has been used, so repeats start here: with 2 pictures for 4 monitors
    // the first two differ and the last two may be either.
    if (left.empty()) {
      chosen.push_back(std::uniform_int_distribution<int>(0, n - 1)(random));
      continue;
    }
    // The draw is a place in left, not in the list. Erasing that place afterwards is what keeps
    // the picture from being drawn again.
    const size_t pick = std::uniform_int_distribution<size_t>(0, left.size() - 1)(random);
    chosen.push_back(left[pick]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return chosen;
}

bool TakeNextBackgrounds(const TBGList& current, TBGItem& currentBG, std::vector<TBGItem>& others, int monitorCount,
                         int32_t sequence, std::mt19937& random, TShuffleRound* round, const NextChangePlan* plan) {
  // Held from the check of the plan to the last copy, so that the indexes still fit the records
  // they are used on. The caller must not hold the lock already.
  RecordsLock lock;
  // This is a reference into currentBG or others, both overwritten below, so the choice has to be
  // finished before the copying starts.
  const TBGItem& after = others.empty() ? currentBG : others.back();
  const bool planned = plan && PlanHolds(*plan, current, currentBG, others, monitorCount, sequence, round);
  std::vector<int> chosen;
  if (planned) {
    chosen = plan->Indexes;
    // RoundAfter is set only together with RoundBefore, and PlanHolds refuses a plan with a
    // RoundBefore when there is no round now, so round is not null here.
    if (plan->RoundAfter) *round = *plan->RoundAfter;
  } else {
    chosen = ChooseNextBackgrounds(current, after, monitorCount, sequence, random, round);
  }
  // For an empty list currentBG and others keep what they had.
  if (chosen.empty()) return false;
  currentBG = *current[chosen[0]];
  others.clear();
  for (size_t k = 1; k < chosen.size(); ++k) others.push_back(*current[chosen[k]]);
  return true;
}

bool ChangeWaits(const TOptions& options, const UserState& state) {
  return (options.WaitFullScreen && state.FullScreen) || (options.WaitBatterySaver && state.BatterySaver);
}

int BackgroundsPerChange(const TMonitorSetting& setting, const std::vector<MonitorRect>& monitors) {
  if (setting.Mode != MonitorMode::Different) return 1;
  // The maximum keeps the result at one even if the layout yields no monitors, so a change still
  // asks for a picture.
  return std::max<int>(1, static_cast<int>(LayOutDesktop(monitors).Monitors.size()));
}

void FillOtherBackgrounds(const TBGList& current, const TBGItem& shown, std::vector<TBGItem>& others, int monitorCount,
                          int32_t sequence, std::mt19937& random, TShuffleRound* round) {
  // The primary's picture is not in others, hence the 1: three monitors with one other picture
  // lack one more. Surplus entries are left alone, not trimmed.
  const int missing = monitorCount - 1 - static_cast<int>(others.size());
  if (missing <= 0) return;
  RecordsLock lock;
  const TBGItem after = others.empty() ? shown : others.back();
  for (int i : ChooseNextBackgrounds(current, after, missing, sequence, random, round)) others.push_back(*current[i]);
}

std::optional<WrittenFile> LookAtWrittenFile(IFileSystem& fs, const std::string& path) {
  const std::optional<FileStamp> stamp = fs.Stamp(path);
  PictureInfo info;
  if (!stamp || !ReadPictureInfo(fs, path, info)) return std::nullopt;
  return WrittenFile{*stamp, info.Width, info.Height};
}

bool InstallPrepared(std::optional<PreparedWallpaper>& prepared, const WallpaperKey& now, const std::string& dataPath,
                     IFileSystem& fs, IDesktop& desktop, std::vector<Notice>& notices) {
  std::optional<PreparedWallpaper> taken;
  // Empties prepared whatever happens next, so a prepared wallpaper is tried at most once.
  taken.swap(prepared);
  const std::string next = dataPath + kNextWallpaperFileName;
  // The key is compared first, so the file is only examined when the key fits. A missing or
  // unreadable file gives an empty optional, which equals no WrittenFile.
  if (taken && taken->Key == now && LookAtWrittenFile(fs, next) == taken->File) {
    try {
      // The move comes first because the desktop is given the final name. The notices are added
      // only after both steps succeed, so a failure leaves none behind for a wallpaper that is
      // then composed anew.
      fs.MoveReplace(next, dataPath + kWallpaperFileName);
      desktop.ApplyWallpaper(dataPath + kWallpaperFileName, taken->Tiled);
      notices.insert(notices.end(), taken->Notices.begin(), taken->Notices.end());
      return true;
    } catch (const EFileError&) {
      // Composed as if nothing had been prepared.
    }
  }
  fs.RemoveFile(next);
  return false;
}

std::optional<NextChangePlan> PlanNextChange(const TBGList& current, const TBGItem& currentBG,
                                             const std::vector<TBGItem>& others, int monitorCount, int32_t sequence,
                                             std::mt19937& random, const TShuffleRound* round) {
  RecordsLock lock;
  NextChangePlan plan;
  plan.After = (others.empty() ? currentBG : others.back()).FileName;
  plan.ListCount = current.Count();
  plan.Sequence = sequence;
  plan.MonitorCount = monitorCount;
  std::optional<TShuffleRound> drawn;
  if (round && sequence != 0) {
    plan.RoundBefore = *round;
    // The draw works on this copy, and the untouched state is kept in RoundBefore for PlanHolds to
    // compare. The random generator, unlike the round, does move on here.
    drawn = *round;
  }
  plan.Indexes = ChooseNextBackgrounds(current, others.empty() ? currentBG : others.back(), monitorCount, sequence,
                                       random, drawn ? &*drawn : nullptr);
  plan.RoundAfter = drawn;
  if (plan.Indexes.empty()) return std::nullopt;
  // Files runs parallel to Indexes; PlanHolds relies on both having the same length.
  for (int i : plan.Indexes) plan.Files.push_back(current[i]->FileName);
  return plan;
}

bool PlanHolds(const NextChangePlan& plan, const TBGList& current, const TBGItem& currentBG,
               const std::vector<TBGItem>& others, int monitorCount, int32_t sequence, const TShuffleRound* round) {
  if (plan.ListCount != current.Count() || plan.Sequence != sequence || plan.MonitorCount != monitorCount ||
      plan.After != (others.empty() ? currentBG : others.back()).FileName)
    return false;
  // A draw from another round (or from none, or from one when there is none now) is not
  // this change's.
  if (round && sequence != 0 ? plan.RoundBefore != *round : plan.RoundBefore.has_value()) return false;
  for (size_t k = 0; k < plan.Indexes.size(); ++k) {
    const int i = plan.Indexes[k];
    if (i < 0 || i >= current.Count() || current[i]->FileName != plan.Files[k]) return false;
  }
  // A sequence goes on from the first entry with the last one's name: a list that now has
  // that name earlier (an entry added before it) would go on from there instead.
  if (sequence != 0) return true;
  std::mt19937 unused;  // a sequence draws nothing
  // If the last shown is b in a, b, c, the plan says 2; should the list become b, b, c, the search
  // stops at 0 and gives 1, so the plan fails. Checking the first index is enough, as the others
  // follow from it and the unchanged count. The plan must have at least one index, which
  // PlanNextChange ensures.
  return ChooseNextBackground(current, others.empty() ? currentBG : others.back(), 0, unused) == plan.Indexes[0];
}

namespace {
// A hash of a file's first and last 64 KB, compared within the session only; 0 when it
// cannot be read.
uint64_t SampleOf(IFileSystem& fs, const std::string& path) {
  constexpr size_t kPart = 64 * 1024;
  try {
    const std::unique_ptr<IFileReader> file = fs.OpenRead(path);
    const uint64_t size = file->Size();
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, 2 * kPart)), '\0');
    const size_t head = std::min(bytes.size(), kPart);
    size_t got = file->ReadAt(0, bytes.data(), head);
    // The tail starts where the head ended or later, so no byte is read twice: a 100 KB file gives
    // 64 KB and then 36 KB from offset 64 KB, a 200 KB file gives its last 64 KB from offset 136
    // KB.
    if (bytes.size() > head)
      got += file->ReadAt(size - (bytes.size() - head), bytes.data() + head, bytes.size() - head);
    return std::hash<std::string_view>{}(std::string_view(bytes.data(), got));
  } catch (const EFileError&) {
    return 0;
  }
}
}  // namespace

WallpaperKey MakeWallpaperKey(const std::vector<const TBGItem*>& records, const TBGSetting& setting,
                              const TMonitorSetting& monitors, const DesktopState& desktop, uint32_t desktopColor,
                              int dpi, const std::string& appPath, IFileSystem& fs) {
  WallpaperKey key;
  for (const TBGItem* r : records)
    key.Pictures.push_back(
        {r->FileName, r->Position, std::string(r->Title()), fs.Stamp(r->FileName), SampleOf(fs, r->FileName)});
  key.Monitors = monitors;
  key.Desktop = desktop;
  key.DesktopColor = desktopColor;
  key.CalOn = setting.CalOn;
  if (!setting.CalOn) {
    // Without the calendar, the day and the colour depth change nothing.
    key.Desktop.Day = 0;
    key.Desktop.BitsPerPixel = 0;
    // The calendar fields and the DPI keep their defaults, so changing them while the calendar is
    // off does not spoil a prepared wallpaper.
    return key;
  }
  key.CalStyle = setting.CalStyle.Text();
  key.CalText = setting.CalText.Text();
  key.CalX = setting.CalX;
  key.CalY = setting.CalY;
  key.CalTextMode = setting.CalTextMode;
  key.CalAlpha = setting.CalAlpha;
  // The stored count is clamped before it is used as an iterator offset; a negative one copies no
  // reminders.
  const int reminders = std::clamp(setting.ReminderCount, 0, kMaxReminders);
  key.Reminders.assign(setting.Reminders.begin(), setting.Reminders.begin() + reminders);
  // appPath must end in a separator, as the folder name is appended directly.
  const std::string style = appPath + "calendars\\" + key.CalStyle;
  key.StylePicture = fs.Stamp(style + ".bmp");
  key.StyleText = fs.Stamp(style + ".ini");
  key.Dpi = dpi;
  return key;
}

bool OfferPicturesAtStart(int libraryCount, bool autoExit, bool startBalloonUp) {
  return libraryCount == 0 && !autoExit && !startBalloonUp;
}

int32_t CategoryOfItem(int itemIndex, int itemCount) { return itemIndex + 1 == itemCount ? -1 : itemIndex; }

TBGItem ChangeGoesOnFrom(const TBGList& current, int removedRow) {
  if (removedRow <= 0 || current.Count() == 0) return {};
  // Gives the entry before the gap. Taking c from a, b, c, d (row 2) returns b, and the entry
  // after b is now d.
  return *current[std::min(removedRow, current.Count()) - 1];
}

bool SetCurrentPosition(TBGItem& currentBG, const TBGList& current, TBGPos position) {
  if (currentBG.FileName.empty()) return false;
  currentBG.Position = position;
  RecordsLock lock;
  // currentBG is a copy, so the list's record has to be changed separately. Not finding it there
  // is no failure.
  const int k = FindBGFile(current, currentBG.FileName);
  if (k >= 0) current[k]->Position = position;
  return true;
}

void ChooseCalendar(TBGSetting& setting, int itemIndex, const std::string& caption) {
  if (itemIndex == 0) {
    // CalStyle is left as it was, so turning the calendar off does not lose the style's name.
    setting.CalOn = false;
    return;
  }
  setting.CalOn = true;
  setting.CalStyle = caption.substr(0, 30);
}

PauseLook PauseState(bool timerEnabled) {
  if (timerEnabled) return {"Pause Background Change", kAppTitle};
  return {"Resume Background Change", std::string(kAppTitle) + " (paused)"};
}

std::string TrayTipText(const TBGSetting& setting, const TrayTipState& state, TDateTime now,
                        const std::function<std::string(TDateTime)>& timeText) {
  const std::string title = PauseState(state.TimerEnabled).Hint;
  // The order of the tests is a ranking: paused hides a held change, and a held change hides the
  // schedule.
  if (!state.TimerEnabled) return title;
  if (state.HeldBy)
    return title + (state.HeldBy->FullScreen ? "\nNext background when the full-screen program ends"
                                             : "\nNext background when battery saver is off");
  const int64_t today = static_cast<int64_t>(std::floor(now));
  switch (setting.ChangerMode) {
    case cmOnStartup: return title + "\nNext background at the next start";
    case cmInterval: {
      if (!state.NextAt) return title;
      const int64_t day = static_cast<int64_t>(std::floor(*state.NextAt));
      return title + (day > today ? "\nNext background tomorrow at " : "\nNext background at ") +
             timeText(*state.NextAt);
    }
    case cmEveryNDays: {
      // The change comes with the first start on the day it is due.
      const double last = setting.LastChangeDate;
      // A value that is not finite or is huge cannot be converted to an integer reliably, so it
      // counts as due today. Otherwise a last change on day 45000 with an interval of 3 is due on
      // 45003, and on day 45001 the tip says 2 days.
      const int64_t due =
          std::isfinite(last) && std::fabs(last) < 1e12 ? RoundHalfEven(last) + setting.DayInterval : today;
      const int64_t days = due - today;
      if (days <= 0) return title + "\nNext background at the next start";
      if (days == 1) return title + "\nNext background tomorrow";
      return title + Format("\nNext background in %d days", static_cast<int>(std::min<int64_t>(days, 99999)));
    }
    default: return title;
  }
}

TimerIntervals IntervalsFor(const TBGSetting& setting) {
  TimerIntervals t;
  // A damaged or absurd interval is held to what the timer can count.
  if (setting.ChangerMode == cmInterval && setting.Interval > 0)
    t.Background = static_cast<unsigned>(std::min<int64_t>(int64_t{setting.Interval} * 1000, 0x7FFFFFFF));
  // Half an hour, or 0 with automatic updates off.
  t.Update = setting.AutoUpdate ? 1800000u : 0u;
  return t;
}

std::string NoBackgroundFileText(const std::string& categoryCaption) {
  return Format("There is no background file in \"%s\".\rPlease add some backgrounds or switch to another category.",
                categoryCaption.c_str());
}

std::optional<std::string> FavoriteFile(const TBGSetting& setting) {
  // The characters are tested as unsigned, so that bytes above 127 in a name are not taken for
  // negative values below 32.
  const std::string fav = setting.FavFile.Text();
  if (fav == "nil") return std::nullopt;
  // Only a damaged or hand-edited settings file names a file no Windows path can name.
  for (const unsigned char c : fav)
    if (c < 32 || std::strchr("<>\"|?*", c)) return std::nullopt;
  return fav;
}

bool NeedsRecompose(const std::optional<DesktopState>& composed, const DesktopState& now, bool calendarOn,
                    bool haveBackground) {
  if (!haveBackground) return false;
  if (!composed) return true;
  if (composed->Width != now.Width || composed->Height != now.Height || composed->Monitors != now.Monitors) return true;
  // Day and colour depth count only with the calendar on, the same rule MakeWallpaperKey follows;
  // the two should be changed together.
  return calendarOn && (composed->Day != now.Day || composed->BitsPerPixel != now.BitsPerPixel);
}

unsigned MillisecondsToNextDay(TDateTime now) {
  // A second past midnight, so that a clock read then is surely on the new day. The time
  // of day is the fraction's size, also before 1899 where the serial is negative.
  const double left = (1 - std::fabs(now - std::trunc(now))) * 86400000.0 + 1000;
  // Written as a negation so that NaN, which fails every comparison, also ends here. For 45000.75
  // a quarter of a day is left, giving 21601000.
  if (!(left > 0)) return 1000;
  return static_cast<unsigned>(std::min(left, 86401000.0));
}

}  // namespace tap
