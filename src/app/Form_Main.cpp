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
#include "win/MessageLoop.h"
#include "win/Registry.h"
#include "win/Win32Desktop.h"
#include "win/Win32FileSystem.h"
#include "win/Win32Util.h"
#include "win/WinInetDownloader.h"

namespace tap {

using namespace mainform;

TFrmMain::TFrmMain(MainFormOptions options) : options_(std::move(options)) {
  fs_ = options_.FileSystem;
  if (!fs_) {
    ownFileSystem_ = std::make_unique<win::Win32FileSystem>();
    fs_ = ownFileSystem_.get();
  }
  if (!options_.Clock) options_.Clock = win::Now;
  desktop_ = options_.Desktop ? std::move(options_.Desktop) : std::make_unique<win::Win32Desktop>();
}

TFrmMain::~TFrmMain() {
  if (Handle()) DestroyHandle();  // runs the shutdown steps
  if (libraryLoader_.joinable()) libraryLoader_.join();
}

bool TFrmMain::FormCreate() {
  HICON appIcon = LoadIconA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP));
  // The tool-window style keeps the program off the taskbar.
  if (!CreateWindowOf(kMainWindowClass, kMainWindowCaption, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, appIcon)) return false;
  win::SetApplicationWindow(Handle());

  HICON smallIcon = static_cast<HICON>(LoadImageA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  TrayIconMain.SetIcon(smallIcon ? smallIcon : appIcon);
  TrayIconMain.SetHint(kAppTitle);
  TrayIconMain.SetPopupMenu(&PopTray, Handle());
  TrayIconMain.OnClick = [this] { TrayIconMain.PopupAtCursor(Handle()); };
  TrayIconMain.OnBalloonClick = [this] {
    if (!EnsureStarted()) return;  // the start's balloons are told once it has its library
    if (!emptyLibraryOffered_ || TrayIconMain.LastBalloon().Title != kEmptyLibraryTitle) return;
    emptyLibraryOffered_ = false;                         // once a session
    PostMessageW(Handle(), kWmOpenPicturesSearch, 0, 0);  // the icon's message is answered first
  };
  TrayIconMain.OnDblClick = [this] { EnsureStarted(); };  // before the default command runs
  TrayIconMain.SetVisible(true);
  TrayIconUpdate.SetHint(kUpdateTrayHint);
  TrayIconUpdate.SetPopupMenu(&PopUpdate, Handle());
  TrayIconUpdate.OnClick = [this] { TrayIconUpdate.PopupAtCursor(Handle()); };
  BuildUpdateMenu();
  updateMailbox_ = std::make_shared<UpdateMailbox>(Handle(), kWmUpdateResult);
  TimerUpdate.SetOnTimer([this] { TimerUpdateTimer(); });

  Paths = InitPaths(*fs_, options_.ExeFileName, options_.UserName, options_.AppDataFolder);
  SetCurrentDirectoryW(win::ToWide(Paths.AppPath).c_str());

  CalStyles = LoadCalendarStyleNames(*fs_, Paths.AppPath);
  BuildTrayMenu();
  BuildPositionMenu();
  DEVMODEA active{};
  active.dmSize = sizeof active;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &active))
    startupMode_ = DisplayMode{static_cast<int>(active.dmPelsWidth), static_cast<int>(active.dmPelsHeight),
                               static_cast<int>(active.dmBitsPerPel)};
  BuildResolutionMenu();
  BuildCalendarMenu();

  const char* atoms[4] = {kAtomChangeBG, kAtomLoadFav, kAtomClearBG, kAtomPreviousBG};
  for (int i = 0; i < 4; ++i) {
    const ATOM atom = GlobalAddAtomA(atoms[i]);
    HotKeyIds[i] = atom ? static_cast<int>(atom) - 0xC000 : -1;
  }

  Random.seed(static_cast<std::mt19937::result_type>(GetTickCount64() ^ GetCurrentProcessId()));

  if (!LoadData()) {
    // Nothing was changed, so nothing is written: the program just ends.
    PostQuitMessage(1);
    return true;
  }
  BuildCategoryMenu();
  TimerWatch.SetEnabled(false);
  TimerWatch.SetInterval(kWatchRetryMs);
  TimerWatch.SetOnTimer([this] { WatchArrived(); });
  TimerBG.SetOnTimer([this] { ChangeFallsDue(); });
  TimerHeld.SetEnabled(false);
  TimerHeld.SetInterval(options_.HeldRecheckMs);
  TimerHeld.SetOnTimer([this] {
    const bool waits = ChangeWaitsNow();
    if (!held_.AskedAgain(waits)) return;
    // The next interval counts from this change.
    if (TimerBG.Enabled()) {
      TimerBG.SetEnabled(false);
      TimerBG.SetEnabled(true);
    }
    Click(PopTray_ChangeBG);
  });
  TimerPrepare.SetOnTimer([this] {
    TimerPrepare.SetEnabled(false);
    StartPreparation();
  });
  TimerMidnight.SetOnTimer([this] {
    RefreshDesktop();
    ArmMidnightTimer();
    UpdateTrayTip();  // "in 3 days" is a day nearer
  });
  // Switches given to this start are performed once it is up, as a running one would.
  TimerArguments.SetOnTimer([this] {
    TimerArguments.SetEnabled(false);
    PerformArguments();
  });

  // The icon answers while the library is read; whatever needs the records waits for them.
  libraryPending_ = true;
  if (options_.LoadLibraryLater && !IsAutoExitRequest(options_.Args)) {
    libraryLoader_ = std::thread([this, loaded = win::PostTo(Handle(), kWmLibraryLoaded)] {
      loadedLibrary_ = LoadLibraryData(*fs_, Paths);
      loaded();
    });
    return true;
  }
  loadedLibrary_ = LoadLibraryData(*fs_, Paths);
  EnsureStarted();
  return true;
}

