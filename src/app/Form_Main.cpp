#include "app/Form_Main.h"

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

namespace tap {

namespace {
constexpr const char* kMainWindowClass = "TapestrelMainForm";
constexpr UINT kWmAboutClosed = WM_APP + 10;
constexpr UINT kWmUpdateResult = WM_APP + 11;  // the update worker's result is in its mailbox
constexpr UINT kWmSettingsClosed = WM_APP + 12;
constexpr UINT kWmLibraryGone = WM_APP + 13;
constexpr UINT kWmOpenPicturesSearch = WM_APP + 14;  // after the empty library's balloon was clicked
constexpr UINT kWmPrepared = WM_APP + 15;  // the next change's wallpaper was composed ahead
constexpr UINT kWmPerformArguments = WM_APP + 16;  // switches given on a command line
constexpr UINT kWmWatchArrived = WM_APP + 17;  // the folder watch has an outcome for the library
// While the library window has a dialog up, what the watch found waits and is tried again.
constexpr UINT kWatchRetryMs = 2000;
// How long the program is to be idle after a change before the next one is composed.
constexpr UINT kPrepareDelayMs = 2000;
// How long files to add wait for more: Explorer starts its verb once for each selected file.
constexpr UINT kGatherAddsMs = 1500;
constexpr const wchar_t* kDeletingReason = L"Moving deleted backgrounds to the Recycle Bin";

}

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
}

bool TFrmMain::FormCreate() {
  HICON appIcon = LoadIconA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP));
  // The tool-window style keeps the program off the taskbar.
  if (!CreateWindowOf(kMainWindowClass, kMainWindowCaption, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, appIcon))
    return false;
  win::SetApplicationWindow(Handle());

  HICON smallIcon = static_cast<HICON>(LoadImageA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  TrayIconMain.SetIcon(smallIcon ? smallIcon : appIcon);
  TrayIconMain.SetHint(kAppTitle);
  TrayIconMain.SetPopupMenu(&PopTray, Handle());
  TrayIconMain.OnClick = [this] { TrayIconMain.PopupAtCursor(Handle()); };
  TrayIconMain.OnBalloonClick = [this] {
    if (!emptyLibraryOffered_ || TrayIconMain.LastBalloon().Title != kEmptyLibraryTitle) return;
    emptyLibraryOffered_ = false;  // once a session
    PostMessageW(Handle(), kWmOpenPicturesSearch, 0, 0);  // the icon's message is answered first
  };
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
  FilterByCategory(BGList, CurList, Categories.Current);
  History.Shown({CurBG, OtherBGs});  // the background the session starts with
  TimerWatch.SetEnabled(false);
  TimerWatch.SetInterval(kWatchRetryMs);
  TimerWatch.SetOnTimer([this] { WatchArrived(); });
  watcher_ = std::make_unique<TThdFolderWatch>(*fs_, Handle(), kWmWatchArrived);
  watcher_->Start(Side.Folders, Paths.DataPath, BGList);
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
  if (OfferPicturesAtStart(BGList.Count(), IsAutoExitRequest(options_.Args), startBalloon)) {
    TrayIconMain.ShowBalloon(kEmptyLibraryTitle, kEmptyLibraryText, win::BalloonIcon::Info);
    emptyLibraryOffered_ = true;
  }
  if (startBalloon || emptyLibraryOffered_) emptyList_.Told();
  StartupChangeRule();
  TimerPrepare.SetOnTimer([this] {
    TimerPrepare.SetEnabled(false);
    StartPreparation();
  });
  SchedulePreparation();

  TimerMidnight.SetOnTimer([this] {
    RefreshDesktop();
    ArmMidnightTimer();
    UpdateTrayTip();  // "in 3 days" is a day nearer
  });
  ArmMidnightTimer();
  if (IsAutoExitRequest(options_.Args)) EndAutoExit();
  // Switches given to this start are performed once it is up, as a running one would.
  TimerArguments.SetOnTimer([this] {
    TimerArguments.SetEnabled(false);
    PerformArguments();
  });
  if (const CommandLine line = ParseCommandLine(options_.Args); line.Ok() && !line.Switches.empty())
    TakeArguments(options_.Args);
  // Switches of later starts handed over while this one was still starting (a box of the
  // start can take them in) wait for it.
  started_ = true;
  if (!pendingArgs_.empty() && !TimerArguments.Enabled()) PostMessageW(Handle(), kWmPerformArguments, 0, 0);
  return true;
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
      case Switch::Pause: if (TimerBG.Enabled()) Click(PopTray_Pause); break;
      case Switch::Resume: if (!TimerBG.Enabled()) Click(PopTray_Pause); break;
      case Switch::Settings: PopTray_SettingClick(); break;
      case Switch::Library: PopTray_BGLibClick(); break;
      case Switch::Add: {
        PopTray_BGLibClick();
        const std::optional<int> added = Library && Library->Handle() ? Library->TakeDropped(line.Files) : std::nullopt;
        if (!added)
          TrayIconMain.ShowBalloon("Pictures Not Added",
                                   "A dialog of the Background Library is open.\rClose it, then add the pictures again.",
                                   win::BalloonIcon::Info);
        else if (*added > 0)
          TrayIconMain.ShowBalloon("Pictures Added", AddedPicturesText(*added), win::BalloonIcon::Info);
        break;
      }
    }
  }
}

