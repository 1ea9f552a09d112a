// The main window: the tray menu, its submenus and what their items do.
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
#include "win/Shell.h"
#include "win/Win32Desktop.h"
#include "win/Win32FileSystem.h"
#include "win/Win32Util.h"
#include "win/WinInetDownloader.h"
#include "win/MessageLoop.h"

namespace tap {

using namespace mainform;

// Builds the tray menu and its submenus and carries out what their items ask for. A change, the
// favorite or a background set from the library puts a record in CurBG and goes through ShowNew,
// which composes the wallpaper and records it in History; going back or forward uses ShowAgain,
// which composes without recording. Radio submenus pass an item's place to its handler, so the
// order in which they are filled is part of the contract. PopTrayPopup brings enabled states,
// visibility and check marks up to date each time the menu opens. The submenus hang on the items
// made by BuildTrayMenu, so it has to run before the other builders.
void TFrmMain::BuildTrayMenu() {
  PopTray.Clear();
  PopTray_SearchPictures = &PopTray.Add(kSearchPicturesItem, [this] { OpenPicturesSearch(); });
  PopTray_SearchPicturesLine = &PopTray.AddSeparator();
  PopTray_ChangeBG = &PopTray.Add("Change Background", [this] { PopTray_ChangeBGClick(); });
  PopTray_ChangeBG->Default = true;
  PopTray_PreviousBG = &PopTray.Add("Previous Background", [this] { PopTray_PreviousBGClick(); });
  PopTray_ShowInFolder = &PopTray.Add("Show in Folder", [this] { ShowInFolder(CurBG.FileName); });
  // Two entries share this caption: the plain item above serves a single picture, this submenu
  // several. PopTrayPopup shows one of them and hides the other.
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

// The index handed to PositionItemClick is cast to TBGPos there, so the items must stay in the
// order of that type's values, with no separator between them.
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
    // CalendarItemClick reads the caption back from the item at this index, so it must be the
    // item's place in the submenu. "Turn Off" is 0 and the separator is 1, which puts the first
    // style at 2 and the third at 4.
    const int index = kFirstStyleItem + static_cast<int>(i);
    menu.AddRadio(CalStyles[i], 4, [this, index] { CalendarItemClick(index); });
  }
}

void TFrmMain::BuildCategoryMenu() {
  win::PopupMenu& menu = *PopTray_Categ->Submenu;
  menu.Clear();
  // The stored count is held within the bounds of the names before it is used as an index.
  const int count = std::clamp(Categories.Count, 0, kMaxCategories);
  for (int i = 0; i < count; ++i)
    menu.AddRadio(Categories.Names[static_cast<size_t>(i)].Text(), 3, [this, i] { SwitchCategoryClick(i); });
  menu.AddSeparator();
  // The separator takes a place too: with 3 categories the names are items 0 to 2, the separator
  // is 3 and this item is 4.
  const int all = count + 1;
  menu.AddRadio("All Backgrounds", 3, [this, all] { SwitchCategoryClick(all); });
}

void TFrmMain::BuildResolutionMenu() {
  std::vector<DisplayMode> modes;
  DEVMODEA dm{};
  // Windows needs the structure's size filled in before the call. The loop ends at the first mode
  // number for which the call fails.
  dm.dmSize = sizeof dm;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &dm); ++i)
    modes.push_back(
        {static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight), static_cast<int>(dm.dmBitsPerPel)});
  win::PopupMenu& menu = *PopTray_Screen->Submenu;
  menu.Clear();
  // Windows can list one size and depth several times, for instance once per refresh rate; the
  // captions come back without such repeats. Only captions go into the menu, so a caption's index
  // is also its item's place.
  const std::vector<std::string> captions = ResolutionCaptions(modes, startupMode_);
  for (size_t i = 0; i < captions.size(); ++i)
    menu.AddRadio(captions[i], 2, [this, i] { ResolutionItemClick(static_cast<int>(i)); });
}

void TFrmMain::PopTray_AboutClick() {
  if (About && About->BringToFront()) return;
  // The box frees itself once closed: its closing is answered after it has returned.
  About = std::make_unique<TFrmAbout>(win::PostTo(Handle(), kWmAboutClosed));
  if (OpenWithShell) About->OpenLink = OpenWithShell;
  // A box that could not be shown is dropped, so that the next click makes a new one.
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
  env.OnClosed = win::PostTo(Handle(), kWmSettingsClosed);
  // Handed over as a function, so the monitors are asked for when the dialog needs them and not
  // fixed at its opening.
  env.Monitors = [this] { return desktop_->Monitors(); };
  Settings = std::make_unique<TFrmSetting>(std::move(env));
  if (!Settings->ShowSettings(Setting, Side, CalStyles)) Settings.reset();
}

