// TFrmSetting: the Settings dialog. Modeless, at most one, with a taskbar button of its
// own. It edits the main form's TBGSetting itself, but writes nothing into it before Save
// (the results of an update check excepted); its controls hold the edits meanwhile.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/FileSystem.h"
#include "model/MonitorSetting.h"
#include "model/Options.h"
#include "model/Records.h"
#include "render/Calendar.h"
#include "settings/SettingsLogic.h"
#include "update/Thread_UpdateCheck.h"
#include "win/Dialog.h"
#include "win/TabPages.h"
#include "win/Tooltip.h"

namespace tap {

// What the dialog needs of the program around it.
struct SettingsEnv {
  HWND MainWindow = nullptr;  // receives WM_SETTINGS_CHANGED and WM_UPDATE_CHECKED
  IFileSystem* FileSystem = nullptr;
  std::string AppPath;  // the calendar styles live below it
  std::function<TDateTime()> Clock;
  // Starts an update check whose result goes into the mailbox.
  std::function<void(std::shared_ptr<UpdateMailbox>)> StartUpdateCheck;
  std::function<void(const std::string&)> OpenWithShell;
  std::function<void(const std::string&)> ShowHelpTopic;
  std::string ProductHomeUrl;
  HIMAGELIST ImageList = nullptr;  // the program's 18-pixel pictures  // the calendar styles' download page is below it
  std::function<void()> OnClosed;  // posted-style notice that the window is gone
  // The monitors there are now, the primary first; none given means one.
  std::function<std::vector<MonitorRect>()> Monitors;
};

class TFrmSetting : public win::Dialog {
 public:
  explicit TFrmSetting(SettingsEnv env);
  ~TFrmSetting() override;

  // Fills the dialog from the records and the style names and shows it, modeless.
  bool ShowSettings(TBGSetting& setting, TSideSettings& side, const std::vector<std::string>& styleNames);

  // The pages, in order.
  enum Page { pgGeneral, pgFavorite, pgCalendar, pgReminders, pgHotkeys, pgUpdate, pgMonitors, kPageCount };
  void ShowPage(int page);
  int CurrentPage() const;
  // A control of any page (or of the dialog itself) by its identifier.
  HWND Control(int id) const;
  bool Saved() const { return saved_; }

  // What the controls hold now, as Save would store it.
  SettingsValues Values() const;
  void UpdateControlStates();
  void ShowFavorite(const std::string& fileName);
  void CalPreviewChange();
  void SetReminderRow(int row, const std::string& caption, int year, int month, int day);

  // Handlers, reachable for tests.
  void BtnSaveClick();
  void BtnCancelClick();
  void BtnChgFavClick();
  void BtnResetFavClick();
  void BtnCalPosClick();
  void BtnAddClick();
  void BtnEditClick();
  void BtnDelClick();
  void BtnCheckUpdateClick();
  void BtnPasteURLClick();
  void LblUrlClick();
  bool UpdateCheckRunning() const { return checkMailbox_ && checkMailbox_->Busy(); }
  std::string FavoriteFolder() const { return tooltip_.Text(); }
  std::string Author() const;
  bool PreTranslate(MSG* msg) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  void OnDestroyed() override;
  void OnDpiChanged(int oldDpi, int newDpi) override;

 private:
  void CreatePages();
  void Fill(const std::vector<std::string>& styleNames);
  void Command(int id, int code);
  void Notify(const NMHDR& hdr, INT_PTR& result);
  bool OnCommand(int id, int code) override {
    Command(id, code);
    return true;
  }
  bool OnNotify(NMHDR& hdr, INT_PTR& result) override {
    Notify(hdr, result);
    return true;
  }
  int SpinValue(int spinId) const;
  int StyleIndex() const;  // into the style names; -1 for none
  void SetSpin(int spinId, int lo, int hi, int value);
  void SpinMinChange();
  void ChkAutoStartClick();
  void FillMonitors();
  TMonitorSetting MonitorValues() const;
  TOptions OptionValues() const;
  bool Checked(int id) const;
  void Check(int id, bool on);
  int RadioIndex(int firstId, int count) const;
  void SetText(int id, const std::string& text);
  std::string Text(int id) const;
  int SelectedReminder() const;
  int ReminderRows() const;
  ReminderRow ReminderAt(int row) const;
  bool EditReminder(const std::string& title, ReminderRow& row);
  void ShowCheckTime(TDateTime time);
  void ShowFailedCheck(TDateTime time);
  void StyleUrlLabel();
  void UpdateCheckArrived();
  bool AskDiscard();

  SettingsEnv env_;
  TBGSetting* setting_ = nullptr;
  TSideSettings* side_ = nullptr;
  int monitorCount_ = 1;  // connected when the dialog opened
  std::vector<std::string> styleNames_;
  bool saved_ = false;
  bool filling_ = false;
  double calX_ = 0, calY_ = 0;
  std::string author_ = "Unknown author";
  win::TabPages pages_;
  win::Tooltip tooltip_;  // the favorite file name's: its folder
  int idleId_ = 0;
  std::shared_ptr<UpdateMailbox> checkMailbox_;
};

}  // namespace tap
