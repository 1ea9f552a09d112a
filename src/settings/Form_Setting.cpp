/*
 * Runs the Settings window, a modeless dialog with tabbed pages, over settings objects that belong
 * to the caller. ShowSettings creates the window, keeps pointers to those objects and lets Fill
 * copy them into the controls; BtnSaveClick reads the controls back into them. In between, Command
 * and Notify pass the user's actions to handlers, while UpdateControlStates, run when the program
 * is idle, enables and disables controls to suit the current choices. However the window closes,
 * OnDestroyed does the cleaning up, and it tells the main window when the settings were saved.
 */
#include "settings/Form_Setting.h"
#include "settings/Form_SettingShared.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cmath>

#include "model/AppIds.h"
#include "model/BGInfo.h"
#include "model/DateUtil.h"
#include "model/RecordFiles.h"
#include "model/Text.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"
#include "resources/resource.h"
#include "settings/Form_CalPos.h"
#include "settings/Form_Reminder.h"
#include "update/UpdateCheck.h"
#include "win/Clipboard.h"
#include "win/ComboBox.h"
#include "win/FileDialogs.h"
#include "win/GdiTextPainter.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/ListView.h"
#include "win/MessageBoxes.h"
#include "win/PicturePreview.h"
#include "win/Shell.h"
#include "win/SpinBox.h"
#include "win/TabPages.h"