bool TFrmMain::TakeLibrary(bool tell) {
  libraryPending_ = false;
  if (libraryLoader_.joinable()) libraryLoader_.join();
  LibraryLoad library = std::move(loadedLibrary_);
  LoadAllOutcome out;
  out.Loaded = true;
  out.Damaged = std::move(damaged_);
  AddLibraryOutcome(out, library);
  if (!out.Loaded) {
    // Nothing was changed, so nothing is written: the program just ends.
    if (tell) {
      win::ShowError("%s", out.Error.c_str());
      win::RequestQuit(1);
    }
    return false;
  }
  {
    RecordsLock lock;
    BGList.Swap(*library.Library);
  }
  CurBG = std::move(library.Current);
  libraryNeedsBackup_ = out.LibraryNeedsBackup;
  dataLoaded_ = true;
  if (tell && out.Damaged) TrayIconMain.ShowBalloon(out.Damaged->Title, out.Damaged->Text, win::BalloonIcon::Error);
  return true;
}

bool TFrmMain::EnsureStarted() {
  if (!libraryPending_) return started_;
  if (!TakeLibrary(true)) return false;
  FinishStart();
  return true;
}

void TFrmMain::FinishStart() {
  FilterByCategory(LibraryList(), CurrentList(), Categories.Current);
  History.Shown({CurBG, OtherBGs});  // the background the session starts with
  watcher_ = std::make_unique<TThdFolderWatch>(*fs_, Handle(), kWmWatchArrived);
  watcher_->Start(Side.Folders, Paths.DataPath, LibraryList());
  ApplyTimersAndHotkeys();

  if (Setting.AutoDelReminders) {
    const Date today = DecodeDate(static_cast<int64_t>(options_.Clock()));
    PurgeExpiredReminders(Setting, today);
  }
  // An empty library (the first start, or every picture deleted) leads to the pictures.
  // That balloon, or another of the start, also stands for the start's change when it has
  // nothing to show: an empty list is not told over it.
  // Any balloon asked for so far counts (damaged data, a hotkey taken, a second start
  // told while this one was still starting), whether or not a tray showed it.
  const bool startBalloon = TrayIconMain.BalloonTimeLeft() > 0 || !TrayIconMain.LastBalloon().Title.empty();
  if (OfferPicturesAtStart(LibraryList().Count(), IsAutoExitRequest(options_.Args), startBalloon)) {
    TrayIconMain.ShowBalloon(kEmptyLibraryTitle, kEmptyLibraryText, win::BalloonIcon::Info);
    emptyLibraryOffered_ = true;
  }
  if (startBalloon || emptyLibraryOffered_) emptyList_.Told();
  StartupChangeRule();
  SchedulePreparation();
  ArmMidnightTimer();
  if (IsAutoExitRequest(options_.Args)) EndAutoExit();
  if (const CommandLine line = ParseCommandLine(options_.Args); line.Ok() && !line.Switches.empty())
    TakeArguments(options_.Args);
  // Switches of later starts handed over while this one was still starting (a box of the
  // start can take them in) wait for it.
  started_ = true;
  if (!pendingArgs_.empty() && !TimerArguments.Enabled()) PostMessageW(Handle(), kWmPerformArguments, 0, 0);
}