void TFrmMain::BuildUpdateMenu() {
  PopUpdate.Clear();
  PopUpdate.Add("Show Update Info", [this] { PopUpdate_ShowInfoClick(); }).Default = true;
  win::MenuItem& browse = PopUpdate.Add("Browse Product Online", [this] { PopUpdate_BrowseOnlineClick(); });
  win::MenuItem& copy = PopUpdate.Add("Copy Download URL", [this] { PopUpdate_CopyURLClick(); });
  PopUpdate.AddSeparator();
  PopUpdate.Add("Remove Tray Icon", [this] { PopUpdate_RemoveIconClick(); });
  // Addresses that are not web addresses are never handed to the shell or the clipboard.
  PopUpdate.OnPopup = [this, &browse, &copy] {
    browse.Enabled = IsWebAddress(kProductHomeUrl);
    copy.Enabled = IsWebAddress(Setting.LastCheckURL.Text());
  };
}

void TFrmMain::StartUpdateCheck() {
  if (UpdateCheckRunning()) return;
  StartUpdateCheck(updateMailbox_);
}

void TFrmMain::StartUpdateCheck(std::shared_ptr<UpdateMailbox> mailbox) {
  const UpdateCheckSite site = options_.UpdateSite.value_or(UpdateCheckSite{kUpdateFileUrl, kProductHomeUrl});
  TThdUpdateCheck::Start(std::move(mailbox),
                         std::make_unique<win::WinInetDownloader>(kAppTitle, options_.UpdateTimeoutMs),
                         std::make_unique<win::Win32FileSystem>(), site, Paths.DataPath);
}

void TFrmMain::TimerUpdateTimer() {
  if (UpdateCheckDue(Setting.LastCheckTime, options_.Clock())) StartUpdateCheck();
}

void TFrmMain::UpdateCheckArrived() {
  const auto result = updateMailbox_->Take();
  if (!result || !result->Success) return;  // a failed check changes nothing
  StoreUpdateCheck(Setting, *result, options_.Clock());
  SendMessageW(Handle(), kWmUpdateChecked, 0, 0);
}

void TFrmMain::PopUpdate_ShowInfoClick() {
  TrayIconUpdate.ShowBalloon(TrayIconUpdate.Hint(), UpdateBalloonText(Setting), win::BalloonIcon::Info);
}

void TFrmMain::PopUpdate_BrowseOnlineClick() {
  if (!IsWebAddress(kProductHomeUrl)) return;
  if (OpenWithShell)
    OpenWithShell(kProductHomeUrl);
  else
    win::OpenWithShell(kProductHomeUrl);
}

void TFrmMain::PopUpdate_CopyURLClick() {
  const std::string url = Setting.LastCheckURL.Text();
  if (IsWebAddress(url)) win::SetClipboardText(Handle(), url);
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
  TrayIconMain.OnBalloonClosed = [this] { PostMessageW(Handle(), WM_CLOSE, 0, 0); };
  TimerAutoExit.SetOnTimer([this] { PostMessageW(Handle(), WM_CLOSE, 0, 0); });
  TimerAutoExit.SetInterval(left);
}

DesktopState TFrmMain::CurrentDesktop() {
  HDC screen = GetDC(nullptr);
  const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return {desktop_->ScreenWidth(), desktop_->ScreenHeight(), bits,
          static_cast<int64_t>(std::floor(options_.Clock())), desktop_->Monitors()};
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
  const LoadAllOutcome out =
      LoadAllData(*fs_, Paths, LibOption, Categories, Setting, BGList, CurBG, Side,
                  [](const std::vector<std::string>& copies) { return win::Ask(UnsavedQuestionText(copies)); });
  if (!out.Loaded) {
    win::ShowError("%s", out.Error.c_str());
    return false;
  }
  dataLoaded_ = true;
  libraryNeedsBackup_ = out.LibraryNeedsBackup;
  if (out.Damaged) TrayIconMain.ShowBalloon(out.Damaged->Title, out.Damaged->Text, win::BalloonIcon::Error);
  return true;
}

