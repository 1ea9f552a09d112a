#include <gtest/gtest.h>

#include <functional>

#include "model/Hotkeys.h"
#include "model/Records.h"
#include "settings/SettingsLogic.h"

namespace tap {
namespace {

TEST(Settings, EnablingRules) {
  struct Case {
    SettingsChoices in;
    SettingsControlStates out;  // time, day, auto-exit, calendar, delete, edit, shuffle round, waits
  } cases[] = {
      {{0, true, false, 0, 1}, {false, false, false, false, false, false, true, false}},
      {{1, true, false, 1, 0}, {false, false, true, false, true, true, false, true}},
      {{1, false, true, 2, 0}, {false, false, false, true, false, false, false, true}},
      {{2, true, true, 1, 1}, {true, false, false, true, true, true, true, true}},
      {{3, false, false, 0, 0}, {false, true, false, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    const SettingsControlStates s = SettingsControlStatesFor(c.in);
    EXPECT_EQ(std::make_tuple(s.TimeInterval, s.DayInterval, s.AutoExit, s.CalendarControls, s.DeleteReminder,
                              s.EditReminder, s.ShuffleRound, s.Waits),
              std::make_tuple(c.out.TimeInterval, c.out.DayInterval, c.out.AutoExit, c.out.CalendarControls,
                              c.out.DeleteReminder, c.out.EditReminder, c.out.ShuffleRound, c.out.Waits))
        << "mode " << c.in.ChangerMode << " rows " << c.in.SelectedReminders;
  }
}

TEST(Settings, SpinsHotkeysAndStoredTexts) {
  struct Spin {
    int minutes, seconds, minimum, value;
  } spins[] = {{0, 3, 5, 5}, {0, 0, 5, 5}, {0, 30, 5, 30}, {1, 0, 0, 0}, {1000, 59, 0, 59}};
  for (const Spin& c : spins) {
    const SecondsBox b = SpinMinChange(c.minutes, c.seconds);
    EXPECT_EQ(std::make_pair(b.Minimum, b.Value), std::make_pair(c.minimum, c.value)) << c.minutes << ":" << c.seconds;
  }

  const uint16_t B = 'B';
  const std::pair<uint16_t, uint16_t> keys[] = {
      {B, B | kHotkeyAlt},                 // alone
      {B | kHotkeyShift, B | kHotkeyAlt},  // with Shift alone
      {B | kHotkeyCtrl | kHotkeyAlt, B | kHotkeyCtrl | kHotkeyAlt},
      {B | kHotkeyCtrl | kHotkeyShift, B | kHotkeyCtrl | kHotkeyShift},
      {0, 0},  // none
  };
  for (const auto& [in, out] : keys) EXPECT_EQ(HotkeyRule(in), out) << std::hex << in;
  // The hotkey control's values: Ctrl+Alt+B, Shift+F5 and Ctrl+Home (an extended key).
  const std::pair<uint16_t, uint16_t> control[] = {
      {0x0642, B | kHotkeyCtrl | kHotkeyAlt}, {0x0174, 0x74 | kHotkeyShift}, {0x0A24, 0x24 | kHotkeyCtrl}};
  for (const auto& [value, shortcut] : control) {
    EXPECT_EQ(HotkeyControlToShortcut(value), shortcut) << std::hex << value;
    EXPECT_EQ(ShortcutToHotkeyControl(shortcut), value) << std::hex << shortcut;
  }

  for (const auto& [text, value] :
       std::initializer_list<std::pair<const char*, int>>{{"-", 0}, {"12", 12}, {"2026", 2026}, {"", 0}, {"x", 0}})
    EXPECT_EQ(ParseReminderNumber(text), value) << text;
  EXPECT_EQ(ReminderNumberText(0), "-");
  EXPECT_EQ(ReminderNumberText(7), "7");

  EXPECT_EQ(FavoriteFileToStore("nil", "C:\\Pics"), "nil");
  EXPECT_EQ(FavoriteFileToStore("Sea.jpg", "C:\\"), "C:\\Sea.jpg");  // one backslash in a drive's root
  EXPECT_EQ(FavoriteFileToStore("Sea.jpg", "C:\\Pics"), "C:\\Pics\\Sea.jpg");
  // A favorite is refused, never cut, when the record cannot hold its name: 255 bytes of
  // the code page, or the marker and UTF-8 for letters the code page lacks.
  std::string kanji84;
  for (int i = 0; i < 84; ++i) kanji84 += "\xE5\xAF\x8C";
  EXPECT_EQ(FavoriteNameError("C:\\" + std::string(252, 'a')), "");
  EXPECT_NE(FavoriteNameError("C:\\" + std::string(253, 'a')).find("\"C:\\aaa"), std::string::npos);
  EXPECT_EQ(FavoriteNameError(kanji84), "");  // 3 + 252 bytes
  EXPECT_NE(FavoriteNameError(kanji84 + "a"), "");
}

// The dialog filled from a record and saved without a change gives the record back; the
// cases where what it shows differs from what was stored come out as the dialog shows them.
TEST(Settings, FillAndSave) {
  const std::vector<std::string> styles = {"Glass", "Paper", "Slate"};
  TBGSetting s;
  s.ChangerMode = cmInterval;
  s.Sequence = 1;
  s.Interval = 17 * 60 + 42;
  s.DayInterval = 3;
  s.AutoStart = false;
  s.AutoExit = true;  // shown disabled, kept as it is
  s.FavFile = "D:\\Pictures\\Sea.jpg";
  s.FavPos = 4;
  s.CalOn = true;
  s.CalStyle = "Paper";
  s.CalX = 0.25;
  s.CalY = 0.6;
  s.CalTextMode = 1;
  s.CalText = "Hello";
  s.CalAlpha = 80;
  s.ReminderCount = 2;
  s.Reminders[0].Caption = "Rent";
  s.Reminders[0].Day = 31;
  s.Reminders[1].Caption = "Tea";
  s.Reminders[1].Day = 5;
  s.Reminders[1].Month = 12;
  s.Reminders[1].Year = 2027;
  s.Reminders[5].Caption = "left from before";  // past the count: not touched
  s.AutoDelReminders = true;
  s.HotKeyBG = 'B' | kHotkeyCtrl | kHotkeyAlt;
  s.HotKeyFav = 'F' | kHotkeyAlt;
  s.AutoUpdate = true;
  TBGSetting saved = s;
  StoreSettings(SettingsToValues(s, styles), styles, saved);
  EXPECT_EQ(RecordToBytes(saved), RecordToBytes(s));

  struct Case {
    const char* what;
    std::function<void(TBGSetting&)> stored;
    std::vector<std::string> styles;
    std::function<void(SettingsValues&)> edit;  // what the user does in the dialog
    std::function<void(const TBGSetting&)> check;
  } cases[] = {
      {"3 seconds show and save as 5", [](TBGSetting& r) { r.Interval = 3; }, styles, nullptr,
       [](const TBGSetting& r) { EXPECT_EQ(r.Interval, 5); }},
      {"numbers held to their boxes",
       [](TBGSetting& r) {
         r.Interval = 2000 * 60;
         r.DayInterval = 0;
         r.CalAlpha = 300;
       },
       styles, nullptr,
       [](const TBGSetting& r) {
         EXPECT_EQ(r.Interval, 1000 * 60);
         EXPECT_EQ(r.DayInterval, 1);
         EXPECT_EQ(r.CalAlpha, 100);
       }},
      {"style in another case", [](TBGSetting& r) { r.CalStyle = "slate"; }, styles, nullptr,
       [](const TBGSetting& r) { EXPECT_EQ(r.CalStyle.Text(), "Slate"); }},
      {"a style that is gone: the first", [](TBGSetting& r) { r.CalStyle = "Gone"; }, styles, nullptr,
       [](const TBGSetting& r) { EXPECT_EQ(r.CalStyle.Text(), "Glass"); }},
      {"no styles installed", nullptr, {}, nullptr, [](const TBGSetting& r) { EXPECT_EQ(r.CalStyle.Text(), ""); }},
      {"favorite reset", nullptr, styles, [](SettingsValues& v) { v.FavName = "nil"; },
       [](const TBGSetting& r) { EXPECT_EQ(r.FavFile.Text(), "nil"); }},
      {"favorite in a drive's root", [](TBGSetting& r) { r.FavFile = "C:\\Sea.jpg"; }, styles, nullptr,
       [](const TBGSetting& r) { EXPECT_EQ(r.FavFile.Text(), "C:\\Sea.jpg"); }},
      {"a reminder added", nullptr, styles,
       [](SettingsValues& v) {
         v.Reminders.push_back({"Call", 2, 0, 0});
       },
       [](const TBGSetting& r) {
         ASSERT_EQ(r.ReminderCount, 3);
         EXPECT_EQ(r.Reminders[2].Caption.Text(), "Call");
         EXPECT_EQ(std::make_tuple(r.Reminders[2].Day, r.Reminders[2].Month, r.Reminders[2].Year),
                   std::make_tuple(2, 0, 0));
       }},
      {"reminders deleted", nullptr, styles, [](SettingsValues& v) { v.Reminders.erase(v.Reminders.begin()); },
       [](const TBGSetting& r) {
         EXPECT_EQ(r.ReminderCount, 1);
         EXPECT_EQ(r.Reminders[0].Caption.Text(), "Tea");
       }},
      {"a damaged count shows 100 at most", [](TBGSetting& r) { r.ReminderCount = 5000; }, styles, nullptr,
       [](const TBGSetting& r) { EXPECT_EQ(r.ReminderCount, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBGSetting r = s;
    if (c.stored) c.stored(r);
    SettingsValues v = SettingsToValues(r, c.styles);
    if (c.edit) c.edit(v);
    StoreSettings(v, c.styles, r);
    c.check(r);
  }
}

TEST(ReminderEditor, DayLimitsAndChecks) {
  EXPECT_EQ(ReminderDayLimit(false, 4, false, 28), 31);
  EXPECT_EQ(ReminderDayLimit(true, 2, false, 28), 29);
  EXPECT_EQ(ReminderDayLimit(true, 4, false, 28), 30);
  EXPECT_EQ(ReminderDayLimit(true, 2, true, 28), 28);  // both: the limit the boxes set stays

  struct Change {
    int month, year, day, limit, after;
  } changes[] = {{2, 2005, 29, 28, 28}, {2, 2004, 29, 29, 29}, {2, 2000, 30, 29, 29},
                 {2, 1900, 29, 28, 28}, {4, 2004, 31, 30, 30}, {1, 2004, 31, 31, 31}};
  for (const Change& c : changes) {
    const DayBox b = SpinMonthYearChange(c.month, c.year, c.day);
    EXPECT_EQ(std::make_pair(b.Limit, b.Day), std::make_pair(c.limit, c.after)) << c.month << "/" << c.year;
  }

  struct Check {
    const char* caption;
    int day, month, year;
    const char* problem;  // nullptr: accepted
  } checks[] = {
      {"Tea", 31, 0, 0, nullptr},
      {"  Tea  ", 29, 2, 0, nullptr},  // blanks around other characters are kept
      {"   ", 1, 0, 0, "Please enter a short reminder caption."},
      {"", 1, 0, 0, "Please enter a short reminder caption."},
      {"Rent", 31, 4, 0, "April has no day 31.\rPlease choose a day from 1 to 30."},
      {"Rent", 29, 2, 2005, "February 2005 has no day 29.\rPlease choose a day from 1 to 28."},
      {"Rent", 29, 2, 2004, nullptr},
      // Nine letters the code page lacks fit the record's 30 bytes with the marker; ten do not.
      {"\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C",
       1, 0, 0, nullptr},
      {"\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C"
       "\xE5\xAF\x8C",
       1, 0, 0,
       "The caption "
       "\"\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C\xE5\xAF\x8C"
       "\xE5\xAF\x8C\" is too long to be kept.\rPlease make it shorter."},
  };
  for (const Check& c : checks) {
    const auto problem = ReminderProblem(c.caption, c.day, c.month, c.year);
    EXPECT_EQ(problem.value_or("<none>"), c.problem ? c.problem : "<none>")
        << c.caption << " " << c.day << "/" << c.month;
  }
}

TEST(CalendarPosition, MarkAndFractions) {
  struct Case {
    double x, y;
    int left, top;
  } cases[] = {{0.1, 0.1, 36, 27}, {0, 0, 0, 0}, {0.5, 0.5, 180, 134}, {1, 1, 359, 269}, {-0.1, 0.7, -36, 188}};
  for (const Case& c : cases) {
    const MarkPlace m = CalPosToMark(c.x, c.y);
    EXPECT_EQ(std::make_pair(m.Left, m.Top), std::make_pair(c.left, c.top)) << c.x << "," << c.y;
  }
  // A click at the picture's corner and at its centre.
  MarkPlace m = CenterMarkOn(0, 0);
  EXPECT_EQ(std::make_pair(m.Left, m.Top), std::make_pair(-30, -10));
  double x = 0, y = 0;
  MarkToCalPos(m, x, y);
  EXPECT_DOUBLE_EQ(x, -30.0 / 359);
  EXPECT_DOUBLE_EQ(y, -10.0 / 269);
  m = CenterMarkOn(179, 134);
  MarkToCalPos(m, x, y);
  EXPECT_EQ(CalPosToMark(x, y).Left, 149);
  EXPECT_EQ(CalPosToMark(x, y).Top, 124);
}

}  // namespace
}  // namespace tap

namespace tap {
namespace {

// The calendar's monitor as offered: every connected one with its size, and a chosen one
// that is not connected kept as an item of its own so that saving does not lose it.
TEST(Settings, CalendarMonitorItems) {
  const std::vector<MonitorRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}};
  using Items = std::vector<std::string>;
  EXPECT_EQ(CalendarMonitorItems(two, 1), (Items{"Monitor 1 (primary): 1920 x 1080", "Monitor 2: 1080 x 1920"}));
  EXPECT_EQ(CalendarMonitorItems(two, 3),
            (Items{"Monitor 1 (primary): 1920 x 1080", "Monitor 2: 1080 x 1920", "Monitor 4 (not connected now)"}));
  EXPECT_EQ(CalendarMonitorItems({}, 0), Items{"Monitor 1 (primary)"});
  EXPECT_EQ(MonitorsNowText(2).rfind("This computer shows 2 monitors now.", 0), 0u);
  // The chosen one is selected, a gone one as the item after the connected ones, and
  // saving an item gives the monitor back (the gone one stays chosen).
  struct Case {
    int32_t chosen;
    int connected, item;
  } cases[] = {{0, 1, 0}, {1, 2, 1}, {3, 2, 2}, {1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CalendarMonitorItem(c.chosen, c.connected), c.item) << c.chosen;
    EXPECT_EQ(CalendarMonitorOfItem(c.item, c.connected, c.chosen), c.chosen) << c.chosen;
  }
  EXPECT_EQ(CalendarMonitorOfItem(0, 2, 3), 0);   // a connected one picked instead
  EXPECT_EQ(CalendarMonitorOfItem(-1, 2, 1), 1);  // nothing selected: as it was
}

}  // namespace
}  // namespace tap
