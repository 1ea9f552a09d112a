// The main window: when a change falls due, and composing its wallpaper (now, or ahead on a worker).
#include "app/Form_Main.h"
#include "app/Form_MainShared.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "BuildConfig.h"
#include "app/Changer.h"
#include "app/CommandLine.h"
#include "app/Help.h"
#include "app/Resolutions.h"
#include "app/Startup.h"
#include "app/TrayMenu.h"
#include "library/FolderWatch.h"
#include "library/Form_WatchFolders.h"
#include "library/LibraryLogic.h"
#include "library/Workers.h"
#include "model/AppIds.h"
#include "model/BGInfo.h"
#include "model/DateUtil.h"
#include "model/Hotkeys.h"
#include "model/Text.h"
#include "render/PictureLoader.h"
#include "resources/resource.h"
#include "win/Clipboard.h"
#include "win/FileDialogs.h"
#include "win/GdiTextPainter.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/MessageBoxes.h"
#include "win/Registry.h"
#include "win/Win32Desktop.h"
#include "win/Win32FileSystem.h"
#include "win/Win32Util.h"
#include "win/WinInetDownloader.h"
#include "win/MessageLoop.h"

namespace tap {

using namespace mainform;

// Releases the old hotkeys, then tries all four new ones, even after one has failed, so that a
// single balloon can name every failure. The tray tip is refreshed last because it reads the
// background timer set here.
void TFrmMain::ApplyTimersAndHotkeys() {
  const TimerIntervals t = IntervalsFor(Setting);
  TimerBG.SetInterval(t.Background);
  TimerUpdate.SetInterval(t.Update);
  // Windows refuses a key combination that is still registered. Without this step, swapping the
  // keys of two commands would fail against the program's own old registrations.
  UnregisterHotkeys();
  // The index is the command's fixed place in HotKeyIds (0 change, 1 favorite, 2 clear, 3
  // previous), not the order of these calls.
  const bool change = RegisterOneHotkey(Setting.HotKeyBG, HotKeyIds[0]);
  const bool clear = RegisterOneHotkey(Setting.HotKeyClear, HotKeyIds[2]);
  const bool fav = RegisterOneHotkey(Setting.HotKeyFav, HotKeyIds[1]);
  const bool previous = RegisterOneHotkey(Side.Options.HotKeyPrevious, HotKeyIds[3]);
  const std::string text = HotkeyFailureText(Setting.HotKeyBG, !change, Setting.HotKeyClear, !clear, Setting.HotKeyFav,
                                             !fav, Side.Options.HotKeyPrevious, !previous);
  if (!text.empty()) TrayIconMain.ShowBalloon(kHotkeyFailureTitle, text, win::BalloonIcon::Error);
  UpdateTrayTip();
}

// A shortcut of 0 means no hotkey is wanted and counts as success, so it raises no balloon. A
// negative id, or a combination that Windows refuses, is a failure.
bool TFrmMain::RegisterOneHotkey(uint16_t shortcut, int id) {
  if (shortcut == 0) return true;
  if (id < 0) return false;
  const SystemHotkey key = ToSystemHotkey(shortcut);
  return RegisterHotKey(Handle(), id, key.Modifiers, key.VirtualKey) != FALSE;
}

void TFrmMain::StartupChangeRule() {
  const StartupChange d = DecideStartupChange(Setting, options_.Clock());
  // Stored before the early return, so the date is kept even when no change follows.
  if (d.StoreDate) Setting.LastChangeDate = d.Today;
  if (!d.Change) return;
  // A start that changes and ends at once cannot wait.
  if (IsAutoExitRequest(options_.Args))
    Click(PopTray_ChangeBG);
  else
    ChangeFallsDue();
}

UserState TFrmMain::CurrentUserState() {
  return options_.QueryUserState ? options_.QueryUserState()
                                 : UserState{win::UserNotDisturbed(), win::BatterySaverOn()};
}

// Besides answering, this records in heldBy_ what the change waits on. When nothing waits, heldBy_
// keeps its old value; UpdateTrayTip reads it only while a change is held.
bool TFrmMain::ChangeWaitsNow() {
  const UserState state = CurrentUserState();
  if (!ChangeWaits(Side.Options, state)) return false;
  heldBy_ = state;
  if (!Side.Options.WaitFullScreen) heldBy_->FullScreen = false;  // only what it waits on is told
  return true;
}

void TFrmMain::ChangeFallsDue() {
  // ChangeWaitsNow runs first as the argument, so heldBy_ is already up to date when the tip is
  // rebuilt below.
  if (held_.FallsDue(ChangeWaitsNow())) {
    Click(PopTray_ChangeBG);
    return;
  }
  TimerHeld.SetEnabled(true);
  UpdateTrayTip();
}

void TFrmMain::UpdateTrayTip() {
  TrayTipState state;
  state.TimerEnabled = TimerBG.Enabled();
  // A TDateTime counts in days and 86400000 is the milliseconds of one day: 21600000 ms left adds
  // 0.25, six hours. NextAt stays unset while the timer is not running.
  if (TimerBG.Running()) state.NextAt = options_.Clock() + static_cast<double>(TimerBG.MillisecondsLeft()) / 86400000.0;
  if (held_.Held()) state.HeldBy = heldBy_;
  TrayIconMain.SetHint(TrayTipText(Setting, state, options_.Clock(), win::ShortTimeText));
}

// The painter is only borrowed, so the result must not be used after it is gone. StartPreparation
// passes null.
CalendarEnv TFrmMain::MakeCalendarEnv(ITextPainter* painter) {
  CalendarEnv calendar;
  calendar.AppPath = Paths.AppPath;
  calendar.FileSystem = fs_;
  calendar.Painter = painter;
  calendar.Names = win::LocaleCalendarNames();
  // The cast drops the time of day: 45000.75 becomes day 45000.
  calendar.Today = DecodeDate(static_cast<int64_t>(options_.Clock()));
  calendar.Dpi = win::WindowDpi(nullptr);  // the card grows with the display's scaling
  return calendar;
}

// ComposeWallpaper and StartPreparation both build their keys here, from the same inputs, which is
// what makes a prepared wallpaper comparable with the one wanted now.
WallpaperKey TFrmMain::KeyFor(const std::vector<const TBGItem*>& records) {
  return MakeWallpaperKey(records, Setting, Side.Monitors, CurrentDesktop(), desktop_->DesktopColor(),
                          win::WindowDpi(nullptr), Paths.AppPath, *fs_);
}

void TFrmMain::ComposeWallpaper(const TBGItem& record) {
  // Ends a running worker before its result is looked at below; a finished wallpaper survives this
  // and can still be installed.
  StopPreparing();
  try {
    win::GdiTextPainter painter;
    const CalendarEnv calendar = MakeCalendarEnv(&painter);
    composed_ = CurrentDesktop();
    std::vector<const TBGItem*> records{&record};
    const int count = BackgroundsPerChange();
    if (count > 1) {
      FillOtherBackgrounds(CurrentList(), record, OtherBGs, count, Setting.Sequence, Random, Round());
      // Pointers into OtherBGs are taken only once it has been filled, since growing the vector
      // could move its elements.
      for (const TBGItem& other : OtherBGs) records.push_back(&other);
    }
    // The wallpaper composed ahead, when it was made from exactly this.
    std::vector<Notice> notices;
    // When the prepared wallpaper is not installed, composing afresh replaces any notices gathered
    // by the attempt.
    if (!InstallPrepared(preparer_.Prepared(), KeyFor(records), Paths.DataPath, *fs_, *desktop_, notices))
      notices = tap::ComposeWallpaper(records, Setting, Side.Monitors, Paths.DataPath, *fs_, *desktop_, calendar);
    for (const Notice& n : notices) TrayIconMain.ShowBalloon(n.Title, n.Text, win::BalloonIcon::Error);
  } catch (const EFileError& e) {
    win::ShowError("%s", e.what());
  }
  // Reached after a file error too, so preparation, stopped at the top, is always scheduled again.
  SchedulePreparation();
}

void TFrmMain::SchedulePreparation() {
  if (destroyed_ || !dataLoaded_ || !options_.PrepareAhead) return;
  TimerPrepare.SetEnabled(false);  // restarts the count
  TimerPrepare.SetInterval(kPrepareDelayMs);
  TimerPrepare.SetEnabled(true);
}

void TFrmMain::StartPreparation() {
  if (destroyed_ || !dataLoaded_ || preparer_.Running()) return;
  // No work behind a full-screen program or on battery saver: asked again a little later.
  if (ChangeWaits(Side.Options, CurrentUserState())) {
    // This longer-lived interval lasts until SchedulePreparation sets the usual delay again.
    TimerPrepare.SetInterval(kHeldChangeRecheckMs);
    TimerPrepare.SetEnabled(true);
    return;
  }
  const int count = BackgroundsPerChange();
  bool holds = false;
  // A plan that still holds is kept, because planning again draws on Random and the shuffle's
  // round and could choose other backgrounds.
  if (nextPlan_) {
    RecordsLock lock;  // an information update of the library window may be rewriting records
    holds = PlanHolds(*nextPlan_, CurList, CurBG, OtherBGs, count, Setting.Sequence, Round());
  }
  if (!holds) nextPlan_ = PlanNextChange(CurrentList(), CurBG, OtherBGs, count, Setting.Sequence, Random, Round());
  if (!nextPlan_) return;
  // Copies of what it is made from: the worker touches nothing of the form's.
  WallpaperPreparer::Job job;
  job.Files = fs_;
  {
    // The indexes point into CurList, so the records are copied under the lock and the worker
    // never reads the shared list.
    RecordsLock lock;
    for (int i : nextPlan_->Indexes) job.Records.push_back(*CurList[i]);
  }
  std::vector<const TBGItem*> pointers;
  // Taken after job.Records is complete, for the same reason as in ComposeWallpaper, and used only
  // to build the key.
  for (const TBGItem& r : job.Records) pointers.push_back(&r);
  job.Key = KeyFor(pointers);
  if (preparer_.Prepared() && preparer_.Prepared()->Key == job.Key) return;  // already there
  job.Setting = Setting;
  job.Monitors = Side.Monitors;
  // The desktop is captured here, on the window's thread, and travels with the job.
  job.Desktop = FixedDesktop::Take(*desktop_);
  job.Calendar = MakeCalendarEnv(nullptr);
  job.Path = Paths.DataPath + kNextWallpaperFileName;
  // The job is moved away and must not be used afterwards. The window hears of the result through
  // the posted kWmPrepared message.
  preparer_.Start(std::move(job), win::PostTo(Handle(), kWmPrepared));
}

// Also cancels a preparation that is still waiting for its timer, so nothing is composed ahead
// until SchedulePreparation is called again.
void TFrmMain::StopPreparing() {
  TimerPrepare.SetEnabled(false);
  preparer_.Stop();
}

// The tap:: prefix is needed: without it the name would find this method instead of the free
// function.
void TFrmMain::ApplyWallpaper(bool clear) { tap::ApplyWallpaper(clear, Paths.DataPath, *desktop_); }

}  // namespace tap
