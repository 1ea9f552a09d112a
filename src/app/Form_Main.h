// The hidden main window: it owns the tray icons, the menus, the timers, the hotkey
// identifiers and all shared data for the life of the process, loads the data at start
// and writes it back at the end.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Changer.h"
#include "app/CommandLine.h"
#include "app/History.h"
#include "app/Form_About.h"
#include "app/Resolutions.h"
#include "app/Startup.h"
#include "app/Thread_WallpaperPreparer.h"
#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/RecordFiles.h"
#include "model/Records.h"
#include "render/Compose.h"
#include "library/Form_BGLib.h"
#include "library/Thread_DelBG.h"
#include "library/Thread_FolderWatch.h"
#include "library/Workers.h"
#include "settings/Form_Setting.h"
#include "update/Thread_UpdateCheck.h"
#include "update/UpdateCheck.h"
#include "win/Menu.h"
#include "win/Timer.h"
#include "win/TrayIcon.h"
#include "win/Window.h"

namespace tap {

struct MainFormOptions {
  std::string ExeFileName;              // full path of the program
  std::vector<std::string> Args;        // command-line arguments without the program
  std::optional<std::string> UserName;  // nothing: the system could not tell
  // Where the data goes when the program's folder cannot be written; none: beside it always.
  std::string AppDataFolder;
  IFileSystem* FileSystem = nullptr;  // the Win32 one unless a test gives another
  std::function<TDateTime()> Clock;   // local date and time; the system's by default
  std::unique_ptr<IDesktop> Desktop;  // the screen and wallpaper; the system's by default
  // Where the update check asks, and how long it waits; the build's addresses by default
  // (tests give a server of their own).
  std::optional<UpdateCheckSite> UpdateSite;
  unsigned UpdateTimeoutMs = 30000;
  // The next change's wallpaper is composed ahead while the program is idle.
  bool PrepareAhead = true;
  // What the user is doing when a change falls due; Windows is asked by default. While a
  // change is held, it is asked again this often.
  std::function<UserState()> QueryUserState;
  unsigned HeldRecheckMs = kHeldChangeRecheckMs;
  // The library is read on a thread of its own once the tray icon is up, the rest of the
  // start following when it arrives (the program's own start); else before FormCreate
  // returns (a start that ends at once, and the tests).
  bool LoadLibraryLater = false;
};

class TFrmMain : public win::Window {
 public:
  explicit TFrmMain(MainFormOptions options);
  ~TFrmMain() override;

  // Creates the window and runs the start-up steps. False when the window could not be
  // made; a start-up that had to stop (data that cannot be loaded) has already asked the
  // message loop to end.
  bool FormCreate();
  // Closes the program: the shutdown steps run, then the message loop ends.
  void Close();

  // Shared data.
  TBGList BGList GUARDED_BY(recordsMutex){TBGList::Ownership::Owns};  // the library, in library order
  TBGList CurList GUARDED_BY(recordsMutex);                           // backgrounds of the current category
  // The two lists on the window thread without the lock (the rule beside RecordsLock).
  TBGList& LibraryList() NO_THREAD_SAFETY_ANALYSIS { return BGList; }
  TBGList& CurrentList() NO_THREAD_SAFETY_ANALYSIS { return CurList; }
  const TBGList& LibraryList() const NO_THREAD_SAFETY_ANALYSIS { return BGList; }
  TBGItem CurBG;  // the background shown last
  TLibOption LibOption;
  TBGCategories Categories;
  TBGSetting Setting;
  TSideSettings Side;  // the monitor setting, the options, the shuffle's round
  // What the other monitors show when each shows a different background.
  std::vector<TBGItem> OtherBGs;
  BackgroundHistory History;  // what was shown lately, for "Previous Background"
  std::vector<std::string> CalStyles;
  TPaths Paths;

  win::TrayIcon TrayIconMain{1};
  win::TrayIcon TrayIconUpdate{2};
  win::PopupMenu PopTray;
  win::PopupMenu PopUpdate;
  win::Timer TimerBG;
  win::Timer TimerUpdate;
  win::Timer TimerMidnight;             // the calendar's date changes
  win::Timer TimerAutoExit;             // "autoexit" waits for a balloon of the start
  win::Timer TimerArguments;            // files to add wait a moment for the rest of their selection
  win::Timer TimerPrepare;              // the next change is composed ahead once the program is idle
  win::Timer TimerHeld;                 // while a change is held, the user's state is asked again
  win::Timer TimerWatch;                // what the folder watch found waits for the library's dialogs
  int HotKeyIds[4] = {-1, -1, -1, -1};  // change, favorite, clear, previous; -1: no atom
  std::mt19937 Random;