void TFrmMain::BuildTrayMenu() {
  PopTray.Clear();
  PopTray_SearchPictures = &PopTray.Add(kSearchPicturesItem, [this] { OpenPicturesSearch(); });
  PopTray_SearchPicturesLine = &PopTray.AddSeparator();
  PopTray_ChangeBG = &PopTray.Add("Change Background", [this] { PopTray_ChangeBGClick(); });
  PopTray_ChangeBG->Default = true;
  PopTray_PreviousBG = &PopTray.Add("Previous Background", [this] { PopTray_PreviousBGClick(); });
  PopTray_ShowInFolder = &PopTray.Add("Show in Folder", [this] { ShowInFolder(CurBG.FileName); });
  PopTray.AddSubmenu("Show in Folder");
  PopTray_ShowInFolderEach = &PopTray.Item(PopTray.Count() - 1);
  PopTray_RemoveBG = &PopTray.Add("Remove from Library...", [this] { PopTray_RemoveBGClick(); });
  PopTray_ClearBG = &PopTray.Add("Clear Background", [this] { PopTray_ClearBGClick(); });
  PopTray_FavBG = &PopTray.Add("Load Favorite Background", [this] { PopTray_FavBGClick(); });
  PopTray_Pause = &PopTray.Add(PauseState(true).Caption, [this] { PopTray_PauseClick(); });
  PopTray.AddSeparator();
  PopTray_BGLib = &PopTray.Add("Open Background Library", [this] { PopTray_BGLibClick(); });
  PopTray_WatchFolders = &PopTray.Add("Watched Folders...", [this] { WatchFoldersClick(nullptr); });
  PopTray_Setting = &PopTray.Add("Change Settings", [this] { PopTray_SettingClick(); });
  PopTray.AddSeparator();
  PopTray.AddSubmenu("Switch Category");
  PopTray_Categ = &PopTray.Item(PopTray.Count() - 1);
  PopTray.AddSubmenu("Switch Background Position");
  PopTray_BGPos = &PopTray.Item(PopTray.Count() - 1);
  PopTray.AddSubmenu("Switch Calendar Style");
  PopTray_Calendar = &PopTray.Item(PopTray.Count() - 1);
  PopTray.AddSubmenu("Switch Screen Resolution");
  PopTray_Screen = &PopTray.Item(PopTray.Count() - 1);
  PopTray.AddSeparator();
  PopTray_Help = &PopTray.Add("Help", [this] { PopTray_HelpClick(); });
  PopTray_About = &PopTray.Add("About", [this] { PopTray_AboutClick(); });
  PopTray_ShutDown = &PopTray.Add("Shut Down", [this] { PopTray_ShutDownClick(); });
  PopTray.OnPopup = [this] { PopTrayPopup(); };
}

void TFrmMain::BuildPositionMenu() {
  win::PopupMenu& menu = *PopTray_BGPos->Submenu;
  menu.Clear();
  for (int i = 0; i < kBGPosCount; ++i) {
    std::string name;
    GetBGPosName(i, name);
    menu.AddRadio(name, 1, [this, i] { PositionItemClick(i); });
  }
}

void TFrmMain::BuildCalendarMenu() {
  win::PopupMenu& menu = *PopTray_Calendar->Submenu;
  menu.Clear();
  menu.AddRadio("Turn Off", 4, [this] { CalendarItemClick(0); });
  menu.AddSeparator();
  for (size_t i = 0; i < CalStyles.size(); ++i) {
    const int index = kFirstStyleItem + static_cast<int>(i);
    menu.AddRadio(CalStyles[i], 4, [this, index] { CalendarItemClick(index); });
  }
}

void TFrmMain::BuildCategoryMenu() {
  win::PopupMenu& menu = *PopTray_Categ->Submenu;
  menu.Clear();
  const int count = std::clamp(Categories.Count, 0, kMaxCategories);
  for (int i = 0; i < count; ++i)
    menu.AddRadio(Categories.Names[static_cast<size_t>(i)].Text(), 3, [this, i] { SwitchCategoryClick(i); });
  menu.AddSeparator();
  const int all = count + 1;
  menu.AddRadio("All Backgrounds", 3, [this, all] { SwitchCategoryClick(all); });
}

void TFrmMain::BuildResolutionMenu() {
  std::vector<DisplayMode> modes;
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &dm); ++i)
    modes.push_back({static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight),
                     static_cast<int>(dm.dmBitsPerPel)});
  win::PopupMenu& menu = *PopTray_Screen->Submenu;
  menu.Clear();
  const std::vector<std::string> captions = ResolutionCaptions(modes, startupMode_);
  for (size_t i = 0; i < captions.size(); ++i)
    menu.AddRadio(captions[i], 2, [this, i] { ResolutionItemClick(static_cast<int>(i)); });
}