void TFrmMain::TakeArguments(std::vector<std::string> args) {
  const bool onlyAdds = OnlyAdds(ParseCommandLine(args));
  pendingArgs_.push_back(std::move(args));
  if (onlyAdds) {
    // The other files of the same selection may be on their way, each from a start of its own.
    TimerArguments.SetEnabled(false);
    TimerArguments.SetInterval(kGatherAddsMs);
    TimerArguments.SetEnabled(true);
  } else {
    PostMessageW(Handle(), kWmPerformArguments, 0, 0);
  }
}

void TFrmMain::PerformArguments() {
  if (!started_) return;
  TimerArguments.SetEnabled(false);
  for (const CommandLine& line : GatherCommandLines(std::exchange(pendingArgs_, {}))) PerformArguments(line);
}

void TFrmMain::PerformArguments(const CommandLine& line) {
  for (Switch s : line.Switches) {
    switch (s) {
      case Switch::Next:
        // Greyed in the tray menu while the library is open; a script is told.
        if (PopTray_ChangeBG->Enabled)
          Click(PopTray_ChangeBG);
        else
          TrayIconMain.ShowBalloon("Background Not Changed",
                                   "The Background Library is open.\rClose it, then change the background.",
                                   win::BalloonIcon::Info);
        break;
      case Switch::Previous: PopTray_PreviousBGClick(); break;
      case Switch::Pause:
        if (TimerBG.Enabled()) Click(PopTray_Pause);
        break;
      case Switch::Resume:
        if (!TimerBG.Enabled()) Click(PopTray_Pause);
        break;
      case Switch::Settings: PopTray_SettingClick(); break;
      case Switch::Library: PopTray_BGLibClick(); break;
      case Switch::Add: {
        PopTray_BGLibClick();
        const std::optional<int> added = Library && Library->Handle() ? Library->TakeDropped(line.Files) : std::nullopt;
        if (!added)
          TrayIconMain.ShowBalloon(
              "Pictures Not Added",
              "A dialog of the Background Library is open.\rClose it, then add the pictures again.",
              win::BalloonIcon::Info);
        else if (*added > 0)
          TrayIconMain.ShowBalloon("Pictures Added", AddedPicturesText(*added), win::BalloonIcon::Info);
        break;
      }
    }
  }
}

void TFrmMain::EndAutoExit() {
  // A balloon of the start (a picture that could not be read) stays up for its time-out,
  // or until it is clicked away, so the user learns why nothing changed.
  const unsigned left = TrayIconMain.BalloonTimeLeft();
  if (left == 0) {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return;
  }
  TimerBG.SetEnabled(false);
  TrayIconMain.OnBalloonClosed = win::PostTo(Handle(), WM_CLOSE);
  TimerAutoExit.SetOnTimer(win::PostTo(Handle(), WM_CLOSE));
  TimerAutoExit.SetInterval(left);
}

DesktopState TFrmMain::CurrentDesktop() {
  HDC screen = GetDC(nullptr);
  const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return {desktop_->ScreenWidth(), desktop_->ScreenHeight(), bits, static_cast<int64_t>(std::floor(options_.Clock())),
          desktop_->Monitors()};
}

void TFrmMain::ArmMidnightTimer() {
  TimerMidnight.SetEnabled(false);  // restarts the count
  TimerMidnight.SetInterval(MillisecondsToNextDay(options_.Clock()));
  TimerMidnight.SetEnabled(true);
}

void TFrmMain::RefreshDesktop() {
  if (NeedsRecompose(composed_, CurrentDesktop(), Setting.CalOn, !CurBG.FileName.empty())) ComposeWallpaper(CurBG);
}

bool TFrmMain::LoadData() {
  LoadAllOutcome out =
      LoadSettingsData(*fs_, Paths, LibOption, Categories, Setting, Side,
                       [](const std::vector<std::string>& copies) { return win::Ask(UnsavedQuestionText(copies)); });
  if (!out.Loaded) {
    win::ShowError("%s", out.Error.c_str());
    return false;
  }
  damaged_ = std::move(out.Damaged);
  return true;
}

