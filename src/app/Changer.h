// The changer's decisions: which background comes next, what a category, position or
// calendar choice changes, the pause state and the timer intervals.
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/MonitorSetting.h"
#include "model/Options.h"
#include "model/Records.h"
#include "model/Notice.h"
#include "render/Compose.h"
#include "render/Desktop.h"

namespace tap {

// Index in the current list of the background to show next, or -1 for an empty list.
// Sequential: after the first entry with the current background's file name, from the
// start when there is none or it was the last. Shuffle: uniformly at random.
int ChooseNextBackground(const TBGList& current, const TBGItem& currentBG, int32_t sequence, std::mt19937& random);
// Indexes in the current list of the backgrounds for count monitors, empty for an empty
// list. The first is the one ChooseNextBackground gives after afterBG; sequentially the
// others follow it in the list (wrapping round); shuffled, they are further draws, none
// repeated while the list has enough. A shuffle given a round draws from it (and moves it
// on) instead: every background once before any repeats.
std::vector<int> ChooseNextBackgrounds(const TBGList& current, const TBGItem& afterBG, int count, int32_t sequence,
                                       std::mt19937& random, TShuffleRound* round = nullptr);
// Chooses the next backgrounds and copies them: the first into the current background (the
// primary monitor's), the rest into others (the other monitors', when each shows a
// different one). The next change goes on after the last one shown. Under the records'
// lock, as a worker may be rewriting records; false for an empty list.
struct NextChangePlan;
// A plan made ahead (PlanNextChange) is taken when it still holds.
bool TakeNextBackgrounds(const TBGList& current, TBGItem& currentBG, std::vector<TBGItem>& others, int monitorCount,
                         int32_t sequence, std::mt19937& random, TShuffleRound* round = nullptr,
                         const NextChangePlan* plan = nullptr) EXCLUDES(recordsMutex);

// The monitors a change fills with backgrounds of their own: all of them when each shows a
// different one, else one.
int BackgroundsPerChange(const TMonitorSetting& setting, const std::vector<MonitorRect>& monitors);
// Monitors that have shown nothing of their own yet (after the start, one added, the
// favorite shown) take the backgrounds that follow the last one shown, until there is one
// for each monitor besides the primary's. Under the records' lock.
void FillOtherBackgrounds(const TBGList& current, const TBGItem& shown, std::vector<TBGItem>& others, int monitorCount,
                          int32_t sequence, std::mt19937& random, TShuffleRound* round = nullptr)
    EXCLUDES(recordsMutex);

// After the record at removedRow of current was taken out: the background the next change
// goes on from, so that it shows the one that followed (an empty record starts the list).
TBGItem ChangeGoesOnFrom(const TBGList& current, int removedRow);

// The category of the clicked item of "Switch Category": its index, or -1 for the last
// item ("All Backgrounds").
int32_t CategoryOfItem(int itemIndex, int itemCount);

// Gives the current background a new position, and the library's own record of it too
// when it is in the current list (under the records' lock). False when there is no
// current background.
bool SetCurrentPosition(TBGItem& currentBG, const TBGList& current, TBGPos position) EXCLUDES(recordsMutex);

// "Turn Off" (item 0) or a style by its caption.
void ChooseCalendar(TBGSetting& setting, int itemIndex, const std::string& caption);

struct PauseLook {
  std::string Caption;
  std::string Hint;
};
PauseLook PauseState(bool timerEnabled);

// --- A changer that waits ---

// What Windows says of the user when a change falls due.
struct UserState {
  bool FullScreen = false;    // busy, a full-screen Direct3D program, presentation mode
  bool BatterySaver = false;  // the system's battery saver is on
};
// Whether a change that fell due by itself waits, by the options: while a full-screen
// program or a presentation runs, or battery saver is on.
bool ChangeWaits(const TOptions& options, const UserState& state);
// A change that falls due while the changer waits is held, and made once the wait ends:
// one change however many fell due meanwhile. A change made by hand is always made, and
// the held one is then no longer owed.
class HeldChange {
 public:
  // A change fell due by itself (the interval, the day, the start): true when it is to be
  // made now, false when it is held.
  bool FallsDue(bool waits) {
    held_ = waits;
    return !waits;
  }
  // The state asked again while a change is held: true when it is to be made now.
  bool AskedAgain(bool waits) {
    if (!held_ || waits) return false;
    held_ = false;
    return true;
  }
  void MadeByHand() { held_ = false; }
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};
// How often the state is asked again while a change is held.
constexpr unsigned kHeldChangeRecheckMs = 10000;

// The tray icon's tooltip: the program's name (marked while paused) and, on a second
// line, when the next change comes. nextAt is when the interval timer fires next;
// heldBy the state a held change waits on; timeText the user's short time format.
struct TrayTipState {
  bool TimerEnabled = true;
  std::optional<TDateTime> NextAt;
  std::optional<UserState> HeldBy;
};
std::string TrayTipText(const TBGSetting& setting, const TrayTipState& state, TDateTime now,
                        const std::function<std::string(TDateTime)>& timeText);

// TimerBG and TimerUpdate intervals in milliseconds.
struct TimerIntervals {
  unsigned Background = 0;
  unsigned Update = 0;
};
TimerIntervals IntervalsFor(const TBGSetting& setting);

// The texts of the changer's notices.
std::string NoBackgroundFileText(const std::string& categoryCaption);
extern const char* const kNoBackgroundFileTitle;
// The library is empty at start-up: a click on the balloon leads to the pictures.
extern const char* const kEmptyLibraryTitle;
extern const char* const kEmptyLibraryText;
extern const char* const kSearchPicturesItem;  // the tray menu's offer while the library is empty
// Whether the start offers the pictures: an empty library, a start that does not end at
// once ("autoexit"), and no other balloon of the start (damaged data, a hotkey taken) up.
bool OfferPicturesAtStart(int libraryCount, bool autoExit, bool startBalloonUp);

// Whether "Change Background", finding the current list empty, says so: once, and again
// only after the list may have changed, so the interval timer does not repeat it.
class EmptyListNotice {
 public:
  // The change found the list empty: true when it is to be said now.
  bool Found() {
    const bool tell = !told_;
    told_ = true;
    return tell;
  }
  // Said otherwise (a category switch, a balloon of the start that stands for it).
  void Told() { told_ = true; }
  // A change found pictures, the category changed, the library window closed.
  void ListMayHaveChanged() { told_ = false; }

