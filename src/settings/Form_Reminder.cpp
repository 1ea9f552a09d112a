/*
 * Edits one reminder in a modal dialog, working on copies of the caller's values that are handed
 * back on OK alone. Opening the dialog runs Fill, which puts the copies into the boxes. From then
 * on, a change of the month or year box works out the day's limit again, and a click on one of the
 * two check boxes refreshes what is enabled and the day's range. OK reads the boxes, has
 * ReminderProblem judge them, and either reports the problem or stores the values and ends the
 * dialog.
 */
#include "settings/Form_Reminder.h"

#include <commctrl.h>

#include <algorithm>

#include "resources/resource.h"
#include "model/Text.h"
#include "settings/SettingsLogic.h"
#include "win/MessageBoxes.h"

namespace tap {

// The numbers come in the order day, year, month. All three are int&, so a swapped pair would
// compile without a word.
bool TFrmReminder::Execute(HWND owner, const std::string& title, std::string& caption, int& day, int& year,
                           int& month) {
  title_ = title;
  caption_ = caption;
  day_ = day, year_ = year, month_ = month;
  if (RunModal(IDD_REMINDER, owner) != IDOK) return false;
  caption = caption_;
  day = day_, year = year_, month = month_;
  return true;
}

int TFrmReminder::Value(int spinId) const {
  // What the box shows, as the user sees it; the spin's own reading would be held to its
  // range and hide a day that the range no longer allows.
  const std::string text =
      win::WindowText(reinterpret_cast<HWND>(SendDlgItemMessageW(Handle(), spinId, UDM_GETBUDDY, 0, 0)));
  int32_t v = 0;
  if (TryParseInt32(text, v)) return v;
  // Reached when the text does not parse as a number; the spin's last position stands in for it.
  return static_cast<int>(SendDlgItemMessageW(Handle(), spinId, UDM_GETPOS32, 0, 0));
}

void TFrmReminder::SetValue(int spinId, int value) { SendDlgItemMessageW(Handle(), spinId, UDM_SETPOS32, 0, value); }

bool TFrmReminder::Checked(int id) const { return IsDlgButtonChecked(Handle(), id) == BST_CHECKED; }

void TFrmReminder::Fill() {
  filling_ = true;
  win::SetWindowTextUtf8(Handle(), title_);
  // The limit of 30 holds for what the user types; a longer caption_ set by the next line is still
  // shown whole.
  SendDlgItemMessageW(Handle(), IDC_REM_CAPTION, EM_LIMITTEXT, 30, 0);
  win::SetItemText(Handle(), IDC_REM_CAPTION, caption_);
  SendDlgItemMessageW(Handle(), IDC_REM_DAY_SPIN, UDM_SETRANGE32, 1, 31);
  SendDlgItemMessageW(Handle(), IDC_REM_MONTH_SPIN, UDM_SETRANGE32, 1, 12);
  SendDlgItemMessageW(Handle(), IDC_REM_YEAR_SPIN, UDM_SETRANGE32, kReminderMinYear, kReminderMaxYear);
  SetValue(IDC_REM_MONTH_SPIN, 1);  // what the boxes show when nothing is specified
  SetValue(IDC_REM_YEAR_SPIN, 2004);
  SetValue(IDC_REM_DAY_SPIN, std::clamp(day_, 1, 31));
  CheckDlgButton(Handle(), IDC_REM_MONTH_ON, month_ > 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(Handle(), IDC_REM_YEAR_ON, year_ > 0 ? BST_CHECKED : BST_UNCHECKED);
  // From here a change notice from the month or year box gets through to SpinMonthYearChange. The
  // call at the end is still needed: with neither value specified, nothing below would set the
  // day's limit.
  filling_ = false;
  if (month_ > 0) SetValue(IDC_REM_MONTH_SPIN, std::clamp(month_, 1, 12));
  if (year_ > 0) SetValue(IDC_REM_YEAR_SPIN, std::clamp(year_, kReminderMinYear, kReminderMaxYear));
  SpinMonthYearChange();
}

void TFrmReminder::UpdateControlStates() {
  const bool month = Checked(IDC_REM_MONTH_ON), year = Checked(IDC_REM_YEAR_ON);
  for (int id : {IDC_REM_MONTH, IDC_REM_MONTH_SPIN, IDC_REM_MONTH_LABEL}) EnableWindow(GetDlgItem(Handle(), id), month);
  for (int id : {IDC_REM_YEAR, IDC_REM_YEAR_SPIN, IDC_REM_YEAR_LABEL}) EnableWindow(GetDlgItem(Handle(), id), year);
  const int limit = ReminderDayLimit(month, Value(IDC_REM_MONTH_SPIN), year, limitSet_);
  SendDlgItemMessageW(Handle(), IDC_REM_DAY_SPIN, UDM_SETRANGE32, 1, limit);
}

void TFrmReminder::SpinMonthYearChange() {
  const DayBox box =
      tap::SpinMonthYearChange(Value(IDC_REM_MONTH_SPIN), Value(IDC_REM_YEAR_SPIN), Value(IDC_REM_DAY_SPIN));
  // Stored before UpdateControlStates runs, since that reads it. A click on a check box reuses
  // this limit without working it out again.
  limitSet_ = box.Limit;
  if (box.Day != Value(IDC_REM_DAY_SPIN)) SetValue(IDC_REM_DAY_SPIN, box.Day);
  SendDlgItemMessageW(Handle(), IDC_REM_DAY_SPIN, UDM_SETRANGE32, 1, box.Limit);
  UpdateControlStates();
}

void TFrmReminder::BtnOKClick() {
  const std::string caption = win::ItemText(Handle(), IDC_REM_CAPTION);
  // A typed 45 becomes 31 and a 0 becomes 1. The result then goes to ReminderProblem together with
  // the month and year.
  const int day = std::clamp(Value(IDC_REM_DAY_SPIN), 1, 31);
  // An unticked box gives 0, the same "not specified" that Fill recognizes by its > 0 tests,
  // whatever number the disabled box still shows.
  const int month = Checked(IDC_REM_MONTH_ON) ? Value(IDC_REM_MONTH_SPIN) : 0;
  const int year = Checked(IDC_REM_YEAR_ON) ? Value(IDC_REM_YEAR_SPIN) : 0;
  if (const auto problem = ReminderProblem(caption, day, month, year)) {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    win::ShowError("%s", problem->c_str());
    return;  // the dialog stays open with the user's input
  }
  caption_ = caption;
  day_ = day, month_ = month, year_ = year;
  EndModal(IDOK);
}

bool TFrmReminder::OnCommand(int id, int code) {
  switch (id) {
    case IDOK: BtnOKClick(); return true;
    case IDC_REM_MONTH_ON:
    case IDC_REM_YEAR_ON:
      if (code == BN_CLICKED) UpdateControlStates();
      return true;
    case IDC_REM_MONTH:
    case IDC_REM_YEAR:
      if (code == EN_CHANGE && !filling_) SpinMonthYearChange();
      return true;
  }
  return false;
}

bool TFrmReminder::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      Fill();
      result = TRUE;
      return true;
    default: return false;
  }
}

}  // namespace tap