void TFrmMain::Close() {
  if (Handle()) DestroyHandle();
}

void TFrmMain::SetRunAtStartup() {
  if (const auto data = RunValueData(Setting, options_.ExeFileName))
    win::RegWriteString(HKEY_CURRENT_USER, kRunKey, kRunValueName, *data);
  else
    win::RegDeleteValueOf(HKEY_CURRENT_USER, kRunKey, kRunValueName);
}

void TFrmMain::UnregisterHotkeys() {
  for (int id : HotKeyIds)
    if (id >= 0) UnregisterHotKey(Handle(), id);
}

void TFrmMain::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // A library still being read is waited for, and saved with the rest as it was read (one
  // that could not be read is not saved, nor is anything else).
  if (libraryPending_) TakeLibrary(false);
  // Every worker over the records (a search, an update of their facts) is stopped and
  // waited for first, whichever window started it, so that nothing writes the records
  // while they are saved, and the session's end is not spent on work that is thrown away.
  RecordWorker::StopAndJoinAll();
  TimerPrepare.SetEnabled(false);
  TimerWatch.SetEnabled(false);
  if (dataLoaded_) fs_->RemoveFile(Paths.DataPath + kNextWallpaperFileName);  // made for this session only
  TrayIconMain.SetVisible(false);
  TrayIconUpdate.SetVisible(false);
  TimerBG.SetEnabled(false);
  TimerUpdate.SetEnabled(false);
  TimerMidnight.SetEnabled(false);
  TimerAutoExit.SetEnabled(false);
  if (updateMailbox_) updateMailbox_->Close();  // a check still running reports to no one
  if (dataLoaded_) SetRunAtStartup();
  for (int id : HotKeyIds)
    if (id >= 0) GlobalDeleteAtom(static_cast<ATOM>(id + 0xC000));
  UnregisterHotkeys();

  // The windows go before the data is saved; an open dialog's edits are lost. Only the
  // windows go now: the log-off may arrive while one runs a nested loop (a message box, a
  // modal dialog, the update's first half second) and its handler is still on the stack,
  // so the records and the objects go with this form, not before.
  if (Settings) Settings->Close();
  if (Library) Library->Close();
  if (watcher_) {
    watcher_->Stop();
    WatchArrived();  // what the watch found is saved with the rest
  }
  if (dataLoaded_) {
    const std::string errors =
        SaveAllData(*fs_, Paths, LibOption, Categories, Setting, LibraryList(), CurBG, Side, libraryNeedsBackup_);
    if (!errors.empty()) win::ShowError("%s", errors.c_str());
  }
  // Files still on their way to the Recycle Bin are no longer in the library: the program
  // ends only once they have arrived, or they would stay on disk without a word.
  deleting_.Wait();
  // An update check about to end is given a moment to tidy up its file.
  TThdUpdateCheck::WaitForRunning(std::chrono::milliseconds(kUpdateCheckGraceMs));
  About.reset();
  win::SetApplicationWindow(nullptr);
}

