// The Settings dialog's small dialogs, driven as a user would through their controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "Support.h"
#include "resources/resource.h"
#include "settings/Form_CalPos.h"
#include "settings/Form_Reminder.h"
#include "win/MessageBoxes.h"

namespace tap::test {
namespace {

std::string Text(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}
void Type(HWND dlg, int id, const std::string& text) { SetDlgItemTextA(dlg, id, text.c_str()); }
void Tick(HWND dlg, int id, bool on) {
  CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
int DayLimit(HWND dlg) {
  int lo = 0, hi = 0;
  SendDlgItemMessageA(dlg, IDC_REM_DAY_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  return hi;
}

struct Reminder {
  std::string caption;
  int day, year, month;
};

TEST(ReminderEditor, OpensWithTheValuesAndReturnsWhatWasChosen) {
  std::vector<std::string> boxes;
  win::SetMessageBoxHook([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  Reminder r{"Rent", 31, 0, 0};
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    const HWND dlg = d.Handle();
    char title[64] = {};
    GetWindowTextA(dlg, title, sizeof title);
    EXPECT_STREQ(title, "Edit a Reminder");
    EXPECT_EQ(Text(dlg, IDC_REM_CAPTION), "Rent");
    EXPECT_EQ(Text(dlg, IDC_REM_DAY), "31");
    EXPECT_FALSE(Enabled(dlg, IDC_REM_MONTH));  // no month, no year: both boxes off
    EXPECT_FALSE(Enabled(dlg, IDC_REM_YEAR));
    EXPECT_EQ(Text(dlg, IDC_REM_MONTH), "1");
    EXPECT_EQ(Text(dlg, IDC_REM_YEAR), "2004");
    EXPECT_EQ(DayLimit(dlg), 31);

    // A month of 30 days: the month box's change lowers the day.
    Tick(dlg, IDC_REM_MONTH_ON, true);
    EXPECT_TRUE(Enabled(dlg, IDC_REM_MONTH));
    Type(dlg, IDC_REM_MONTH, "4");
    EXPECT_EQ(Text(dlg, IDC_REM_DAY), "30");
    EXPECT_EQ(DayLimit(dlg), 30);
    // February without a year allows the 29th; with 2005 it does not.
    Type(dlg, IDC_REM_MONTH, "2");
    EXPECT_EQ(DayLimit(dlg), 29);
    Type(dlg, IDC_REM_DAY, "29");
    Tick(dlg, IDC_REM_YEAR_ON, true);
    Type(dlg, IDC_REM_YEAR, "2005");
    EXPECT_EQ(Text(dlg, IDC_REM_DAY), "28");

    // A blank caption is refused and the dialog stays.
    Type(dlg, IDC_REM_CAPTION, "   ");
    SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please enter a short reminder caption.");
    EXPECT_TRUE(IsWindow(dlg));
    Type(dlg, IDC_REM_CAPTION, " Rent due ");
    SendMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  TFrmReminder editor;
  ASSERT_TRUE(editor.Execute(nullptr, "Edit a Reminder", r.caption, r.day, r.year, r.month));
  EXPECT_EQ(r.caption, " Rent due ");
  EXPECT_EQ(std::make_tuple(r.day, r.month, r.year), std::make_tuple(28, 2, 2005));
  FailOnMessageBoxes();
}

// A day the month never has (31 with April, when "Specify a month" is ticked afterwards:
// that only moves the limit) is refused with a clear message, not stored.
TEST(ReminderEditor, ADayTheMonthLacksIsRefused) {
  std::vector<std::string> boxes;
  win::SetMessageBoxHook([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  Reminder r{"Rent", 31, 0, 0};
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    const HWND dlg = d.Handle();
    Type(dlg, IDC_REM_MONTH, "4");  // while the month is not specified: the day keeps 31
    Type(dlg, IDC_REM_DAY, "31");
    Tick(dlg, IDC_REM_MONTH_ON, true);
    SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"April has no day 31.\rPlease choose a day from 1 to 30."});
    EXPECT_TRUE(IsWindow(dlg));
    SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  TFrmReminder editor;
  EXPECT_FALSE(editor.Execute(nullptr, "Edit a Reminder", r.caption, r.day, r.year, r.month));
  EXPECT_EQ(std::make_tuple(r.caption, r.day, r.month, r.year), std::make_tuple(std::string("Rent"), 31, 0, 0));
  FailOnMessageBoxes();
}

// The mark starts where the fractions say; a press on the picture centres it there, and
// OK gives the fractions of its corner, below 0 too; Cancel changes nothing.
TEST(CalendarPositionDialog, MarkPressOkAndCancel) {
  struct Case {
    bool ok;
    double x, y;
  } cases[] = {{true, -30.0 / 359, -10.0 / 269}, {false, 0.1, 0.1}};
  for (const Case& c : cases) {
    win::Dialog::OnNextModal([&c](win::Dialog& d) {
      auto& dlg = static_cast<TFrmCalPos&>(d);
      EXPECT_EQ(std::make_pair(dlg.Mark().Left, dlg.Mark().Top), std::make_pair(36, 27));  // 35.9 and 26.9
      // A press at the picture's top-left corner, as the mouse gives it.
      SendDlgItemMessageA(dlg.Handle(), IDC_CALPOS_SCREEN, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
      EXPECT_EQ(std::make_pair(dlg.Mark().Left, dlg.Mark().Top), std::make_pair(-30, -10));
      SendMessageA(dlg.Handle(), WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    double x = 0.1, y = 0.1;
    TFrmCalPos dialog;
    EXPECT_EQ(dialog.Execute(nullptr, x, y), c.ok);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
}

}  // namespace
}  // namespace tap::test
