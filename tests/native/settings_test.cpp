#include <gtest/gtest.h>

#include "app/Hotkeys.h"
#include "settings/SettingsLogic.h"

namespace tap {
namespace {

TEST(Settings, EnablingRules) {
  struct Case {
    SettingsChoices in;
    SettingsControlStates out;  // time, day, auto-exit, calendar, delete, edit
  } cases[] = {
      {{0, true, false, 0}, {false, false, false, false, false, false}},
      {{1, true, false, 1}, {false, false, true, false, true, true}},
      {{1, false, true, 2}, {false, false, false, true, false, false}},
      {{2, true, true, 1}, {true, false, false, true, true, true}},
      {{3, false, false, 0}, {false, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    const SettingsControlStates s = SettingsControlStatesFor(c.in);
    EXPECT_EQ(std::make_tuple(s.TimeInterval, s.DayInterval, s.AutoExit, s.CalendarControls, s.DeleteReminder, s.EditReminder),
              std::make_tuple(c.out.TimeInterval, c.out.DayInterval, c.out.AutoExit, c.out.CalendarControls,
                              c.out.DeleteReminder, c.out.EditReminder))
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
      {B, B | kHotkeyAlt},                            // alone
      {B | kHotkeyShift, B | kHotkeyAlt},             // with Shift alone
      {B | kHotkeyCtrl | kHotkeyAlt, B | kHotkeyCtrl | kHotkeyAlt},
      {B | kHotkeyCtrl | kHotkeyShift, B | kHotkeyCtrl | kHotkeyShift},
      {0, 0},                                         // none
  };
  for (const auto& [in, out] : keys) EXPECT_EQ(HotkeyRule(in), out) << std::hex << in;

  for (const auto& [text, value] : std::initializer_list<std::pair<const char*, int>>{
           {"-", 0}, {"12", 12}, {"2026", 2026}, {"", 0}, {"x", 0}})
    EXPECT_EQ(ParseReminderNumber(text), value) << text;
  EXPECT_EQ(ReminderNumberText(0), "-");
  EXPECT_EQ(ReminderNumberText(7), "7");

  EXPECT_EQ(FavoriteFileToStore("nil", "C:\\Pics"), "nil");
  EXPECT_EQ(FavoriteFileToStore("Sea.jpg", "C:\\"), "C:\\Sea.jpg");  // one backslash in a drive's root
  EXPECT_EQ(FavoriteFileToStore("Sea.jpg", "C:\\Pics"), "C:\\Pics\\Sea.jpg");
  EXPECT_EQ(FavoriteFileToStore(std::string(300, 'a'), "C:").size(), 255u);
}

TEST(ReminderEditor, DayLimitsAndChecks) {
  EXPECT_EQ(ReminderDayLimit(false, 4, false, 28), 31);
  EXPECT_EQ(ReminderDayLimit(true, 2, false, 28), 29);
  EXPECT_EQ(ReminderDayLimit(true, 4, false, 28), 30);
  EXPECT_EQ(ReminderDayLimit(true, 2, true, 28), 28);  // both: the limit the boxes set stays

  struct Change {
    int month, year, day, limit, after;
  } changes[] = {{2, 2005, 29, 28, 28}, {2, 2004, 29, 29, 29}, {2, 2000, 30, 29, 29}, {2, 1900, 29, 28, 28},
                 {4, 2004, 31, 30, 30}, {1, 2004, 31, 31, 31}};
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
  };
  for (const Check& c : checks) {
    const auto problem = ReminderProblem(c.caption, c.day, c.month, c.year);
    EXPECT_EQ(problem.value_or("<none>"), c.problem ? c.problem : "<none>") << c.caption << " " << c.day << "/" << c.month;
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