void TFrmMain::PopTray_AboutClick() {
  if (About && About->BringToFront()) return;
  // The box frees itself once closed: its closing is answered after it has returned.
  About = std::make_unique<TFrmAbout>([this] { PostMessageW(Handle(), kWmAboutClosed, 0, 0); });
  if (OpenWithShell) About->OpenLink = OpenWithShell;
  if (!About->Show(nullptr)) About.reset();
}

void TFrmMain::PopTray_SettingClick() {
  if (Settings && Settings->BringToFront()) return;
  SettingsEnv env;
  env.MainWindow = Handle();
  env.FileSystem = fs_;
  env.AppPath = Paths.AppPath;
  env.Clock = options_.Clock;
  env.StartUpdateCheck = [this](std::shared_ptr<UpdateMailbox> mailbox) { StartUpdateCheck(std::move(mailbox)); };
  env.OpenWithShell = [this](const std::string& target) {
    if (OpenWithShell)
      OpenWithShell(target);
    else
      win::OpenWithShell(target);
  };
  env.ShowHelpTopic = [this](const std::string& topic) { ShowHelpTopic(topic); };
  env.ProductHomeUrl = kProductHomeUrl;
  env.ImageList = win::SharedImageList(win::WindowDpi(nullptr));
  // The dialog is freed once closed: its closing is answered after it has returned.
  env.OnClosed = [this] { PostMessageW(Handle(), kWmSettingsClosed, 0, 0); };
  env.Monitors = [this] { return desktop_->Monitors(); };
  Settings = std::make_unique<TFrmSetting>(std::move(env));
  if (!Settings->ShowSettings(Setting, Side, CalStyles)) Settings.reset();
}

void TFrmMain::PopTray_BGLibClick() {
  if (Library && Library->BringToFront()) return;
  LibraryEnv env;
  env.MainWindow = Handle();
  env.Library = &BGList;
  env.Current = &CurList;
  env.Categories = &Categories;
  env.Options = &LibOption;
  env.NewPosition = &Side.Options.NewPosition;
  env.FileSystem = fs_;
  env.DataPath = Paths.DataPath;
  env.Images = win::SharedImageList(win::WindowDpi(nullptr));
  env.SetAsBackground = [this](const TBGItem& record) {
    CurBG = record;
    ShowNew();
  };
  env.ShellRun = [this](const std::string& verb, const std::string& file) {
    if (ShellVerb) return ShellVerb(verb, file);
    const std::string folder = FileFolder(file);
    ShellExecuteW(Handle(), win::ToWide(verb).c_str(), win::ToWide(file).c_str(), nullptr,
                  folder.empty() ? nullptr : win::ToWide(folder).c_str(), SW_SHOW);
  };
  env.ShowHelpTopic = [this](const std::string& topic) { ShowHelpTopic(topic); };
  env.WatchFolders = [this](HWND owner) { WatchFoldersClick(owner); };
  env.DeleteFiles = [this](std::string files) {
    if (DeleteFiles)
      DeleteFiles(std::move(files));
    else
      deleting_.Start(std::move(files));
  };
  // The window is freed once closed: its closing is answered after it has returned.
  env.OnClosed = [this] { PostMessageW(Handle(), kWmLibraryGone, 0, 0); };
  Library = std::make_unique<TFrmBGLib>(std::move(env));
  if (!Library->Show()) {
    Library.reset();
    return;
  }
  // While the window shows the current list, the changer must not use it.
  PopTray_Categ->Enabled = PopTray_ChangeBG->Enabled = false;
}

void TFrmMain::ShowHelpTopic(const std::string& topic) {
  const std::string url = HelpTopicUrl(Paths.AppPath, topic);
  if (OpenWithShell)
    OpenWithShell(url);
  else
    win::OpenWithShell(url);
}

int TFrmMain::BackgroundsPerChange() { return tap::BackgroundsPerChange(Side.Monitors, desktop_->Monitors()); }

