// The Settings dialog's pages with buttons of their own: Favorite, Calender, Reminders and Update.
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
#include "win/FileDialogs.h"
#include "win/GdiTextPainter.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/ListView.h"
#include "win/MessageBoxes.h"
#include "win/PicturePreview.h"
#include "win/Shell.h"
#include "win/TabPages.h"

namespace tap {

using namespace settingsform;

namespace {
constexpr int kReminderImage = win::imgReminder;

// The picture the calendar preview is drawn on, at the preview's size.
TBitmap CalendarBackground(int width, int height) {
  // The fill color is what shows when the resource cannot be found or its picture cannot be
  // decoded; otherwise the picture is stretched over the whole of it.
  TBitmap out;
  out.Resize(width, height, RGBPixel(40, 80, 140));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceA(module, "CalBG", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  // The bytes belong to the loaded module, so nothing frees them here. They are not text with an
  // end mark, which is why the view takes its length from SizeofResource.
  const void* bytes = data ? LockResource(data) : nullptr;
  TBitmap picture;
  if (bytes && DecodePicture(bgtBitmap, std::string_view(static_cast<const char*>(bytes), SizeofResource(module, res)),
                             {}, picture))
    DrawScaled(picture, out, 0, 0, width, height);
  return out;
}
}  // namespace

// --- Favorite ---

void TFrmSetting::ShowFavorite(const std::string& fileName) {
  TBGItem item;
  ReadBGInfo(item, fileName, *env_.FileSystem);  // its facts from the file
  std::string name, folder;
  SplitFavorite(fileName, name, folder);
  // The folder is kept nowhere else in the dialog than in this tooltip, and FavoriteFolder() reads
  // it back from there. The label below gets the bare name, so both must be set together or the
  // joined path would name a different file.
  tooltip_.SetText(folder);
  SetText(IDC_SET_FAV_NAME, name);
  SetText(IDC_SET_FAV_TYPE, std::string(TypeText(item)));
  SetText(IDC_SET_FAV_DIM, DimText(item));
  SetText(IDC_SET_FAV_SIZE, SizeText(item));
  win::ShowPictureFile(Control(IDC_SET_FAV_IMG), *env_.FileSystem, fileName);  // else "Preview not available"
}

// An empty list leaves the shown favorite alone. The name's length is tested before anything is
// shown, so a refused file does not displace the former one either.
void TFrmSetting::BtnChgFavClick() {
  const std::vector<std::string> files = win::OpenPictureFiles(Handle(), false);
  if (files.empty()) return;
  if (const std::string error = FavoriteNameError(files.front()); !error.empty())
    win::ShowError("%s", error.c_str());
  else
    ShowFavorite(files.front());
}

// Only the controls change here. "nil" is the word that FavoriteFileToStore passes on as it
// stands, without putting a folder before it.
void TFrmSetting::BtnResetFavClick() {
  tooltip_.SetText("");
  SetText(IDC_SET_FAV_NAME, "nil");
  for (int id : {IDC_SET_FAV_TYPE, IDC_SET_FAV_DIM, IDC_SET_FAV_SIZE}) SetText(id, "-");
  win::SetPreviewPicture(Control(IDC_SET_FAV_IMG), TBitmap());
}

// --- Calendar ---

void TFrmSetting::CalPreviewChange() {
  const int styleIndex = StyleIndex();
  const std::string style = styleIndex >= 0 ? styleNames_[static_cast<size_t>(styleIndex)] : std::string();
  // The choices not yet saved go into a copy of the record, so trying out styles leaves *setting_
  // as it was.
  const TBGSetting scratch = CalendarPreviewSetting(*setting_, style, RadioIndex(IDC_SET_CAL_TEXT0, 2),
                                                    Text(IDC_SET_CAL_CUSTOM), SpinValue(IDC_SET_CAL_ALPHA_SPIN));
  HWND img = Control(IDC_SET_CAL_IMG);
  RECT box;
  GetClientRect(img, &box);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  TBitmap picture = CalendarBackground(box.right, box.bottom);
  win::GdiTextPainter painter;
  CalendarEnv env;
  env.AppPath = env_.AppPath;
  env.FileSystem = env_.FileSystem;
  env.Painter = &painter;
  env.Names = win::LocaleCalendarNames();
  // The whole part of a TDateTime counts days and the fraction is the time of day: 45000.75 is
  // 18:00 on day 45000, and floor leaves 45000.
  env.Today = DecodeDate(static_cast<int64_t>(std::floor(env_.Clock())));
  env.Dpi = Dpi();
  std::string author;
  const bool drawn = DrawCalendar(picture, "Test Title", scratch, env, author);
  // A calendar that could not be drawn clears the preview with an empty bitmap, so no picture of
  // an earlier style stays behind.
  win::SetPreviewPicture(img, drawn ? std::move(picture) : TBitmap());
  author_ = author;
  SetText(IDC_SET_CAL_AUTHOR, author);
}

std::string TFrmSetting::Author() const { return author_; }

// The editor works on copies, and calX_ and calY_ change only when it is confirmed. The preview
// needs no redraw, because CalendarPreviewSetting puts the calendar at a fixed place.
void TFrmSetting::BtnCalPosClick() {
  TFrmCalPos dialog;
  double x = calX_, y = calY_;
  if (dialog.Execute(Handle(), x, y)) calX_ = x, calY_ = y;
}

// --- Reminders ---

int TFrmSetting::ReminderRows() const {
  return static_cast<int>(SendMessageW(Control(IDC_SET_REM_LIST), LVM_GETITEMCOUNT, 0, 0));
}

// Starting at -1 makes the search include row 0. The result is the first selected row, or -1 when
// there is none, which BtnEditClick tests for.
int TFrmSetting::SelectedReminder() const {
  return static_cast<int>(
      SendMessageW(Control(IDC_SET_REM_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The list itself is the store of the reminders being edited; this reads back what SetReminderRow
// wrote. A day that is no number becomes 1, while month and year become 0, meaning not specified.
ReminderRow TFrmSetting::ReminderAt(int row) const {
  auto cell = [this, row](int column) { return win::ListCellText(Control(IDC_SET_REM_LIST), row, column); };
  ReminderRow r;
  r.Caption = cell(0);
  int32_t day = 1;
  r.Day = TryParseInt32(cell(1), day) ? day : 1;
  r.Month = ParseReminderNumber(cell(2));
  r.Year = ParseReminderNumber(cell(3));
  return r;
}

// The columns run caption, day, month, year, but the parameters run year, month, day. All three
// are plain ints, so the compiler does not notice a swap. A row equal to ReminderRows() is how
// BtnAddClick appends.
void TFrmSetting::SetReminderRow(int row, const std::string& caption, int year, int month, int day) {
  HWND list = Control(IDC_SET_REM_LIST);
  win::SetListItem(list, row, caption, kReminderImage);
  const std::string cells[] = {std::to_string(day), ReminderNumberText(month), ReminderNumberText(year)};
  for (int i = 0; i < 3; ++i) win::SetListCell(list, row, i + 1, cells[i]);
}

// Execute takes the year before the month, the reverse of their order in ReminderRow.
bool TFrmSetting::EditReminder(const std::string& title, ReminderRow& row) {
  TFrmReminder editor;
  return editor.Execute(Handle(), title, row.Caption, row.Day, row.Year, row.Month);
}

void TFrmSetting::BtnAddClick() {
  // Tested before the editor opens, so nobody types a reminder that has no room. StoreSettings
  // would keep only the first kMaxReminders anyway.
  if (ReminderRows() >= kMaxReminders) {
    win::ShowError("Cannot add more than %d reminders.", kMaxReminders);
    return;
  }
  // A new reminder starts on day 1 with month and year 0, which the list shows as "-".
  ReminderRow row{"", 1, 0, 0};
  if (EditReminder("Add a Reminder", row)) SetReminderRow(ReminderRows(), row.Caption, row.Year, row.Month, row.Day);
}

void TFrmSetting::BtnEditClick() {
  const int sel = SelectedReminder();
  if (sel < 0) return;
  ReminderRow row = ReminderAt(sel);
  if (EditReminder("Edit a Reminder", row)) SetReminderRow(sel, row.Caption, row.Year, row.Month, row.Day);
}

void TFrmSetting::BtnDelClick() {
  HWND list = Control(IDC_SET_REM_LIST);
  // Runs from the last row to the first because a deletion moves the later rows up. With rows 1
  // and 2 selected, counting upward would delete row 1, then look at row 2 while the second one
  // had become row 1.
  for (int i = ReminderRows() - 1; i >= 0; --i)
    if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)
      SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
}

// --- Update ---

namespace {
// A check's time as the label shows it: "dd MMM yyyy, " and the system's long time.
std::string CheckTimeText(TDateTime time) {
  const Date d = DecodeDate(static_cast<int64_t>(std::floor(time)));
  // Rounded, not cut, because a fraction of a day is seldom exact in binary and could otherwise
  // show one second less. 0.75 gives 64800 seconds, that is 18:00:00.
  const int64_t seconds = std::llround((time - std::floor(time)) * 86400.0);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(d.Year);
  st.wMonth = static_cast<WORD>(d.Month);
  st.wDay = static_cast<WORD>(d.Day);
  st.wHour = static_cast<WORD>(std::min<int64_t>(seconds / 3600, 23));
  st.wMinute = static_cast<WORD>(seconds / 60 % 60);
  st.wSecond = static_cast<WORD>(seconds % 60);
  wchar_t date[64] = {}, clock[64] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"dd MMM yyyy", date, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, clock, 64);
  return win::FromWide(date) + ", " + win::FromWide(clock);
}
}  // namespace

void TFrmSetting::ShowCheckTime(TDateTime time) {
  // Never checked: no date from the day before the calendar starts.
  SetText(IDC_SET_UPD_TIME, time <= 0 ? std::string("Never") : CheckTimeText(time));
}

void TFrmSetting::ShowFailedCheck(TDateTime time) {
  // Only a check that succeeded is stored (the schedule counts from it); the label still
  // tells that this one was made.
  ShowCheckTime(setting_->LastCheckTime);
  // ShowCheckTime has just rewritten the label, so repeated failures do not pile up one "(tried
  // ...)" after another.
  SetText(IDC_SET_UPD_TIME, Text(IDC_SET_UPD_TIME) + " (tried " + CheckTimeText(time) + ", failed)");
}

// The plain label keeps the address even while it is hidden behind the link, and the click and
// copy handlers read it there. Set its text first, then call this.
void TFrmSetting::StyleUrlLabel() {
  const std::string url = Text(IDC_SET_UPD_URL);
  const bool web = url != "nil" && IsWebAddress(url);
  // A web address is a link; anything else stays plain text that nothing opens or copies.
  SetText(IDC_SET_UPD_URL_LINK, web ? "<a>" + url + "</a>" : std::string());
  ShowWindow(Control(IDC_SET_UPD_URL_LINK), web ? SW_SHOW : SW_HIDE);
  ShowWindow(Control(IDC_SET_UPD_URL), web ? SW_HIDE : SW_SHOW);
  EnableWindow(Control(IDC_SET_UPD_COPY), web);
}

// Reads the plain label, since the link's text carries its markup. The address is tested again
// here, so that only a web address reaches the shell.
void TFrmSetting::LblUrlClick() {
  const std::string url = Text(IDC_SET_UPD_URL);
  if (IsWebAddress(url) && env_.OpenWithShell) env_.OpenWithShell(url);
}

void TFrmSetting::BtnPasteURLClick() {
  const std::string url = Text(IDC_SET_UPD_URL);
  if (IsWebAddress(url)) win::SetClipboardText(Handle(), url);
}

void TFrmSetting::BtnCheckUpdateClick() {
  // One check at a time: a second click while the mailbox is busy does nothing.
  if (UpdateCheckRunning() || !env_.StartUpdateCheck) return;
  // The check runs on a worker: the dialog stays usable and shows the busy cursor.
  checkMailbox_ = std::make_shared<UpdateMailbox>(Handle(), kWmCheckResult);
  // Dialog and worker share ownership of the mailbox, so it lasts as long as either still holds
  // it. Each check gets a new one.
  env_.StartUpdateCheck(checkMailbox_);
  // Stays disabled until UpdateCheckArrived has taken a result, whether that is a success or a
  // failure.
  EnableWindow(Control(IDC_SET_UPD_CHECK), FALSE);
  POINT p;
  GetCursorPos(&p);
  SetCursorPos(p.x, p.y);  // the cursor takes its busy shape at once
}

void TFrmSetting::UpdateCheckArrived() {
  if (!checkMailbox_) return;
  // A notice without a result to take is ignored and leaves the button as it is.
  const auto result = checkMailbox_->Take();
  if (!result) return;
  EnableWindow(Control(IDC_SET_UPD_CHECK), TRUE);
  if (!result->Success) {
    ShowFailedCheck(env_.Clock());
    win::ShowError("%s", kUpdateConnectError);
    return;
  }
  const TDateTime now = env_.Clock();
  StoreUpdateCheck(*setting_, *result, now);  // kept whether the dialog is saved or not
  ShowCheckTime(now);
  // Read back from the record, not from the result, so the labels show what was really kept. The
  // address must be in its label before StyleUrlLabel looks at it.
  SetText(IDC_SET_UPD_OUTCOME, setting_->LastCheckOutcome.Text());
  SetText(IDC_SET_UPD_URL, setting_->LastCheckURL.Text());
  StyleUrlLabel();
  // Sent last, when the record already holds the new check. SendMessageW returns only after the
  // main window has handled it.
  if (env_.MainWindow) SendMessageW(env_.MainWindow, kWmUpdateChecked, 0, 0);
}

}  // namespace tap