namespace tap {

using namespace settingsform;

namespace {
constexpr const char* kPageCaptions[TFrmSetting::kPageCount] = {"General", "Favorite", "Calender", "Reminders",
                                                                "Hotkeys", "Update",   "Monitors"};
constexpr int kChangerIds[] = {IDC_SET_CHANGER0, IDC_SET_CHANGER1, IDC_SET_CHANGER2, IDC_SET_CHANGER3};
// At 96 dpi; tall enough for a style's card (96 pixels) placed a tenth of the way down.
constexpr int kCalPreviewWidth = 405, kCalPreviewHeight = 110;
}  // namespace

TFrmSetting::TFrmSetting(SettingsEnv env) : env_(std::move(env)) {
  win::RegisterPicturePreview();
  if (!env_.Clock) env_.Clock = [] { return TDateTime{0}; };
}

// Closed here and not left to the base class, whose destructor runs when this class's members are
// gone and its overrides no longer apply.
TFrmSetting::~TFrmSetting() { Close(); }

// Most controls sit on page windows, which GetDlgItem on the dialog does not search, so the pages
// are asked second. Null before the window exists.
HWND TFrmSetting::Control(int id) const {
  if (!Handle()) return nullptr;
  if (HWND h = GetDlgItem(Handle(), id)) return h;
  return pages_.Control(id);
}

bool TFrmSetting::Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void TFrmSetting::Check(int id, bool on) {
  SendMessageW(Control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The buttons' ids must follow each other without a gap from firstId on. With none checked the
// answer is 0, the same as for the first button.
int TFrmSetting::RadioIndex(int firstId, int count) const {
  for (int i = 0; i < count; ++i)
    if (Checked(firstId + i)) return i;
  return 0;
}

void TFrmSetting::SetText(int id, const std::string& text) { win::SetWindowTextUtf8(Control(id), text); }

std::string TFrmSetting::Text(int id) const { return win::WindowText(Control(id)); }

int TFrmSetting::SpinValue(int spinId) const { return win::SpinBoxValue(Control(spinId)); }

// The range goes first and the value is held to it, so a stored value outside lo..hi shows as the
// nearest allowed one.
void TFrmSetting::SetSpin(int spinId, int lo, int hi, int value) {
  HWND spin = Control(spinId);
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(lo), hi);
  SendMessageW(spin, UDM_SETPOS32, 0, std::clamp(value, lo, hi));
}

void TFrmSetting::CreatePages() {
  std::vector<win::TabPages::Page> pages;
  // Page i takes caption i and dialog template IDD_SETPAGE_GENERAL + i, so captions and template
  // ids must keep the same order, and the ids must be consecutive.
  for (int i = 0; i < kPageCount; ++i) pages.push_back({kPageCaptions[i], IDD_SETPAGE_GENERAL + i});
  pages_.Create(GetDlgItem(Handle(), IDC_SET_TABS), pages, *this);
  // The calendar preview has the size of its picture, in the screen's pixels.
  HWND cal = Control(IDC_SET_CAL_IMG);
  // At 144 dpi the box becomes 608 x 165: 405 * 144 / 96 is 607.5, which MulDiv rounds up.
  SetWindowPos(cal, nullptr, 0, 0, MulDiv(kCalPreviewWidth, Dpi(), 96), MulDiv(kCalPreviewHeight, Dpi(), 96),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  HWND list = Control(IDC_SET_REM_LIST);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  win::AddListColumns(list, {{"Reminder Caption", 220}, {"Day", 50}, {"Month", 50}, {"Year", 60}});
  if (env_.ImageList) SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.ImageList));

  for (int id :
       {IDC_SET_HK_BG, IDC_SET_HK_PREV, IDC_SET_HK_CLEAR, IDC_SET_HK_FAV})  // a key alone or with Shift gets Alt
    SendMessageW(Control(id), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_ALT, 0));
  SendMessageW(Control(IDC_SET_CAL_CUSTOM), EM_LIMITTEXT, 30, 0);
  // LR_SHARED leaves the icon in the system's care, so it must not be destroyed here. The same
  // goes for the warning icon below.
  SendMessageW(
      Control(IDC_SET_INFO_ICON), STM_SETICON,
      reinterpret_cast<WPARAM>(LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
      0);
  SendMessageW(
      Control(IDC_SET_HK_WARN_ICON), STM_SETICON,
      reinterpret_cast<WPARAM>(LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
      0);

  // The file name's tooltip shows the favorite's folder.
  tooltip_.Create(Handle(), Control(IDC_SET_FAV_NAME));
}

void TFrmSetting::ShowPage(int page) { pages_.Show(page); }

int TFrmSetting::CurrentPage() const { return pages_.Current(); }

// setting and side are kept by address and written on saving, so both must outlive the window.
// False when the window could not be created; neither has been touched then.
bool TFrmSetting::ShowSettings(TBGSetting& setting, TSideSettings& side, const std::vector<std::string>& styleNames) {
  if (!CreateModeless(IDD_SETTINGS, nullptr)) return false;
  win::SetAppWindow(Handle());
  // The updater captures this, so OnDestroyed has to remove it again by idleId_.
  idleId_ = win::AddIdleUpdater([this] { UpdateControlStates(); });
  saved_ = false;
  setting_ = &setting;
  side_ = &side;
  // The position has no control of its own on the pages; it is held in these two members, from
  // which Values takes it.
  calX_ = setting.CalX;
  calY_ = setting.CalY;
  styleNames_ = styleNames;
  Fill(styleNames);
  ShowPage(pgGeneral);
  UpdateControlStates();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  return true;
}

void TFrmSetting::Fill(const std::vector<std::string>& styleNames) {
  filling_ = true;  // filling asks the user nothing
  const SettingsValues v = SettingsToValues(*setting_, styleNames);
  HWND styles = Control(IDC_SET_CAL_STYLE);
  for (const std::string& name : styleNames) win::AddComboText(styles, name);
  HWND positions = Control(IDC_SET_FAV_POS);
  for (const char* name : kBGPosNames) win::AddComboText(positions, name);

  for (int i = 0; i < 4; ++i) Check(kChangerIds[i], i == v.ChangerMode);
  SetSpin(IDC_SET_DAY_SPIN, 1, kMaxDayInterval, v.Days);
  SetSpin(IDC_SET_SEC_SPIN, 0, 59, v.Seconds);
  SetSpin(IDC_SET_MIN_SPIN, 0, kMaxIntervalMinutes, v.Minutes);
  SpinMinChange();
  // The seconds are set again from the stored value, whatever SpinMinChange made of them, now with
  // their final lower bound. With 0 minutes and 3 seconds stored the box shows 5; with 2 minutes
  // and 3 seconds it keeps 3.
  SetSpin(IDC_SET_SEC_SPIN, v.Minutes == 0 ? 5 : 0, 59, v.Seconds);
  Check(IDC_SET_SEQ0, v.Sequence == 0);
  Check(IDC_SET_SEQ1, v.Sequence == 1);
  Check(IDC_SET_AUTOSTART, v.AutoStart);
  Check(IDC_SET_AUTOEXIT, v.AutoExit);
  Check(IDC_SET_SHUFFLE_ROUND, side_->Options.ShuffleRound);
  Check(IDC_SET_WAIT_FULLSCREEN, side_->Options.WaitFullScreen);
  Check(IDC_SET_WAIT_BATTERY, side_->Options.WaitBatterySaver);

  BtnResetFavClick();
  // The word "nil" in place of a file name means there is no favorite; OnDpiChanged tests the name
  // box for the same word. The picture is shown from the full path, not from the bare name in v.
  if (v.FavName != "nil") ShowFavorite(setting_->FavFile.Text());
  SendMessageW(positions, CB_SETCURSEL, static_cast<WPARAM>(v.FavPos), 0);

  Check(IDC_SET_CAL_ON, v.CalOn);
  // The sorted box may list the names in another order than the program keeps them.
  if (v.StyleIndex >= 0) {
    const std::string& name = styleNames[static_cast<size_t>(v.StyleIndex)];
    // Starting at -1 searches the whole list. A name that is not found gives -1 again, which
    // clears the selection. The temporary wide string lives until the inner SendMessageW has
    // returned.
    SendMessageW(styles, CB_SETCURSEL,
                 static_cast<WPARAM>(SendMessageW(styles, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(win::ToWide(name).c_str()))),
                 0);
  }
  SetText(IDC_SET_CAL_CUSTOM, v.CalText);
  SetSpin(IDC_SET_CAL_ALPHA_SPIN, 0, 100, v.CalAlpha);
  Check(IDC_SET_CAL_TEXT0, v.CalTextMode == 0);
  Check(IDC_SET_CAL_TEXT1, v.CalTextMode == 1);
  CalPreviewChange();

  Check(IDC_SET_REM_AUTODEL, v.AutoDelReminders);
  SendMessageW(Control(IDC_SET_REM_LIST), LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < v.Reminders.size(); ++i) {
    const ReminderRow& r = v.Reminders[i];
    SetReminderRow(static_cast<int>(i), r.Caption, r.Year, r.Month, r.Day);
  }

  SendMessageW(Control(IDC_SET_HK_BG), HKM_SETHOTKEY, ShortcutToHotkeyControl(v.HotKeyBG), 0);
  SendMessageW(Control(IDC_SET_HK_CLEAR), HKM_SETHOTKEY, ShortcutToHotkeyControl(v.HotKeyClear), 0);
  SendMessageW(Control(IDC_SET_HK_FAV), HKM_SETHOTKEY, ShortcutToHotkeyControl(v.HotKeyFav), 0);
  SendMessageW(Control(IDC_SET_HK_PREV), HKM_SETHOTKEY, ShortcutToHotkeyControl(side_->Options.HotKeyPrevious), 0);

  Check(IDC_SET_UPD_AUTO, v.AutoUpdate);
  ShowCheckTime(setting_->LastCheckTime);
  SetText(IDC_SET_UPD_OUTCOME, setting_->LastCheckOutcome.Text());
  SetText(IDC_SET_UPD_URL, setting_->LastCheckURL.Text());
  StyleUrlLabel();
  FillMonitors();
  filling_ = false;
}

void TFrmSetting::FillMonitors() {
  const std::vector<MonitorRect> monitors = env_.Monitors ? OrderMonitors(env_.Monitors()) : std::vector<MonitorRect>{};
  // At least 1, even when no monitor list is available. MonitorValues later uses this count to
  // turn the chosen item back into a monitor, so it must be the one the box was filled with.
  monitorCount_ = std::max<int>(1, static_cast<int>(monitors.size()));
  for (int i = 0; i < kMonitorModeCount; ++i) Check(IDC_SET_MON_MODE0 + i, i == static_cast<int>(side_->Monitors.Mode));
  HWND box = Control(IDC_SET_MON_CAL);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : CalendarMonitorItems(monitors, side_->Monitors.CalendarMonitor))
    win::AddComboText(box, item);
  SendMessageW(box, CB_SETCURSEL,
               static_cast<WPARAM>(CalendarMonitorItem(side_->Monitors.CalendarMonitor, monitorCount_)), 0);
  SetText(IDC_SET_MON_INFO, MonitorsNowText(monitors.size()));
}

TMonitorSetting TFrmSetting::MonitorValues() const {
  TMonitorSetting m;
  m.Mode = static_cast<MonitorMode>(RadioIndex(IDC_SET_MON_MODE0, kMonitorModeCount));
  const auto item = SendMessageW(Control(IDC_SET_MON_CAL), CB_GETCURSEL, 0, 0);
  m.CalendarMonitor = CalendarMonitorOfItem(static_cast<int>(item), monitorCount_, side_->Monitors.CalendarMonitor);
  return m;
}

// Gives the index in styleNames_, not in the box. It is -1 when nothing is selected or the name is
// unknown; of two equal names the first is taken.
int TFrmSetting::StyleIndex() const {
  // The sorted box may list the names in another order than the program keeps them.
  HWND styles = Control(IDC_SET_CAL_STYLE);
  const auto sel = SendMessageW(styles, CB_GETCURSEL, 0, 0);
  if (sel < 0) return -1;
  const std::string name = win::ComboText(styles, static_cast<int>(sel));
  const auto found = std::find(styleNames_.begin(), styleNames_.end(), name);
  return found == styleNames_.end() ? -1 : static_cast<int>(found - styleNames_.begin());
}

TOptions TFrmSetting::OptionValues() const {
  // Starting from a copy of the stored options lets any option not set below keep its value
  // through a save.
  TOptions o = side_->Options;
  o.ShuffleRound = Checked(IDC_SET_SHUFFLE_ROUND);
  o.WaitFullScreen = Checked(IDC_SET_WAIT_FULLSCREEN);
  o.WaitBatterySaver = Checked(IDC_SET_WAIT_BATTERY);
  // The hotkey control answers with the key in the low byte and the modifiers in the high byte, so
  // 16 bits hold the whole answer.
  o.HotKeyPrevious = HotkeyRule(
      HotkeyControlToShortcut(static_cast<uint16_t>(SendMessageW(Control(IDC_SET_HK_PREV), HKM_GETHOTKEY, 0, 0))));
  return o;
}

// Reads the window without changing it. It must run while the window still exists, since nearly
// all of the values live in the controls.
SettingsValues TFrmSetting::Values() const {
  SettingsValues v;
  v.ChangerMode = RadioIndex(IDC_SET_CHANGER0, 4);
  v.Sequence = RadioIndex(IDC_SET_SEQ0, 2);
  v.Minutes = SpinValue(IDC_SET_MIN_SPIN);
  v.Seconds = SpinValue(IDC_SET_SEC_SPIN);
  v.Days = SpinValue(IDC_SET_DAY_SPIN);
  v.AutoStart = Checked(IDC_SET_AUTOSTART);
  v.AutoExit = Checked(IDC_SET_AUTOEXIT);
  v.FavName = Text(IDC_SET_FAV_NAME);
  // The tooltip is more than a display: its text is where the favorite's folder is read back from.
  v.FavFolder = tooltip_.Text();
  // With no selection the box reports -1, which becomes 0, the first position.
  v.FavPos = std::max(0, static_cast<int>(SendMessageW(Control(IDC_SET_FAV_POS), CB_GETCURSEL, 0, 0)));
  v.CalOn = Checked(IDC_SET_CAL_ON);
  v.StyleIndex = StyleIndex();
  v.CalTextMode = RadioIndex(IDC_SET_CAL_TEXT0, 2);
  v.CalText = Text(IDC_SET_CAL_CUSTOM);
  v.CalAlpha = SpinValue(IDC_SET_CAL_ALPHA_SPIN);
  v.CalX = calX_;
  v.CalY = calY_;
  for (int i = 0; i < ReminderRows(); ++i) v.Reminders.push_back(ReminderAt(i));
  v.AutoDelReminders = Checked(IDC_SET_REM_AUTODEL);
  auto hotkey = [this](int id) {
    return HotkeyRule(HotkeyControlToShortcut(static_cast<uint16_t>(SendMessageW(Control(id), HKM_GETHOTKEY, 0, 0))));
  };
  v.HotKeyBG = hotkey(IDC_SET_HK_BG);
  v.HotKeyClear = hotkey(IDC_SET_HK_CLEAR);
  v.HotKeyFav = hotkey(IDC_SET_HK_FAV);
  v.AutoUpdate = Checked(IDC_SET_UPD_AUTO);
  return v;
}

// Collects the choices that matter and leaves the rules to SettingsControlStatesFor, so a new
// dependency belongs there and not in this method. Besides running at idle time, it is called
// directly where a state is needed at once.
void TFrmSetting::UpdateControlStates() {
  if (!Handle()) return;
  SettingsChoices c;
  c.ChangerMode = RadioIndex(IDC_SET_CHANGER0, 4);
  c.AutoStart = Checked(IDC_SET_AUTOSTART);
  c.CalendarOn = Checked(IDC_SET_CAL_ON);
  c.SelectedReminders = static_cast<int>(SendMessageW(Control(IDC_SET_REM_LIST), LVM_GETSELECTEDCOUNT, 0, 0));
  c.Sequence = RadioIndex(IDC_SET_SEQ0, 2);
  const SettingsControlStates s = SettingsControlStatesFor(c);
  win::EnableGroupControls(Control(IDC_SET_TIME_GROUP), s.TimeInterval);
  win::EnableGroupControls(Control(IDC_SET_DAY_GROUP), s.DayInterval);
  win::SetEnabled(Control(IDC_SET_AUTOEXIT), s.AutoExit);
  win::SetEnabled(Control(IDC_SET_SHUFFLE_ROUND), s.ShuffleRound);
  for (int id : {IDC_SET_WAIT_FULLSCREEN, IDC_SET_WAIT_BATTERY}) win::SetEnabled(Control(id), s.Waits);
  // Walks all direct children of the calendar page, so a control added to it is covered without a
  // change here. The check box itself is left out: once disabled, it could not be used to turn the
  // calendar back on.
  for (HWND child = GetWindow(pages_.PageWindow(pgCalendar), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) != IDC_SET_CAL_ON) win::SetEnabled(child, s.CalendarControls);
  for (int id : {IDC_SET_MON_CAL_LABEL, IDC_SET_MON_CAL}) win::SetEnabled(Control(id), s.CalendarControls);
  win::SetEnabled(Control(IDC_SET_REM_DEL), s.DeleteReminder);
  win::SetEnabled(Control(IDC_SET_REM_EDIT), s.EditReminder);
}

// The lowest number of seconds depends on the minutes, so a change of the minutes resets both the
// range and the value of the seconds box.
void TFrmSetting::SpinMinChange() {
  const SecondsBox box = tap::SpinMinChange(SpinValue(IDC_SET_MIN_SPIN), SpinValue(IDC_SET_SEC_SPIN));
  SetSpin(IDC_SET_SEC_SPIN, box.Minimum, 59, box.Value);
}

void TFrmSetting::ChkAutoStartClick() {
  // The click has already changed the box by now: ticked means it was just turned on, which needs
  // no question.
  if (filling_ || Checked(IDC_SET_AUTOSTART)) return;
  if (!win::AskConfirm("Are you sure you want to disable auto-start?\r\rTo enable auto-change of backgrounds,\ryou "
                       "must load this program on startup."))
    Check(IDC_SET_AUTOSTART, true);
}

// --- Closing ---

bool TFrmSetting::AskDiscard() {
  return win::AskConfirm("All your changes will be discarded.\rAre you sure you want to discard them?");
}

void TFrmSetting::BtnSaveClick() {
  // Set before Close, because OnDestroyed reads it to decide whether to notify the main window.
  // The controls, too, are read and everything is stored first: afterwards the boxes are gone, and
  // the main window must find the new settings in place when the message comes.
  saved_ = true;
  StoreSettings(Values(), styleNames_, *setting_);
  side_->Monitors = MonitorValues();
  side_->Options = OptionValues();
  Close();
}

// Asks each time, whether or not anything was changed. The window's close button comes through
// here as well.
void TFrmSetting::BtnCancelClick() {
  if (AskDiscard()) Close();
}

void TFrmSetting::OnDpiChanged(int, int newDpi) {
  // A list is fetched for the new dpi only if the caller supplied one to begin with; otherwise the
  // reminders go on without icons.
  if (env_.ImageList) {
    env_.ImageList = win::SharedImageList(newDpi);
    SendMessageW(Control(IDC_SET_REM_LIST), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.ImageList));
  }
  // The pictures are made for their boxes' sizes.
  CalPreviewChange();
  // The folder and the name are joined as they are, so the folder has to bring its own trailing
  // separator.
  if (Text(IDC_SET_FAV_NAME) != "nil") ShowFavorite(FavoriteFolder() + Text(IDC_SET_FAV_NAME));
}