void TFrmMain::PopTray_ChangeBGClick() {
  StopPreparing();
  // Whatever asked for it, this is the change a held one was waiting to make.
  held_.MadeByHand();
  heldBy_.reset();
  TimerHeld.SetEnabled(false);
  UpdateTrayTip();
  // After going back, the change goes forward again through what was shown.
  if (std::optional<ShownBackgrounds> next = History.Forward()) {
    ShowAgain(std::move(*next));
    return;
  }
  const int count = BackgroundsPerChange();
  if (count == 1) OtherBGs.clear();
  std::optional<NextChangePlan> plan;
  plan.swap(nextPlan_);  // a plan is for one change
  if (!TakeNextBackgrounds(CurList, CurBG, OtherBGs, count, Setting.Sequence, Random, Round(), plan ? &*plan : nullptr)) {
    if (emptyList_.Found())
      TrayIconMain.ShowBalloon(kNoBackgroundFileTitle, NoBackgroundFileText(CurrentCategoryCaption()),
                               win::BalloonIcon::Info);
    return;
  }
  emptyList_.ListMayHaveChanged();
  ShowNew();
}

void TFrmMain::ShowNew() {
  ComposeWallpaper(CurBG);
  History.Shown({CurBG, OtherBGs});
}

bool TFrmMain::CanRemoveShown() const {
  // Not while the library window shows the lists; not for a picture the library lacks (the
  // favorite).
  return !Library && !CurBG.FileName.empty() && FindBGFile(BGList, CurBG.FileName) >= 0;
}

void TFrmMain::ShowInFolder(const std::string& file) {
  if (ShowFileInFolder ? ShowFileInFolder(file) : win::ShowInFolder(file)) return;
  TrayIconMain.ShowBalloon("Background File Not Found", Format("Cannot find the file:\r%s", file.c_str()),
                           win::BalloonIcon::Error);
}

void TFrmMain::PopTray_RemoveBGClick() {
  if (!CanRemoveShown()) return;
  if (!win::AskConfirm("Remove \"%s\" from the Background Library?\r\rThe picture file itself stays where it is.",
                       FileNameOnly(CurBG.FileName).c_str()))
    return;
  StopPreparing();
  nextPlan_.reset();  // it may name the record
  const std::string removed = CurBG.FileName;
  const int row = RemoveRecordsOf(BGList, CurList, removed);
  History.Forget(removed);
  if (CurList.Count() == 0) {
    PopTray_ClearBGClick();
    return;
  }
  CurBG = ChangeGoesOnFrom(CurList, row);
  PopTray_ChangeBGClick();
}

void TFrmMain::PopTray_PreviousBGClick() {
  StopPreparing();
  if (std::optional<ShownBackgrounds> before = History.Back()) ShowAgain(std::move(*before));
}

void TFrmMain::ShowAgain(ShownBackgrounds shown) {
  CurBG = std::move(shown.Primary);
  OtherBGs = std::move(shown.Others);
  ComposeWallpaper(CurBG);
}

std::string TFrmMain::CurrentCategoryCaption() {
  const win::PopupMenu& menu = *PopTray_Categ->Submenu;
  const auto index = CategoryCheck(Categories);
  return index && *index >= 0 && *index < menu.Count() ? menu.Item(*index).Caption : std::string();
}

void TFrmMain::OpenPicturesSearch() {
  PopTray_BGLibClick();
  if (Library && Library->Handle()) Library->SearchIn(win::PicturesFolder());
}

void TFrmMain::PopTray_ClearBGClick() {
  ApplyWallpaper(true);
  CurBG.FileName.clear();
}

void TFrmMain::PopTray_FavBGClick() {
  const auto fav = FavoriteFile(Setting);
  if (!fav) {
    TrayIconMain.ShowBalloon(kNoFavoriteTitle, kNoFavoriteText, win::BalloonIcon::Info);
    return;
  }
  ReadBGInfo(CurBG, *fav, *fs_);
  CurBG.Position = Setting.FavPos;
  ShowNew();
}

void TFrmMain::PopTray_PauseClick() {
  TimerBG.SetEnabled(!TimerBG.Enabled());
  const PauseLook look = PauseState(TimerBG.Enabled());
  PopTray_Pause->Caption = look.Caption;
  UpdateTrayTip();
}

void TFrmMain::SwitchCategoryClick(int index) {
  win::PopupMenu& menu = *PopTray_Categ->Submenu;
  Categories.Current = CategoryOfItem(index, menu.Count());
  FilterByCategory(BGList, CurList, Categories.Current);
  emptyList_.ListMayHaveChanged();
  if (CurList.Count() == 0) {
    TrayIconMain.ShowBalloon(kNoBackgroundFileTitle, NoBackgroundFileText(menu.Item(index).Caption),
                             win::BalloonIcon::Info);
    emptyList_.Told();
  }
}

void TFrmMain::PositionItemClick(int index) {
  if (SetCurrentPosition(CurBG, CurList, static_cast<TBGPos>(index))) ComposeWallpaper(CurBG);
}

