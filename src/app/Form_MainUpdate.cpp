// The main window: the update check and its tray submenu.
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

namespace tap {

using namespace mainform;

// Clearing first lets the menu be built again without doubling its entries. The handlers capture
// this, so the window must outlive the menu's use.
void TFrmMain::BuildUpdateMenu() {
  PopUpdate.Clear();
  PopUpdate.Add("Show Update Info", [this] { PopUpdate_ShowInfoClick(); }).Default = true;
  // OnPopup below captures these two by reference, so both items must stay at the same address
  // while later entries are added and for as long as the handler is set.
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

// The entry for the window's own checks: it delivers into updateMailbox_ and does nothing while a
// check is still running.
void TFrmMain::StartUpdateCheck() {
  if (UpdateCheckRunning()) return;
  StartUpdateCheck(updateMailbox_);
}

// This overload does not test for a running check; that is left to its caller. The downloader and
// file system are created for this one check and handed over with it.
void TFrmMain::StartUpdateCheck(std::shared_ptr<UpdateMailbox> mailbox) {
  // A site given in the options replaces both built-in addresses together.
  const UpdateCheckSite site = options_.UpdateSite.value_or(UpdateCheckSite{kUpdateFileUrl, kProductHomeUrl});
  TThdUpdateCheck::Start(std::move(mailbox),
                         std::make_unique<win::WinInetDownloader>(kAppTitle, options_.UpdateTimeoutMs),
                         std::make_unique<win::Win32FileSystem>(), site, Paths.DataPath);
}

// A failed check stores nothing, so one that was due is still due at the next tick.
void TFrmMain::TimerUpdateTimer() {
  if (UpdateCheckDue(Setting.LastCheckTime, options_.Clock())) StartUpdateCheck();
}

void TFrmMain::UpdateCheckArrived() {
  // Take may yield nothing, which is treated like a failed check.
  const auto result = updateMailbox_->Take();
  if (!result || !result->Success) return;  // a failed check changes nothing
  // Stored before the message is sent: SendMessageW returns only after the window has handled it,
  // so the handler already finds the new values in Setting.
  StoreUpdateCheck(Setting, *result, options_.Clock());
  SendMessageW(Handle(), kWmUpdateChecked, 0, 0);
}

// The balloon is built from the stored settings, so it shows the last stored result without
// starting a check.
void TFrmMain::PopUpdate_ShowInfoClick() {
  TrayIconUpdate.ShowBalloon(TrayIconUpdate.Hint(), UpdateBalloonText(Setting), win::BalloonIcon::Info);
}

void TFrmMain::PopUpdate_BrowseOnlineClick() {
  if (!IsWebAddress(kProductHomeUrl)) return;
  // The member OpenWithShell, when set, takes the call instead of the win function.
  if (OpenWithShell)
    OpenWithShell(kProductHomeUrl);
  else
    win::OpenWithShell(kProductHomeUrl);
}

void TFrmMain::PopUpdate_CopyURLClick() {
  const std::string url = Setting.LastCheckURL.Text();
  if (IsWebAddress(url)) win::SetClipboardText(Handle(), url);
}

}  // namespace tap