 private:
  bool told_ = false;
};
extern const char* const kNoFavoriteTitle;
extern const char* const kNoFavoriteText;

// What the desktop was like when the wallpaper was last composed.
struct DesktopState {
  int Width = 0, Height = 0, BitsPerPixel = 0;
  int64_t Day = 0;  // whole days of the local date
  std::vector<MonitorRect> Monitors;
  bool operator==(const DesktopState&) const = default;
};
// Whether the current background must be composed again now that the date, the display
// or the power state may have changed: only a background that is shown, and only when the
// screen's size or the monitors (added, removed, moved or resized) changed, or the calendar
// is on and its date or the colour depth changed (or nothing is known of the last
// composition). It is never another background.
bool NeedsRecompose(const std::optional<DesktopState>& composed, const DesktopState& now, bool calendarOn,
                    bool haveBackground);
// Milliseconds from the local time now (days) until just after the next midnight.
unsigned MillisecondsToNextDay(TDateTime now);

// --- The next change, chosen and composed ahead ---

// The backgrounds the next change will show, chosen before it is asked for (a shuffle's
// draw made then and kept), so that the change can install a wallpaper composed ahead.
struct NextChangePlan {
  std::string After;  // the background it goes on from (the last one shown)
  int ListCount = 0;  // of the current list then
  int32_t Sequence = 0;
  int MonitorCount = 1;
  std::vector<int> Indexes;        // into the current list, the primary's first
  std::vector<std::string> Files;  // their file names then
  // The shuffle's round before the draw and after it, when the draw was from a round.
  std::optional<TShuffleRound> RoundBefore, RoundAfter;
};
// Plans the next change under the records' lock; nothing for an empty list.
// A round is left as it is: the change that takes the plan moves it on.
std::optional<NextChangePlan> PlanNextChange(const TBGList& current, const TBGItem& currentBG,
                                             const std::vector<TBGItem>& others, int monitorCount, int32_t sequence,
                                             std::mt19937& random, const TShuffleRound* round = nullptr)
    EXCLUDES(recordsMutex);
// Whether a change now would show what was planned: the same last background, order and
// number of monitors, and the planned places of the list still holding the planned files
// in a list of the same length. A sequence then gives the same choice again; a shuffle's
// kept draw stands for a draw from that list. It reads the records: under the records' lock.
bool PlanHolds(const NextChangePlan& plan, const TBGList& current, const TBGItem& currentBG,
               const std::vector<TBGItem>& others, int monitorCount, int32_t sequence,
               const TShuffleRound* round = nullptr) REQUIRES(recordsMutex);

// Everything a composed wallpaper depends on besides the pixels of its pictures: while
// all of it is unchanged, a wallpaper composed ahead is the one a change would compose.
struct WallpaperKey {
  struct Picture {
    std::string FileName;
    TBGPos Position = bgpAuto;
    std::string Title;  // the calendar may show it
    std::optional<FileStamp> Stamp;
    // Its first and last bytes, which a file put back with the same size and time (a
    // restore, a sync tool) seldom keeps.
    uint64_t Sample = 0;
    bool operator==(const Picture&) const = default;
  };
  std::vector<Picture> Pictures;  // the primary monitor's first
  TMonitorSetting Monitors;
  DesktopState Desktop;  // its day and colour depth only count with the calendar on
  uint32_t DesktopColor = 0;
  // The calendar: what the settings choose and the style's files.
  bool CalOn = false;
  std::string CalStyle, CalText;
  double CalX = 0, CalY = 0;
  int32_t CalTextMode = 0, CalAlpha = 0;
  std::vector<TReminder> Reminders;
  std::optional<FileStamp> StylePicture, StyleText;
  int Dpi = 96;
  bool operator==(const WallpaperKey&) const = default;
};
WallpaperKey MakeWallpaperKey(const std::vector<const TBGItem*>& records, const TBGSetting& setting,
                              const TMonitorSetting& monitors, const DesktopState& desktop, uint32_t desktopColor,
                              int dpi, const std::string& appPath, IFileSystem& fs);

// A wallpaper file as it was written: its stamp and the size its header gives.
struct WrittenFile {
  FileStamp Stamp;
  int Width = 0, Height = 0;
  bool operator==(const WrittenFile&) const = default;
};
// Nothing when the file is missing or does not read as a picture.
std::optional<WrittenFile> LookAtWrittenFile(IFileSystem& fs, const std::string& path);

// A wallpaper composed ahead into kNextWallpaperFileName, and what it was made from.
struct PreparedWallpaper {
  WallpaperKey Key;
  bool Tiled = false;
  std::vector<Notice> Notices;  // to be shown when it is installed
  WrittenFile File;             // its file as it was left
};
// Installs the prepared wallpaper (taking it) when it was made from exactly what is to be
// composed now and its file is still as it was written, adding its notices; otherwise, or
// when its file cannot be moved, removes its file and returns false, for the wallpaper to
// be composed as usual.
bool InstallPrepared(std::optional<PreparedWallpaper>& prepared, const WallpaperKey& now, const std::string& dataPath,
                     IFileSystem& fs, IDesktop& desktop, std::vector<Notice>& notices);

// The favorite, or nothing when none is chosen ("nil") or its name is one no file can have.
std::optional<std::string> FavoriteFile(const TBGSetting& setting);

}  // namespace tap