void TFrmMain::CalendarItemClick(int index) {
  ChooseCalendar(Setting, index, PopTray_Calendar->Submenu->Item(index).Caption);
  if (!CurBG.FileName.empty()) ComposeWallpaper(CurBG);
}

void TFrmMain::ResolutionItemClick(int index) {
  const auto mode = ParseResolutionCaption(PopTray_Screen->Submenu->Item(index).Caption);
  if (!mode) return;
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmPelsWidth = static_cast<DWORD>(mode->Width);
  dm.dmPelsHeight = static_cast<DWORD>(mode->Height);
  dm.dmBitsPerPel = static_cast<DWORD>(mode->BitsPerPixel);
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  if (ChangeDisplaySettingsA(&dm, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return;
  if (ChangeDisplaySettingsA(&dm, CDS_UPDATEREGISTRY) == DISP_CHANGE_SUCCESSFUL) RefreshDesktop();
}

void TFrmMain::PopTrayPopup() {
  // The user is at the program: work done ahead gives way, and starts again once idle.
  StopPreparing();
  SchedulePreparation();
  PopTray_SearchPictures->Visible = PopTray_SearchPicturesLine->Visible = BGList.Count() == 0;
  PopTray_PreviousBG->Enabled = History.CanGoBack();
  const std::vector<FolderItem> shown = ShowInFolderItems(CurBG, OtherBGs);
  PopTray_ShowInFolder->Visible = shown.size() <= 1;
  PopTray_ShowInFolder->Enabled = !shown.empty();
  PopTray_ShowInFolderEach->Visible = shown.size() > 1;
  win::PopupMenu& each = *PopTray_ShowInFolderEach->Submenu;
  each.Clear();
  for (const FolderItem& item : shown) each.Add(item.Caption, [this, file = item.File] { ShowInFolder(file); });
  PopTray_RemoveBG->Enabled = CanRemoveShown();
  // Only check marks change here; each block stands on its own.
  auto check = [](win::MenuItem* parent, std::optional<int> index) {
    win::PopupMenu& menu = *parent->Submenu;
    if (index && *index >= 0 && *index < menu.Count() && !menu.Item(*index).IsSeparator())
      menu.CheckRadio(menu.Item(*index));
  };
  check(PopTray_Calendar, CalendarCheck(CalStyles, Setting));
  check(PopTray_Categ, CategoryCheck(Categories));
  {
    std::vector<std::string> captions;
    win::PopupMenu& menu = *PopTray_Screen->Submenu;
    for (int i = 0; i < menu.Count(); ++i) captions.push_back(menu.Item(i).Caption);
    HDC screen = GetDC(nullptr);
    const DisplayMode now{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                          GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES)};
    ReleaseDC(nullptr, screen);
    check(PopTray_Screen, ResolutionCheck(captions, now));
  }
  if (const auto pos = PositionCheck(CurBG)) {
    check(PopTray_BGPos, pos);
  } else {
    win::PopupMenu& menu = *PopTray_BGPos->Submenu;
    for (int i = 0; i < menu.Count(); ++i) menu.Item(i).Checked = false;
  }
}

void TFrmMain::ApplyTimersAndHotkeys() {
  const TimerIntervals t = IntervalsFor(Setting);
  TimerBG.SetInterval(t.Background);
  TimerUpdate.SetInterval(t.Update);
  UnregisterHotkeys();
  const bool change = RegisterOneHotkey(Setting.HotKeyBG, HotKeyIds[0]);
  const bool clear = RegisterOneHotkey(Setting.HotKeyClear, HotKeyIds[2]);
  const bool fav = RegisterOneHotkey(Setting.HotKeyFav, HotKeyIds[1]);
  const bool previous = RegisterOneHotkey(Side.Options.HotKeyPrevious, HotKeyIds[3]);
  const std::string text = HotkeyFailureText(Setting.HotKeyBG, !change, Setting.HotKeyClear, !clear, Setting.HotKeyFav,
                                             !fav, Side.Options.HotKeyPrevious, !previous);
  if (!text.empty()) TrayIconMain.ShowBalloon(kHotkeyFailureTitle, text, win::BalloonIcon::Error);
  UpdateTrayTip();
}

bool TFrmMain::RegisterOneHotkey(uint16_t shortcut, int id) {
  if (shortcut == 0) return true;
  if (id < 0) return false;
  const SystemHotkey key = ToSystemHotkey(shortcut);
  return RegisterHotKey(Handle(), id, key.Modifiers, key.VirtualKey) != FALSE;
}

void TFrmMain::StartupChangeRule() {
  const StartupChange d = DecideStartupChange(Setting, options_.Clock());
  if (d.StoreDate) Setting.LastChangeDate = d.Today;
  if (!d.Change) return;
  // A start that changes and ends at once cannot wait.
  if (IsAutoExitRequest(options_.Args)) Click(PopTray_ChangeBG);
  else ChangeFallsDue();
}

UserState TFrmMain::CurrentUserState() {
  return options_.QueryUserState ? options_.QueryUserState()
                                 : UserState{win::UserNotDisturbed(), win::BatterySaverOn()};
}

bool TFrmMain::ChangeWaitsNow() {
  const UserState state = CurrentUserState();
  if (!ChangeWaits(Side.Options, state)) return false;
  heldBy_ = state;
  if (!Side.Options.WaitFullScreen) heldBy_->FullScreen = false;  // only what it waits on is told
  return true;
}

void TFrmMain::ChangeFallsDue() {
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
  if (TimerBG.Running())
    state.NextAt = options_.Clock() + static_cast<double>(TimerBG.MillisecondsLeft()) / 86400000.0;
  if (held_.Held()) state.HeldBy = heldBy_;
  TrayIconMain.SetHint(TrayTipText(Setting, state, options_.Clock(), win::ShortTimeText));
}

CalendarEnv TFrmMain::MakeCalendarEnv(ITextPainter* painter) {
  CalendarEnv calendar;
  calendar.AppPath = Paths.AppPath;
  calendar.FileSystem = fs_;
  calendar.Painter = painter;
  calendar.Names = win::LocaleCalendarNames();
  calendar.Today = DecodeDate(static_cast<int64_t>(options_.Clock()));
  calendar.Dpi = win::WindowDpi(nullptr);  // the card grows with the display's scaling
  return calendar;
}

WallpaperKey TFrmMain::KeyFor(const std::vector<const TBGItem*>& records) {
  return MakeWallpaperKey(records, Setting, Side.Monitors, CurrentDesktop(), desktop_->DesktopColor(),
                          win::WindowDpi(nullptr), Paths.AppPath, *fs_);
}

void TFrmMain::ComposeWallpaper(const TBGItem& record) {
  StopPreparing();
  try {
    win::GdiTextPainter painter;
    const CalendarEnv calendar = MakeCalendarEnv(&painter);
    composed_ = CurrentDesktop();
    std::vector<const TBGItem*> records{&record};
    const int count = BackgroundsPerChange();
    if (count > 1) {
      FillOtherBackgrounds(CurList, record, OtherBGs, count, Setting.Sequence, Random, Round());
      for (const TBGItem& other : OtherBGs) records.push_back(&other);
    }
    // The wallpaper composed ahead, when it was made from exactly this.
    std::vector<Notice> notices;
    if (!InstallPrepared(prepared_, KeyFor(records), Paths.DataPath, *fs_, *desktop_, notices))
      notices = tap::ComposeWallpaper(records, Setting, Side.Monitors, Paths.DataPath, *fs_, *desktop_, calendar);
    for (const Notice& n : notices) TrayIconMain.ShowBalloon(n.Title, n.Text, win::BalloonIcon::Error);
  } catch (const EFileError& e) {
    win::ShowError("%s", e.what());
  }
  SchedulePreparation();
}

void TFrmMain::SchedulePreparation() {
  if (destroyed_ || !dataLoaded_ || !options_.PrepareAhead) return;
  TimerPrepare.SetEnabled(false);  // restarts the count
  TimerPrepare.SetInterval(kPrepareDelayMs);
  TimerPrepare.SetEnabled(true);
}

void TFrmMain::StartPreparation() {
  if (destroyed_ || !dataLoaded_ || prepareWorker_.Joinable()) return;
  // No work behind a full-screen program or on battery saver: asked again a little later.
  if (ChangeWaits(Side.Options, CurrentUserState())) {
    TimerPrepare.SetInterval(kHeldChangeRecheckMs);
    TimerPrepare.SetEnabled(true);
    return;
  }
  const int count = BackgroundsPerChange();
  if (!nextPlan_ || !PlanHolds(*nextPlan_, CurList, CurBG, OtherBGs, count, Setting.Sequence, Round()))
    nextPlan_ = PlanNextChange(CurList, CurBG, OtherBGs, count, Setting.Sequence, Random, Round());
  if (!nextPlan_) return;
  // Copies of what it is made from: the worker touches nothing of the form's.
  auto records = std::make_shared<std::vector<TBGItem>>();
  {
    auto lock = LockRecords();
    for (int i : nextPlan_->Indexes) records->push_back(*CurList[i]);
  }
  std::vector<const TBGItem*> pointers;
  for (const TBGItem& r : *records) pointers.push_back(&r);
  WallpaperKey key = KeyFor(pointers);
  if (prepared_ && prepared_->Key == key) return;  // already there
  prepared_.reset();
  prepareStop_ = false;
  // The desktop as it is now, for the worker.
  auto desktop = std::make_shared<FixedDesktop>(FixedDesktop::Take(*desktop_));
  CalendarEnv calendar = MakeCalendarEnv(nullptr);
  const std::string path = Paths.DataPath + kNextWallpaperFileName;
  prepareWorker_.Start(
      [this, records, desktop, calendar, path, key = std::move(key), setting = Setting,
       monitors = Side.Monitors]() mutable {
        // Below everything else the machine does, its disk reads included.
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
        StoppableFileSystem fs(*fs_, prepareStop_);
        win::GdiTextPainter painter;
        calendar.FileSystem = &fs;
        calendar.Painter = &painter;
        std::vector<const TBGItem*> pointers;
        for (const TBGItem& r : *records) pointers.push_back(&r);
        try {
          ComposedFile out = ComposeWallpaperFile(pointers, setting, monitors, path, fs, *desktop, calendar);
          if (!out.Written || prepareStop_) return;
          const std::optional<WrittenFile> file = LookAtWrittenFile(fs, path);
          if (!file) return;
          {
            std::lock_guard<std::mutex> lock(preparedMutex_);
            preparedResult_ = PreparedWallpaper{std::move(key), out.Tiled, std::move(out.Notices), *file};
          }
          PostMessageW(Handle(), kWmPrepared, 0, 0);
        } catch (...) {
          // Stopped, or the disk failed: the change composes as it would have anyway.
        }
      },
      [this] { prepareStop_ = true; });
}

void TFrmMain::TakePrepared() {
  prepareWorker_.Join();
  std::lock_guard<std::mutex> lock(preparedMutex_);
  if (preparedResult_) prepared_ = std::move(preparedResult_);
  preparedResult_.reset();
}

void TFrmMain::StopPreparing() {
  TimerPrepare.SetEnabled(false);
  if (!prepareWorker_.Joinable()) return;
  prepareStop_ = true;
  TakePrepared();  // one that finished before the stop is kept
}

void TFrmMain::ApplyWallpaper(bool clear) { tap::ApplyWallpaper(clear, Paths.DataPath, *desktop_); }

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
        SaveAllData(*fs_, Paths, LibOption, Categories, Setting, BGList, CurBG, Side, libraryNeedsBackup_);
    if (!errors.empty()) win::ShowError("%s", errors.c_str());
  }
  // Files still on their way to the Recycle Bin are no longer in the library: the program
  // ends only once they have arrived, or they would stay on disk without a word.
  deleting_.Wait();
  About.reset();
  win::SetApplicationWindow(nullptr);
}