  // True once every record and the library file were loaded; only then are they saved.
  bool DataLoaded() const { return dataLoaded_; }

  // Tray commands.
  void PopTray_ChangeBGClick();
  void PopTray_PreviousBGClick();
  void ShowInFolder(const std::string& file);
  void PopTray_RemoveBGClick();
  void PopTray_ClearBGClick();
  void PopTray_FavBGClick();
  void PopTray_PauseClick();
  void PopTray_ShutDownClick() { Close(); }
  void SwitchCategoryClick(int index);
  void PositionItemClick(int index);
  void CalendarItemClick(int index);
  void ResolutionItemClick(int index);
  void PopTrayPopup();
  void ApplyTimersAndHotkeys();
  bool RegisterOneHotkey(uint16_t shortcut, int id);
  void BuildCategoryMenu();
  void PopTray_AboutClick();
  void PopTray_HelpClick() { ShowHelpTopic("::/index.htm"); }
  // Opens the help pages at a topic such as "::/faqs.htm#bg_pos".
  void ShowHelpTopic(const std::string& topic);
  std::unique_ptr<TFrmAbout> About;  // while the About box is open
  void PopTray_SettingClick();
  void PopTray_BGLibClick();
  // The Watched Folders dialog, over owner (the library window's when it is open).
  void WatchFoldersClick(HWND owner);
  // Puts what the folder watch found into the library (later, while a dialog of the
  // library window is up).
  void WatchArrived();
  std::unique_ptr<TFrmBGLib> Library;  // while the library window is open
  // Moves deleted files to the Recycle Bin; the shell's own by default (tests replace it).
  std::function<void(std::string)> DeleteFiles;
  // Runs a shell verb on a file; the shell's own by default (tests replace it).
  std::function<void(const std::string& verb, const std::string& file)> ShellVerb;
  std::unique_ptr<TFrmSetting> Settings;                     // while the Settings dialog is open
  std::function<void(const std::string&)> OpenWithShell;     // the shell's; replaceable for tests
  std::function<bool(const std::string&)> ShowFileInFolder;  // the same