// One library window exists at a time. It is given pointers to the lists, categories and options
// held here, so these must outlive it.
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
    // The wide strings are temporaries that live until the end of this statement. Taking a c_str()
    // out into a variable of its own would leave it dangling. A file without a folder passes null,
    // which leaves the working directory as it is.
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
  env.OnClosed = win::PostTo(Handle(), kWmLibraryGone);
  Library = std::make_unique<TFrmBGLib>(std::move(env));
  // A failed opening returns before the two menu items are disabled, so they stay usable when
  // there is no window.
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

// Besides the menu click, this is how PopTray_RemoveBGClick moves on to another picture. When
// nothing can be picked it returns with the wallpaper and History as they were.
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
  // With one background for all monitors, records left from a time of several would otherwise be
  // stored in History as shown.
  if (count == 1) OtherBGs.clear();
  std::optional<NextChangePlan> plan;
  // The swap empties nextPlan_ before the pick, so the plan is used up even when the pick fails.
  plan.swap(nextPlan_);  // a plan is for one change
  if (!TakeNextBackgrounds(CurrentList(), CurBG, OtherBGs, count, Setting.Sequence, Random, Round(),
                           plan ? &*plan : nullptr)) {
    // Found() decides whether the balloon appears. SwitchCategoryClick reports to the same object
    // with Told() when it has already announced an empty category.
    if (emptyList_.Found())
      TrayIconMain.ShowBalloon(kNoBackgroundFileTitle, NoBackgroundFileText(CurrentCategoryCaption()),
                               win::BalloonIcon::Info);
    return;
  }
  emptyList_.ListMayHaveChanged();
  ShowNew();
}

// For new choices only, since recording drops what lay ahead. With A, B, C shown and the user back
// at A, a favorite F leaves A, F; going through ShowAgain instead keeps B and C reachable.
void TFrmMain::ShowNew() {
  ComposeWallpaper(CurBG);
  History.Shown({CurBG, OtherBGs});
}

bool TFrmMain::CanRemoveShown() const {
  // Not while the library window shows the lists; not for a picture the library lacks (the
  // favorite).
  return !Library && !CurBG.FileName.empty() && FindBGFile(LibraryList(), CurBG.FileName) >= 0;
}

void TFrmMain::ShowInFolder(const std::string& file) {
  if (ShowFileInFolder ? ShowFileInFolder(file) : win::ShowInFolder(file)) return;
  TrayIconMain.ShowBalloon("Background File Not Found", Format("Cannot find the file:\r%s", file.c_str()),
                           win::BalloonIcon::Error);
}

void TFrmMain::PopTray_RemoveBGClick() {
  // PopTrayPopup disables the item by the same test, but that was the state when the menu opened;
  // it is tested again before anything is removed.
  if (!CanRemoveShown()) return;
  if (!win::AskConfirm("Remove \"%s\" from the Background Library?\r\rThe picture file itself stays where it is.",
                       FileNameOnly(CurBG.FileName).c_str()))
    return;
  StopPreparing();
  nextPlan_.reset();  // it may name the record
  // A copy, because History still needs the name after the records are gone, and CurBG is replaced
  // further down.
  const std::string removed = CurBG.FileName;
  const int row = RemoveRecordsOf(LibraryList(), CurrentList(), removed);
  History.Forget(removed);
  // With no record left in the current list there is nothing to change to, so the background is
  // cleared.
  if (CurrentList().Count() == 0) {
    PopTray_ClearBGClick();
    return;
  }
  // The removed record can no longer mark the place in the list, so CurBG is set to one derived
  // from the row it had, and the change below continues from there.
  CurBG = ChangeGoesOnFrom(CurrentList(), row);
  PopTray_ChangeBGClick();
}

void TFrmMain::PopTray_PreviousBGClick() {
  StopPreparing();
  // At the oldest entry Back() gives nothing and the wallpaper stays.
  if (std::optional<ShownBackgrounds> before = History.Back()) ShowAgain(std::move(*before));
}

void TFrmMain::ShowAgain(ShownBackgrounds shown) {
  CurBG = std::move(shown.Primary);
  OtherBGs = std::move(shown.Others);
  ComposeWallpaper(CurBG);
}

// Takes the name from the menu, so the balloon uses the words the user sees there. With no
// matching item the result is an empty string.
std::string TFrmMain::CurrentCategoryCaption() {
  const win::PopupMenu& menu = *PopTray_Categ->Submenu;
  const auto index = CategoryCheck(Categories);
  return index && *index >= 0 && *index < menu.Count() ? menu.Item(*index).Caption : std::string();
}

void TFrmMain::OpenPicturesSearch() {
  PopTray_BGLibClick();
  // Opening may have failed and left Library empty, so both the object and its window are checked
  // before the search starts.
  if (Library && Library->Handle()) Library->SearchIn(win::PicturesFolder());
}