void TFrmSetting::OnDestroyed() {
  win::RemoveIdleUpdater(idleId_);
  idleId_ = 0;
  if (checkMailbox_) checkMailbox_->Close();  // a check still running reports to no one
  tooltip_.Destroy();
  // SendMessageW returns after the main window has handled the message, so the new settings are
  // taken up before OnClosed runs. OnClosed comes last, and no member is used after it.
  if (saved_ && env_.MainWindow) SendMessageW(env_.MainWindow, kWmSettingsChanged, 0, 0);
  if (env_.OnClosed) env_.OnClosed();
}

// --- Messages ---

bool TFrmSetting::PreTranslate(MSG* msg) { return pages_.SwitchByKey(*msg); }

void TFrmSetting::Command(int id, int code) {
  switch (id) {
    case IDOK: BtnSaveClick(); return;
    case IDCANCEL: BtnCancelClick(); return;
    case IDC_SET_HELP:
      if (env_.ShowHelpTopic) env_.ShowHelpTopic("::/settings.htm");
      return;
    case IDC_SET_MIN:
      // While Fill sets the minutes, filling_ holds this back; Fill calls SpinMinChange itself at
      // the right point.
      if (code == EN_CHANGE && !filling_) SpinMinChange();
      return;
    case IDC_SET_AUTOSTART:
      if (code == BN_CLICKED) ChkAutoStartClick();
      return;
    case IDC_SET_FAV_CHANGE: BtnChgFavClick(); return;
    case IDC_SET_FAV_RESET: BtnResetFavClick(); return;
    case IDC_SET_CAL_STYLE:
      if (code == CBN_SELCHANGE) CalPreviewChange();
      return;
    case IDC_SET_CAL_TEXT0:
    case IDC_SET_CAL_TEXT1:
      if (code == BN_CLICKED) CalPreviewChange();
      return;
    case IDC_SET_CAL_CUSTOM:
    case IDC_SET_CAL_ALPHA:
      // These boxes wait until the focus leaves them, so the preview is made once per edit and not
      // at every key.
      if (code == EN_KILLFOCUS) CalPreviewChange();
      return;
    case IDC_SET_CAL_POS: BtnCalPosClick(); return;
    case IDC_SET_REM_ADD: BtnAddClick(); return;
    case IDC_SET_REM_EDIT: BtnEditClick(); return;
    case IDC_SET_REM_DEL: BtnDelClick(); return;
    case IDC_SET_UPD_CHECK: BtnCheckUpdateClick(); return;
    case IDC_SET_UPD_COPY: BtnPasteURLClick(); return;
  }
}