  // The items the program reaches by name.
  // Shown at the top of the menu while the library is empty: the empty library's balloon
  // offers the same search, but a tray may hide a balloon without reporting its click.
  win::MenuItem* PopTray_SearchPictures = nullptr;
  win::MenuItem* PopTray_SearchPicturesLine = nullptr;
  win::MenuItem* PopTray_ChangeBG = nullptr;
  win::MenuItem* PopTray_PreviousBG = nullptr;
  win::MenuItem* PopTray_ShowInFolder = nullptr;      // one background shown
  win::MenuItem* PopTray_ShowInFolderEach = nullptr;  // one for each monitor: a submenu
  win::MenuItem* PopTray_RemoveBG = nullptr;
  win::MenuItem* PopTray_ClearBG = nullptr;
  win::MenuItem* PopTray_FavBG = nullptr;
  win::MenuItem* PopTray_Pause = nullptr;
  win::MenuItem* PopTray_BGLib = nullptr;
  win::MenuItem* PopTray_WatchFolders = nullptr;
  win::MenuItem* PopTray_Setting = nullptr;
  win::MenuItem* PopTray_Categ = nullptr;
  win::MenuItem* PopTray_BGPos = nullptr;
  win::MenuItem* PopTray_Calendar = nullptr;
  win::MenuItem* PopTray_Screen = nullptr;
  win::MenuItem* PopTray_Help = nullptr;
  win::MenuItem* PopTray_About = nullptr;
  win::MenuItem* PopTray_ShutDown = nullptr;
  // Composes and installs the wallpaper of one background (the others of the monitors
  // with it), or installs the one composed ahead when it is the same; problems become
  // balloons, a failed save a message box.
  void ComposeWallpaper(const TBGItem& record);
  // The next change's wallpaper: composed ahead on a low-priority worker once the program
  // has been idle a moment after a change (or the start), installed by the change while
  // everything it was made from still holds.
  void SchedulePreparation();
  void StartPreparation();
  // Stops a preparation that is running; one that finished stays.
  void StopPreparing();
  bool Prepared() const { return preparer_.HasPrepared(); }
  bool Preparing() const { return preparer_.Running(); }
  void ApplyWallpaper(bool clear);
  void SetRunAtStartup();
  void UnregisterHotkeys();
  // Composes the current background again when the day, the screen or the power state
  // changed and the desktop would show it.
  void RefreshDesktop();
  // The update check on its worker; its outcome is stored and shown when it arrives.
  void StartUpdateCheck();
  // The same for another reader of the result (the Settings dialog's "Check for Update Now").
  void StartUpdateCheck(std::shared_ptr<UpdateMailbox> mailbox);
  bool UpdateCheckRunning() const { return updateMailbox_ && updateMailbox_->Busy(); }
  void TimerUpdateTimer();
  void PopUpdate_ShowInfoClick();
  void PopUpdate_BrowseOnlineClick();
  void PopUpdate_CopyURLClick();
  void PopUpdate_RemoveIconClick() { TrayIconUpdate.SetVisible(false); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowAgain(ShownBackgrounds shown);  // a background of the history, as it was shown
  void ShowNew();                          // CurBG (and OtherBGs), newly chosen: into the history
  bool CanRemoveShown() const;
  void BuildTrayMenu();
  void BuildPositionMenu();
  void BuildCalendarMenu();
  void BuildResolutionMenu();
  void BuildUpdateMenu();
  void UpdateCheckArrived();
  // Runs a tray command only when its item is enabled.
  void Click(win::MenuItem* item) {
    if (item) win::ClickIfEnabled(*item);
  }
  // Everything but the library; false when the program must end.
  bool LoadData();
  // The library read at the start, taken from its thread (waiting for it); false when it
  // could not be read (told, when tell is set, and the program ends).
  bool TakeLibrary(bool tell);
  // The library taken, then the rest of the start; false when the start ended.
  bool EnsureStarted();
  void FinishStart();
  std::thread libraryLoader_;
  LibraryLoad loadedLibrary_;
  bool libraryPending_ = false;    // read, or being read, and not taken yet
  std::optional<Notice> damaged_;  // what loading the rest found, told with the library's
  void FormDestroy();
  void PerformArguments();
  void PerformArguments(const CommandLine& line);
  void TakeArguments(std::vector<std::string> args);
  void StartupChangeRule();
  // A change fell due by itself: made now, or held while the user should not be disturbed.
  void ChangeFallsDue();
  bool ChangeWaitsNow();
  UserState CurrentUserState();
  void UpdateTrayTip();
  void EndAutoExit();
  DesktopState CurrentDesktop();
  // The monitors a change fills with backgrounds of their own: all of them when each
  // shows a different one, else one.
  int BackgroundsPerChange();
  // The shuffle's round while a shuffle shows every background once before any repeats.
  TShuffleRound* Round() { return Side.Options.ShuffleRound ? &Side.Shuffle : nullptr; }
  void ArmMidnightTimer();

  MainFormOptions options_;
  std::unique_ptr<IFileSystem> ownFileSystem_;
  IFileSystem* fs_ = nullptr;
  std::unique_ptr<IDesktop> desktop_;
  bool dataLoaded_ = false;
  bool destroyed_ = false;
  // The library file was damaged and no backup of it could be made yet: it must not be
  // overwritten until one is.
  bool libraryNeedsBackup_ = false;
  std::optional<DesktopState> composed_;  // the desktop when the wallpaper was last composed
  // The next change as chosen ahead, and its wallpaper in bgnext.bmp once composed.
  WallpaperKey KeyFor(const std::vector<const TBGItem*>& records);
  CalendarEnv MakeCalendarEnv(ITextPainter* painter);
  std::optional<NextChangePlan> nextPlan_;
  WallpaperPreparer preparer_;
  std::optional<DisplayMode> startupMode_;  // offered in the resolution menu as the way back
  std::shared_ptr<UpdateMailbox> updateMailbox_;
  // The empty library's balloon of the start is up, and its click leads to the pictures.
  bool emptyLibraryOffered_ = false;
  EmptyListNotice emptyList_;
  HeldChange held_;
  std::optional<UserState> heldBy_;           // what the held change waits on
  TThdDelBG deleting_;                        // deleted backgrounds' files on their way to the Recycle Bin
  std::unique_ptr<TThdFolderWatch> watcher_;  // the watched folders
  bool watchDialog_ = false;                  // the Watched Folders dialog is open
  // Switches to perform, from this start or later ones, in the order they came.
  std::vector<std::vector<std::string>> pendingArgs_;
  bool started_ = false;  // the start has run to its end
  void OpenPicturesSearch();
  std::string CurrentCategoryCaption();
};

}  // namespace tap