void TFrmMain::PopTray_ClearBGClick() {
  ApplyWallpaper(true);
  // An empty file name means that no background is shown: CalendarItemClick then composes nothing
  // and CanRemoveShown refuses.
  CurBG.FileName.clear();
}

void TFrmMain::PopTray_FavBGClick() {
  const auto fav = FavoriteFile(Setting);
  if (!fav) {
    TrayIconMain.ShowBalloon(kNoFavoriteTitle, kNoFavoriteText, win::BalloonIcon::Info);
    return;
  }
  ReadBGInfo(CurBG, *fav, *fs_);
  // Set after ReadBGInfo has filled the record, so that the favorite's own position is the one
  // that counts.
  CurBG.Position = Setting.FavPos;
  ShowNew();
}

void TFrmMain::PopTray_PauseClick() {
  TimerBG.SetEnabled(!TimerBG.Enabled());
  // Asked after the switch, so caption and tip describe the new state.
  const PauseLook look = PauseState(TimerBG.Enabled());
  PopTray_Pause->Caption = look.Caption;
  UpdateTrayTip();
}

void TFrmMain::SwitchCategoryClick(int index) {
  win::PopupMenu& menu = *PopTray_Categ->Submenu;
  // The item count is needed to tell "All Backgrounds", the last item, from a category. With 3
  // categories the count is 5 and the last index 4.
  Categories.Current = CategoryOfItem(index, menu.Count());
  // Only the list for later changes is filtered here; the wallpaper on screen stays until the next
  // change.
  FilterByCategory(LibraryList(), CurrentList(), Categories.Current);
  emptyList_.ListMayHaveChanged();
  if (CurrentList().Count() == 0) {
    TrayIconMain.ShowBalloon(kNoBackgroundFileTitle, NoBackgroundFileText(menu.Item(index).Caption),
                             win::BalloonIcon::Info);
    emptyList_.Told();
  }
}

void TFrmMain::PositionItemClick(int index) {
  if (SetCurrentPosition(CurBG, CurrentList(), static_cast<TBGPos>(index))) ComposeWallpaper(CurBG);
}

void TFrmMain::CalendarItemClick(int index) {
  ChooseCalendar(Setting, index, PopTray_Calendar->Submenu->Item(index).Caption);
  // The new style shows at once if there is a background to draw it on; otherwise it is only kept
  // in the settings.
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
  // Windows heeds only the members named here, so the refresh rate is left out of the request.
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  // A trial that changes nothing on screen; a mode the driver refuses ends here. The second call
  // switches and stores the mode in the registry, and the desktop is redrawn only if that
  // succeeded.
  if (ChangeDisplaySettingsA(&dm, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return;
  if (ChangeDisplaySettingsA(&dm, CDS_UPDATEREGISTRY) == DISP_CHANGE_SUCCESSFUL) RefreshDesktop();
}

void TFrmMain::PopTrayPopup() {
  // A click in the first moments waits for the library the menu's commands work on.
  if (!EnsureStarted()) return;
  // The user is at the program: work done ahead gives way, and starts again once idle.
  StopPreparing();
  // Stopping and scheduling again restarts the wait for an idle moment each time the menu is
  // opened.
  SchedulePreparation();
  bool noBackgrounds;
  {
    RecordsLock lock;  // a search of the library window may be adding to it
    noBackgrounds = BGList.Count() == 0;
  }
  PopTray_SearchPictures->Visible = PopTray_SearchPicturesLine->Visible = noBackgrounds;
  PopTray_PreviousBG->Enabled = History.CanGoBack();
  const std::vector<FolderItem> shown = ShowInFolderItems(CurBG, OtherBGs);
  // No picture shows the plain item disabled, one shows it enabled, and two or more show the
  // submenu with an entry for each.
  PopTray_ShowInFolder->Visible = shown.size() <= 1;
  PopTray_ShowInFolder->Enabled = !shown.empty();
  PopTray_ShowInFolderEach->Visible = shown.size() > 1;
  win::PopupMenu& each = *PopTray_ShowInFolderEach->Submenu;
  each.Clear();
  // The lambda keeps its own copy of the path, because the list it comes from is gone when the
  // item is clicked.
  for (const FolderItem& item : shown) each.Add(item.Caption, [this, file = item.File] { ShowInFolder(file); });
  PopTray_RemoveBG->Enabled = CanRemoveShown();
  // Only check marks change here; each block stands on its own.
  auto check = [](win::MenuItem* parent, std::optional<int> index) {
    win::PopupMenu& menu = *parent->Submenu;
    // An index that is missing, out of range or on a separator leaves the former check mark
    // standing.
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
    // Without a position the helper would leave the old mark, so the marks are taken off one by
    // one.
    win::PopupMenu& menu = *PopTray_BGPos->Submenu;
    for (int i = 0; i < menu.Count(); ++i) menu.Item(i).Checked = false;
  }
}

}  // namespace tap