LRESULT TFrmMain::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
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
      if (id == HotKeyIds[0]) Click(PopTray_ChangeBG);
      else if (id == HotKeyIds[1]) Click(PopTray_FavBG);
      else if (id == HotKeyIds[2]) Click(PopTray_ClearBG);
      else if (id == HotKeyIds[3]) Click(PopTray_PreviousBG);
      return 0;
    }
    case WM_TIMECHANGE:
      ArmMidnightTimer();
      RefreshDesktop();
      return 0;
    case WM_DISPLAYCHANGE:
      RefreshDesktop();
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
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
    case kWmWatchArrived:
      WatchArrived();
      return 0;
    case kWmOpenPicturesSearch:
      OpenPicturesSearch();
      return 0;
    case kWmPrepared:
      TakePrepared();
      return 0;
    case kWmUpdateResult:
      UpdateCheckArrived();
      return 0;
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
    case kWmPerformArguments:
      PerformArguments();
      return 0;
    case kWmAlreadyRunning:
      TrayIconMain.ShowBalloon("Tapestrel Already Loaded",
                               std::string(kAppTitle) + " is already loaded.\rYou can only run " +
                                   "one instance of this program.",
                               win::BalloonIcon::Info);
      return 0;
    default:
      return Window::HandleMessage(msg, wParam, lParam);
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
    const WatchApplied applied = ApplyWatchOutcome(BGList, CurList, outcome, Categories);
    total.Added += applied.Added;
    total.Removed += applied.Removed;
    total.Renamed += applied.Renamed;
  }
  if (total.Added + total.Removed + total.Renamed == 0) return;
  if (Library && Library->Handle())
    Library->RebuildCurrentList();
  else
    FilterByCategory(BGList, CurList, Categories.Current);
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
  if (changed && !destroyed_) watcher_->Start(Side.Folders, Paths.DataPath, BGList);
}

}  // namespace tap
