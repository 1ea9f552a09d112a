// The Settings dialog's small dialogs, driven as a user would through their controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "Support.h"
#include "resources/resource.h"
#include "settings/Form_CalPos.h"
#include "settings/Form_Reminder.h"
#include "settings/Form_Setting.h"
#include "../native/Pictures.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"
#include "win/PicturePreview.h"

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
  SendDlgItemMessageA(dlg, IDC_REM_DAY_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                      reinterpret_cast<LPARAM>(&hi));
  return hi;
}

struct Reminder {
  std::string caption;
  int day, year, month;
};

TEST(ReminderEditor, OpensWithTheValuesAndReturnsWhatWasChosen) {
  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDOK);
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
  AnswerMessageBoxes(boxes, IDOK);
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

// --- The Settings dialog, opened from the tray of a main form of this process ---

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallInto(dir.Path());
    // The installed calendar styles, so that the preview has one to draw.
    const std::string from = g_exePath.substr(0, g_exePath.find_last_of('\\') + 1) + "calendars\\";
    CreateDirectoryA((dir.Path() + "calendars").c_str(), nullptr);
    for (const char* f : {"Paper.ini", "Paper.bmp", "Slate.ini", "Slate.bmp"})
      CopyFileA((from + f).c_str(), (dir.Path() + "calendars\\" + f).c_str(), FALSE);
    TBitmap picture;
    picture.Resize(800, 200);
    picture.Fill(RGBPixel(0, 90, 200));
    WriteAll(dir.Path() + "blue.bmp", EncodeBmp(picture));
    FailOnMessageBoxes();
  }
  void TearDown() override {
    win::SetOpenPictureHook(nullptr);
    FailOnMessageBoxes();
  }
  std::unique_ptr<TFrmMain> Start() {
    auto form = std::make_unique<TFrmMain>(TestFormOptions(dir));
    EXPECT_TRUE(form->FormCreate());
    return form;
  }
  // Opens the dialog from the tray and lets the idle cycle run once.
  TFrmSetting& Open(TFrmMain& form) {
    form.PopTray_Setting->OnClick();
    EXPECT_TRUE(form.Settings && form.Settings->Handle());
    PumpMessages(20);
    return *form.Settings;
  }
  static std::string Text(TFrmSetting& d, int id) {
    char buf[256] = {};
    GetWindowTextA(d.Control(id), buf, sizeof buf);
    return buf;
  }
  static void Type(TFrmSetting& d, int id, const std::string& text) { SetWindowTextA(d.Control(id), text.c_str()); }
  static void Click(TFrmSetting& d, int page, int id) {
    d.ShowPage(page);
    SendMessageA(d.Control(id), BM_CLICK, 0, 0);
  }
  static bool IsChecked(TFrmSetting& d, int id) {
    return SendMessageA(d.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static bool IsEnabled(TFrmSetting& d, int id) { return IsWindowEnabled(d.Control(id)) != FALSE; }
  TBGSetting ReadSettingFile() {
    TBGSetting r;
    RecordFromBytes(ReadAll(dir.Path() + "tester\\setting.cfg"), r);
    return r;
  }

  TempDir dir;
};

// Opened from the tray: filled from the record without a question, once only, with its
// own taskbar button; Save writes every field at once and the main form applies the
// interval and the hotkeys (one taken elsewhere is named in the balloon); the reminder
// added reaches setting.cfg at shutdown.
TEST_F(SettingsTest, SaveWritesEveryFieldAndTheMainFormAppliesThem) {
  HotkeyHolder holder;
  ASSERT_TRUE(holder.Held());
  auto form = Start();
  form->Setting.HotKeyBG = 0;
  form->ApplyTimersAndHotkeys();
  form->TrayIconMain.ShowBalloon("", "", win::BalloonIcon::None);  // forget the start's balloon
  form->Setting.ChangerMode = cmOnStartup;
  form->Setting.Interval = 3;
  form->Setting.AutoStart = false;
  form->Setting.AutoExit = true;
  form->Setting.CalStyle = "Gone";
  form->Setting.CalOn = true;
  TFrmSetting& d = Open(*form);
  HWND window = d.Handle();
  form->PopTray_Setting->OnClick();  // a second request brings the same dialog forward
  EXPECT_EQ(form->Settings->Handle(), window);
  char caption[32] = {};
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Settings");
  EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  EXPECT_EQ(Text(d, IDC_SET_MIN), "0");
  EXPECT_EQ(Text(d, IDC_SET_SEC), "5");  // 3 seconds show as the shortest interval
  EXPECT_TRUE(IsChecked(d, IDC_SET_AUTOEXIT));
  EXPECT_FALSE(IsEnabled(d, IDC_SET_AUTOEXIT));  // auto-start is off
  EXPECT_FALSE(IsEnabled(d, IDC_SET_MIN));
  EXPECT_EQ(Text(d, IDC_SET_CAL_STYLE), "Paper");  // a style that is gone: the first
  EXPECT_TRUE(win::PreviewHasPicture(d.Control(IDC_SET_CAL_IMG)));
  if (const TBitmap* cal = win::PreviewPicture(d.Control(IDC_SET_CAL_IMG))) {
    // The style's card (96 pixels high at 96 dpi), placed a tenth of the way down, shows whole.
    EXPECT_GE(cal->Height, (cal->Height + 9) / 10 + MulDiv(96, win::WindowDpi(d.Handle()), 96));
  }
  EXPECT_EQ(Text(d, IDC_SET_FAV_NAME), "nil");
  EXPECT_EQ(Text(d, IDC_SET_FAV_SIZE), "-");

  Click(d, TFrmSetting::pgGeneral, IDC_SET_CHANGER2);
  PumpMessages(20);
  EXPECT_TRUE(IsEnabled(d, IDC_SET_MIN));
  Type(d, IDC_SET_MIN, "2");
  Type(d, IDC_SET_SEC, "30");
  Click(d, TFrmSetting::pgGeneral, IDC_SET_AUTOSTART);

  win::SetOpenPictureHook([this](bool multi) {
    EXPECT_FALSE(multi);
    return std::vector<std::string>{dir.Path() + "blue.bmp"};
  });
  Click(d, TFrmSetting::pgFavorite, IDC_SET_FAV_CHANGE);
  EXPECT_EQ(Text(d, IDC_SET_FAV_NAME), "blue.bmp");
  EXPECT_EQ(d.FavoriteFolder(), dir.Path());
  EXPECT_EQ(Text(d, IDC_SET_FAV_DIM), "800 x 200");
  const TBitmap* preview = win::PreviewPicture(d.Control(IDC_SET_FAV_IMG));
  RECT box;
  GetClientRect(d.Control(IDC_SET_FAV_IMG), &box);
  ASSERT_TRUE(preview && preview->Width > 0);
  EXPECT_EQ(preview->Width, box.right);  // shrunk to its box, proportions kept
  EXPECT_NEAR(preview->Height, box.right / 4, 1);
  SendMessageA(d.Control(IDC_SET_FAV_POS), CB_SETCURSEL, bgpTile, 0);

  Click(d, TFrmSetting::pgCalendar, IDC_SET_CAL_TEXT1);
  Type(d, IDC_SET_CAL_CUSTOM, "Hello there");
  SendMessageA(d.Control(IDC_SET_CAL_STYLE), CB_SETCURSEL, 1, 0);  // Slate

  win::Dialog::OnNextModal([](win::Dialog& editor) {
    char title[64] = {};
    GetWindowTextA(editor.Handle(), title, sizeof title);
    EXPECT_STREQ(title, "Add a Reminder");
    SetDlgItemTextA(editor.Handle(), IDC_REM_CAPTION, "Call mum");
    SetDlgItemTextA(editor.Handle(), IDC_REM_DAY, "12");
    SendMessageA(editor.Handle(), WM_COMMAND, IDOK, 0);
  });
  Click(d, TFrmSetting::pgReminders, IDC_SET_REM_ADD);

  SendMessageA(d.Control(IDC_SET_HK_BG), HKM_SETHOTKEY, MAKEWORD('B', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  SendMessageA(d.Control(IDC_SET_HK_FAV), HKM_SETHOTKEY, MAKEWORD('F', HOTKEYF_SHIFT), 0);  // becomes Alt+F
  d.ShowPage(TFrmSetting::pgUpdate);
  SendMessageA(d.Control(IDC_SET_UPD_AUTO), BM_CLICK, 0, 0);
  // One monitor here: the choices are offered for when there are more.
  EXPECT_TRUE(IsChecked(d, IDC_SET_MON_MODE0));
  EXPECT_EQ(SendMessageA(d.Control(IDC_SET_MON_CAL), CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(Text(d, IDC_SET_MON_CAL).rfind("Monitor 1 (primary): ", 0), 0u);
  Click(d, TFrmSetting::pgMonitors, IDC_SET_MON_MODE2);

  SendMessageA(window, WM_COMMAND, IDOK, 0);  // Save
  EXPECT_FALSE(IsWindow(window));
  const TBGSetting& s = form->Setting;
  EXPECT_EQ(s.ChangerMode, cmInterval);
  EXPECT_EQ(s.Interval, 150);
  EXPECT_TRUE(s.AutoStart);
  EXPECT_EQ(s.FavFile.Text(), dir.Path() + "blue.bmp");
  EXPECT_EQ(s.FavPos, bgpTile);
  EXPECT_EQ(s.CalStyle.Text(), "Slate");
  EXPECT_EQ(s.CalTextMode, 1);
  EXPECT_EQ(s.CalText.Text(), "Hello there");
  ASSERT_EQ(s.ReminderCount, 1);
  EXPECT_EQ(s.Reminders[0].Caption.Text(), "Call mum");
  EXPECT_EQ(std::make_tuple(s.Reminders[0].Day, s.Reminders[0].Month, s.Reminders[0].Year), std::make_tuple(12, 0, 0));
  EXPECT_EQ(s.HotKeyBG, 'B' | 0x4000 | 0x8000);
  EXPECT_EQ(s.HotKeyFav, 'F' | 0x8000);
  EXPECT_TRUE(s.AutoUpdate);
  EXPECT_EQ(form->Side.Monitors.Mode, MonitorMode::Span);
  // Applied at once.
  EXPECT_EQ(form->TimerBG.Interval(), 150000u);
  EXPECT_EQ(form->TimerUpdate.Interval(), 1800000u);
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Hotkey Registration Failure");
  EXPECT_NE(form->TrayIconMain.LastBalloon().Text.find("Change Background:  Ctrl+Alt+B"), std::string::npos);
  PumpMessages(20);
  EXPECT_FALSE(form->Settings);

  form.reset();  // shutdown writes the records
  EXPECT_EQ(ParseMonitorSetting(ReadAll(dir.Path() + "tester\\monitor.cfg")).Mode, MonitorMode::Span);
  const TBGSetting stored = ReadSettingFile();
  ASSERT_EQ(stored.ReminderCount, 1);
  EXPECT_EQ(stored.Reminders[0].Caption.Text(), "Call mum");
  EXPECT_EQ(stored.Interval, 150);
}

// Cancel asks first and, answered Yes, writes nothing (a moved calendar included); No
// keeps the dialog. Clearing auto-start asks too, and No ticks it again. A 101st
// reminder is refused.
TEST_F(SettingsTest, CancelWritesNothingAndTheQuestionsCanKeepThings) {
  auto form = Start();
  form->Setting.AutoStart = true;
  form->Setting.CalX = 0.7;
  form->Setting.ReminderCount = 100;
  for (TReminder& r : form->Setting.Reminders) r.Caption = "x", r.Day = 1;
  const std::string before = RecordToBytes(form->Setting);
  TFrmSetting& d = Open(*form);

  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDNO);
  Click(d, TFrmSetting::pgGeneral, IDC_SET_AUTOSTART);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Are you sure you want to disable auto-start?\r\rTo enable auto-change of backgrounds,\ryou must load this "
            "program on startup.");
  EXPECT_TRUE(IsChecked(d, IDC_SET_AUTOSTART));

  AnswerMessageBoxes(boxes, IDOK);
  Click(d, TFrmSetting::pgReminders, IDC_SET_REM_ADD);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Cannot add more than 100 reminders.");

  win::Dialog::OnNextModal([](win::Dialog& pos) {
    SendDlgItemMessageA(pos.Handle(), IDC_CALPOS_SCREEN, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    SendMessageA(pos.Handle(), WM_COMMAND, IDOK, 0);
  });
  Click(d, TFrmSetting::pgCalendar, IDC_SET_CAL_POS);
  Type(d, IDC_SET_CAL_CUSTOM, "changed");
  ListView_SetItemState(d.Control(IDC_SET_REM_LIST), 0, LVIS_SELECTED, LVIS_SELECTED);
  PumpMessages(20);
  EXPECT_TRUE(IsEnabled(d, IDC_SET_REM_DEL));
  Click(d, TFrmSetting::pgReminders, IDC_SET_REM_DEL);
  EXPECT_EQ(ListView_GetItemCount(d.Control(IDC_SET_REM_LIST)), 99);

  AnswerMessageBoxes(boxes, IDNO);
  HWND window = d.Handle();
  SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], "All your changes will be discarded.\rAre you sure you want to discard them?");
  EXPECT_TRUE(IsWindow(window));
  AnswerMessageBoxes(boxes, IDYES);
  SendMessageA(window, WM_CLOSE, 0, 0);  // the close box asks the same
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(RecordToBytes(form->Setting), before);
  PumpMessages(20);
  EXPECT_FALSE(form->Settings);
}

// A real message box over the dialog gets painted and its loop rests. The dialog's
// enabling rules run after every message (and while a modal loop above it is idle), so
// with nothing changed they must leave nothing to do: no message, no repaint.
TEST_F(SettingsTest, AMessageBoxOverTheDialogIsPaintedAndTheLoopRests) {
  auto form = Start();
  TFrmSetting& d = Open(*form);
  for (int page : {TFrmSetting::pgGeneral, TFrmSetting::pgFavorite, TFrmSetting::pgCalendar, TFrmSetting::pgReminders,
                   TFrmSetting::pgHotkeys, TFrmSetting::pgUpdate}) {
    d.ShowPage(page);
    PumpMessages(50);
    win::RunIdleUpdaters();
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0u) << "page " << page;
  }
  d.ShowPage(TFrmSetting::pgGeneral);
  Type(d, IDC_SET_CAL_CUSTOM, "changed");
  SetForegroundWindow(d.Handle());
  SetActiveWindow(d.Handle());  // the box is owned by the dialog, as when the user clicks
  HANDLE ui = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
  auto cpuSeconds = [ui] {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(ui, &created, &ended, &kernel, &user);
    auto seconds = [](FILETIME t) {
      return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
  };
  int colours = 0;
  double busy = 0, before = 0;
  win::SetMessageBoxHook(nullptr);  // the system's own box
  {
    WindowWatcher watcher(
        "Confirmation", 1500,
        [&](HWND box) {
          busy = cpuSeconds() - before;
          // A busy machine paints late, never not: looked at again for a while.
          for (int look = 0; look < 40 && colours <= 1; ++look) {
            if (look) Sleep(250);
            colours = ScreenColours(box);
          }
        },
        IDNO);
    before = cpuSeconds();
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
    FailOnMessageBoxes();
    EXPECT_TRUE(watcher.Seen());
  }
  CloseHandle(ui);
  EXPECT_GT(colours, 1) << "the box was never painted";
  EXPECT_LT(busy, 0.5) << "the box's loop never rests";  // 1.5 s of waiting for the user
  EXPECT_TRUE(IsWindow(d.Handle()));                     // No keeps the dialog
}

// Ending the program with the dialog open loses its edits and asks nothing, also when
// the log-off comes while the dialog itself waits for an answer.
TEST_F(SettingsTest, ShutdownWithTheDialogOpenAsksNothing) {
  auto form = Start();
  TFrmSetting& d = Open(*form);
  Type(d, IDC_SET_CAL_CUSTOM, "never saved");
  form.reset();
  EXPECT_NE(ReadSettingFile().CalText.Text(), "never saved");

  form = Start();
  Open(*form);
  HWND main = form->Handle();
  win::SetMessageBoxHook([main](const std::string&, const std::string&, UINT) {
    SendMessageA(main, WM_QUERYENDSESSION, 0, 0);  // the log-off, while the question is up
    return IDYES;
  });
  SendMessageA(form->Settings->Handle(), WM_COMMAND, IDCANCEL, 0);
  FailOnMessageBoxes();
  EXPECT_FALSE(IsWindow(main));
  // The dialog's window went, but not the object whose handler was still running.
  ASSERT_TRUE(form->Settings);
  EXPECT_FALSE(form->Settings->Handle());
  EXPECT_TRUE(Exists(dir.Path() + "tester\\setting.cfg"));
  form.reset();
}

}  // namespace
}  // namespace tap::test
