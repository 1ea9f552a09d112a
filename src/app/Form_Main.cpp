#include "app/Form_Main.h"

#include "app/AppIds.h"
#include "app/Startup.h"
#include "model/DateUtil.h"
#include "model/LibraryFile.h"
#include "model/Text.h"
#include "resources/resource.h"
#include "win/Dialogs.h"
#include "win/Registry.h"
#include "win/Win32Desktop.h"
#include "win/Win32FileSystem.h"
#include "win/Win32Util.h"

namespace tap {

namespace {
constexpr const char* kMainWindowClass = "TapestrelMainForm";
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
  HICON appIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
  // The tool-window style keeps the program off the taskbar.
  if (!CreateWindowOf(kMainWindowClass, kMainWindowCaption, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, appIcon))
    return false;
  win::SetApplicationWindow(Handle());

  HICON smallIcon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  TrayIconMain.SetIcon(smallIcon ? smallIcon : appIcon);
  TrayIconMain.SetHint(kAppTitle);
  TrayIconMain.SetPopupMenu(&PopTray, Handle());
  TrayIconMain.OnClick = [this] { TrayIconMain.PopupAtCursor(Handle()); };
  TrayIconMain.SetVisible(true);
  TrayIconUpdate.SetHint(kUpdateTrayHint);
  TrayIconUpdate.SetPopupMenu(&PopUpdate, Handle());
  TrayIconUpdate.OnClick = [this] { TrayIconUpdate.PopupAtCursor(Handle()); };

  Paths = InitPaths(*fs_, options_.ExeFileName, options_.UserName);
  SetCurrentDirectoryA(Paths.AppPath.c_str());

  CalStyles = LoadCalendarStyleNames(*fs_, Paths.AppPath);
  BuildTrayMenu();

  const char* atoms[3] = {kAtomChangeBG, kAtomLoadFav, kAtomClearBG};
  for (int i = 0; i < 3; ++i) {
    const ATOM atom = GlobalAddAtomA(atoms[i]);
    HotKeyIds[i] = atom ? static_cast<int>(atom) - 0xC000 : -1;
  }

  Random.seed(static_cast<std::mt19937::result_type>(GetTickCount64() ^ GetCurrentProcessId()));

  if (!LoadData()) {
    // Nothing was changed, so nothing is written: the program just ends.
    PostQuitMessage(1);
    return true;
  }
  FilterByCategory(BGList, CurList, Categories.Current);

  if (Setting.AutoDelReminders) {
    const Date today = DecodeDate(static_cast<int64_t>(options_.Clock()));
    PurgeExpiredReminders(Setting, today);
  }
  StartupChangeRule();

  if (IsAutoExitRequest(options_.Args)) PostMessageA(Handle(), WM_CLOSE, 0, 0);
  return true;
}

bool TFrmMain::LoadData() {
  try {
    LoadConfig(*fs_, Paths, LibOption, Categories, Setting);
  } catch (const EFileError& e) {
    win::ShowError("%s cannot start because its settings cannot be read:\r\r%s", kAppTitle, e.what());
    return false;
  }
  LoadBGLibResult lib;
  try {
    lib = LoadBGLib(*fs_, Paths.DataPath, BGList, CurBG);
  } catch (const EFileError& e) {
    FreeBGList(BGList);
    win::ShowError("%s cannot start because its background library cannot be read:\r\r%s", kAppTitle, e.what());
    return false;
  }
  dataLoaded_ = true;
  if (lib.SkippedLines > 0) {
    std::string kept;
    try {
      kept = Format("The file as it was is kept as \"%s\".", BackupBGLib(*fs_, Paths.DataPath).c_str());
    } catch (const EFileError&) {
      libraryNeedsBackup_ = true;
      kept = "It will not be overwritten until a copy of it can be kept.";
    }
    TrayIconMain.ShowBalloon(
        "Background Library Damaged",
        Format("%d line(s) of the background library could not be read and were left out (first: line %d, %s).\r%s",
               lib.SkippedLines, lib.FirstBadLine, lib.FirstError.c_str(), kept.c_str()),
        win::BalloonIcon::Error);
  }
  return true;
}

void TFrmMain::BuildTrayMenu() {
  PopTray.Clear();
  PopTray.Add("Shut Down", [this] { PopTray_ShutDownClick(); });
}

void TFrmMain::StartupChangeRule() {
  const StartupChange d = DecideStartupChange(Setting, options_.Clock());
  if (d.StoreDate) Setting.LastChangeDate = d.Today;
  // The change itself runs through the tray's "Change Background" item once it exists.
  if (d.Change)
    if (win::MenuItem* item = PopTray.Find("Change Background")) win::ClickIfEnabled(*item);
}

void TFrmMain::ComposeWallpaper(const TBGItem& record) {
  try {
    for (const Notice& n : tap::ComposeWallpaper(record, Setting, Paths.DataPath, *fs_, *desktop_))
      TrayIconMain.ShowBalloon(n.Title, n.Text, win::BalloonIcon::Error);
  } catch (const EFileError& e) {
    win::ShowError("%s", e.what());
  }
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
  TrayIconMain.SetVisible(false);
  TrayIconUpdate.SetVisible(false);
  TimerBG.SetEnabled(false);
  TimerUpdate.SetEnabled(false);
  if (dataLoaded_) SetRunAtStartup();
  for (int id : HotKeyIds)
    if (id >= 0) GlobalDeleteAtom(static_cast<ATOM>(id + 0xC000));
  UnregisterHotkeys();

  if (dataLoaded_) {
    // Each file is written whole through a temporary copy; a failure keeps the old one.
    std::string errors;
    try {
      SaveConfig(*fs_, Paths, LibOption, Categories, Setting);
    } catch (const EFileError& e) {
      errors = e.what();
    }
    try {
      if (libraryNeedsBackup_) BackupBGLib(*fs_, Paths.DataPath);
      SaveBGLib(*fs_, Paths.DataPath, BGList, CurBG);
    } catch (const EFileError& e) {
      errors += (errors.empty() ? "" : "\r") + std::string(e.what());
    }
    if (!errors.empty())
      win::ShowError("%s could not save all of its data; the files named below keep their previous "
                     "contents.\r\r%s",
                     kAppTitle, errors.c_str());
  }
  CurList.Clear();
  FreeBGList(BGList);
  CalStyles.clear();
  win::SetApplicationWindow(nullptr);
}

LRESULT TFrmMain::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      Close();
      return TRUE;
    case WM_DESTROY:
      FormDestroy();
      PostQuitMessage(0);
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

}  // namespace tap