void TFrmSetting::Notify(const NMHDR& hdr, INT_PTR& result) {
  const int id = static_cast<int>(hdr.idFrom);
  if (id == IDC_SET_TABS && hdr.code == TCN_SELCHANGE) {
    ShowPage(CurrentPage());
    return;
  }
  if (hdr.code == NM_CLICK || hdr.code == NM_RETURN) {
    switch (id) {
      case IDC_SET_FAV_HOTKEY_LINK: ShowPage(pgHotkeys); return;
      case IDC_SET_REM_CAL_LINK: ShowPage(pgCalendar); return;
      case IDC_SET_CAL_STYLES_LINK: {
        // A slash is added if the address does not end with one. The result is opened only when
        // the address passes IsWebAddress and the caller supplied a way to open it.
        const std::string url =
            env_.ProductHomeUrl + (env_.ProductHomeUrl.ends_with("/") ? "" : "/") + "download.htm#calendar";
        if (IsWebAddress(env_.ProductHomeUrl) && env_.OpenWithShell) env_.OpenWithShell(url);
        return;
      }
      case IDC_SET_UPD_URL_LINK: LblUrlClick(); return;
    }
  }
  if (id != IDC_SET_REM_LIST) return;
  switch (hdr.code) {
    case NM_DBLCLK:
      // The selection may have changed since the last idle update, so the states are refreshed
      // before the Edit button's state decides whether a double click may edit. The Delete key
      // below works the same way.
      UpdateControlStates();
      if (IsWindowEnabled(Control(IDC_SET_REM_EDIT))) BtnEditClick();
      return;
    case LVN_KEYDOWN:
      UpdateControlStates();
      // NMLVKEYDOWN begins with an NMHDR, so the header of this notification can be read as the
      // larger struct, but only under this code.
      if (reinterpret_cast<const NMLVKEYDOWN&>(hdr).wVKey == VK_DELETE && IsWindowEnabled(Control(IDC_SET_REM_DEL)))
        BtnDelClick();
      return;
    // Which of the two codes arrives depends on whether the list sends ANSI or Unicode
    // notifications, so both are refused.
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
      result = TRUE;  // captions are changed in the editor only
      return;
  }
}

bool TFrmSetting::HandleMessage(UINT msg, WPARAM, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      CreatePages();
      SetFocus(GetDlgItem(Handle(), IDC_SET_TABS));
      result = FALSE;  // the focus is set
      return true;
    }
    case WM_CLOSE: BtnCancelClick(); return true;
    case WM_SETCURSOR:
      // Limited to the client area so that the frame and the caption keep their usual cursors. A
      // result of TRUE stops further handling, which would set the cursor back.
      if (UpdateCheckRunning() && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_APPSTARTING)));
        result = TRUE;
        return true;
      }
      return false;
    case kWmCheckResult: UpdateCheckArrived(); return true;
  }
  return false;
}

}  // namespace tap