LRESULT TFrmMain::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: Close(); return 0;
    case WM_QUERYENDSESSION:
      // The session may end while the tray menu is open: its loop ends first, or it would
      // outlive this window and keep the program from ending.
      EndMenu();
      // Windows tells why the session waits, should the Recycle Bin take longer than it
      // waits unasked.
      if (deleting_.Busy()) ShutdownBlockReasonCreate(Handle(), kDeletingReason);
      Close();
      return TRUE;
    case WM_DESTROY:
      FormDestroy();
      win::RequestQuit(0);
      return 0;
    case WM_HOTKEY: {
      const int id = static_cast<int>(wParam);
      if (id == HotKeyIds[0])
        Click(PopTray_ChangeBG);
      else if (id == HotKeyIds[1])
        Click(PopTray_FavBG);
      else if (id == HotKeyIds[2])
        Click(PopTray_ClearBG);
      else if (id == HotKeyIds[3])
        Click(PopTray_PreviousBG);
      return 0;
    }
    case kWmLibraryLoaded: EnsureStarted(); return 0;
    case WM_TIMECHANGE:
      if (!EnsureStarted()) return 0;
      ArmMidnightTimer();
      RefreshDesktop();
      return 0;
    case WM_DISPLAYCHANGE:
      if (EnsureStarted()) RefreshDesktop();
      return 0;
    case WM_POWERBROADCAST:
      if ((wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) && EnsureStarted()) {
        ArmMidnightTimer();
        RefreshDesktop();
      }
      return TRUE;
    case kWmSettingsChanged:
      ApplyTimersAndHotkeys();
      if (!CurBG.FileName.empty()) ComposeWallpaper(CurBG);
      return 0;
    case kWmBGLibClosed:
      PopTray_Categ->Enabled = PopTray_ChangeBG->Enabled = true;
      BuildCategoryMenu();
      emptyList_.ListMayHaveChanged();
      return 0;
    case kWmWatchArrived: WatchArrived(); return 0;
    case kWmOpenPicturesSearch: OpenPicturesSearch(); return 0;
    case kWmPrepared: preparer_.Take(); return 0;
    case kWmUpdateResult: UpdateCheckArrived(); return 0;
    case kWmUpdateChecked:
      TrayIconUpdate.SetVisible(UpdateAnnounced(Setting));
      if (UpdateAnnounced(Setting)) PopUpdate_ShowInfoClick();
      return 0;
    case kWmLibraryGone:
      if (Library && !Library->Handle()) Library.reset();
      return 0;
    case kWmSettingsClosed:
      if (Settings && !Settings->Handle()) Settings.reset();
      return 0;
    case kWmAboutClosed:
      if (About && !About->Handle()) About.reset();
      return 0;
    case WM_COPYDATA: {
      // A later start's switches: taken now, performed once this message has been
      // answered, so that the start that sent them never waits on a dialog.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data || data->dwData != kCopyDataArguments || (!data->lpData && data->cbData)) return FALSE;
      TakeArguments(UnpackArguments(std::string_view(static_cast<const char*>(data->lpData), data->cbData)));
      return TRUE;
    }
    case kWmPerformArguments: PerformArguments(); return 0;
    case kWmAlreadyRunning:
      TrayIconMain.ShowBalloon(
          "Tapestrel Already Loaded",
          std::string(kAppTitle) + " is already loaded.\rYou can only run " + "one instance of this program.",
          win::BalloonIcon::Info);
      return 0;
    default: return Window::HandleMessage(msg, wParam, lParam);
  }
}

void TFrmMain::WatchArrived() {
  if (!watcher_) return;
  // The library window's dialogs (the wizard, a search, an update) work on its rows.
  if (!destroyed_ && Library && Library->Handle() && !IsWindowEnabled(Library->Handle())) {
    TimerWatch.SetEnabled(true);
    return;
  }
  TimerWatch.SetEnabled(false);
  WatchApplied total;
  for (const WatchOutcome& outcome : watcher_->Take()) {
    FollowRenames(outcome, CurBG, OtherBGs);
    for (const auto& renamed : outcome.Rename) History.Forget(renamed.first);
    const WatchApplied applied = ApplyWatchOutcome(LibraryList(), CurrentList(), outcome, Categories);
    total.Added += applied.Added;
    total.Removed += applied.Removed;
    total.Renamed += applied.Renamed;
  }
  if (total.Added + total.Removed + total.Renamed == 0) return;
  if (Library && Library->Handle())
    Library->RebuildCurrentList();
  else
    FilterByCategory(LibraryList(), CurrentList(), Categories.Current);
  emptyList_.ListMayHaveChanged();
}

void TFrmMain::WatchFoldersClick(HWND owner) {
  if (!watcher_ || watchDialog_) return;  // one at a time; the tray stays reachable under it
  if (!owner && Library && Library->Handle()) {
    // Over a dialog of the library window a second modal one would break its modality.
    if (!IsWindowEnabled(Library->Handle())) {
      Library->BringToFront();
      return;
    }
    owner = Library->Handle();
  }
  watchDialog_ = true;
  const std::vector<std::string> states = watcher_->States();
  TFrmWatchFolders dialog(Categories, Paths.DataPath, Side.Options.NewPosition,
                          [this, &states](const std::string& folder) -> std::string {
                            for (size_t i = 0; i < Side.Folders.Folders.size() && i < states.size(); ++i)
                              if (SameTextAscii(Side.Folders.Folders[i].Path, folder)) return states[i];
                            return fs_->DirectoryExists(folder) ? std::string() : std::string(kFolderNotAvailable);
                          });
  const bool changed = dialog.Execute(owner, Side.Folders);
  watchDialog_ = false;
  if (changed && !destroyed_) watcher_->Start(Side.Folders, Paths.DataPath, LibraryList());
}

}  // namespace tap
