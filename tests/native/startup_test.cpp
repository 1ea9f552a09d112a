#include <gtest/gtest.h>

#include <cmath>

#include "MemoryFileSystem.h"
#include "app/Startup.h"
#include "model/Defaults.h"

namespace tap {
namespace {

TEST(Startup, AutoExitArgument) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(IsAutoExitRequest(Args{"autoexit"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{"AUTOEXIT"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{"autoexit", "autoexit"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{}));
}

TReminder Rem(const char* caption, int y, int m, int d) {
  TReminder r;
  r.Caption = caption;
  r.Year = y;
  r.Month = m;
  r.Day = d;
  return r;
}

TEST(Startup, PurgeRemovesOnlyPastOneTimeReminders) {
  TBGSetting s;
  const TReminder list[] = {
      Rem("yesterday", 2026, 12, 14), Rem("today", 2026, 12, 15),  Rem("every year", 0, 1, 1),
      Rem("every month", 2020, 0, 3), Rem("last year", 2025, 12, 31), Rem("31 April past", 2026, 4, 31),
      Rem("31 April next", 2027, 4, 31), Rem("tomorrow", 2026, 12, 16),
  };
  for (size_t i = 0; i < std::size(list); ++i) s.Reminders[i] = list[i];
  s.ReminderCount = static_cast<int32_t>(std::size(list));
  s.Reminders[std::size(list)] = Rem("beyond the count", 2000, 1, 1);
  PurgeExpiredReminders(s, Date{2026, 12, 15});
  std::vector<std::string> kept;
  for (int i = 0; i < s.ReminderCount; ++i) kept.push_back(s.Reminders[static_cast<size_t>(i)].Caption.Text());
  EXPECT_EQ(kept, (std::vector<std::string>{"today", "every year", "every month", "31 April next", "tomorrow"}));

  s.ReminderCount = 1000;  // a damaged count stays within the table
  PurgeExpiredReminders(s, Date{2026, 12, 15});
  EXPECT_LE(s.ReminderCount, 100);
}

TEST(Startup, ChangeRuleByMode) {
  const TDateTime today = 46006;  // 15 December 2025, a whole day
  struct Case {
    int32_t mode;
    int32_t days;
    TDateTime last;
    bool change;
  } cases[] = {
      {cmDisabled, 1, 0, false},      {cmOnStartup, 1, today, true},  {cmInterval, 1, today, true},
      {cmEveryNDays, 3, today, false}, {cmEveryNDays, 3, today - 2, false}, {cmEveryNDays, 3, today - 3, true},
      {cmEveryNDays, 3, today - 30, true}, {cmEveryNDays, 3, today - 2.5, false},  // rounds half to even
      {cmEveryNDays, 3, today - 3.5, true}, {cmEveryNDays, 1, std::nan(""), true},
  };
  for (const Case& c : cases) {
    TBGSetting s;
    s.ChangerMode = c.mode;
    s.DayInterval = c.days;
    s.LastChangeDate = c.last;
    const StartupChange d = DecideStartupChange(s, today + 0.75);
    EXPECT_EQ(d.Change, c.change) << c.mode << " " << c.last;
    EXPECT_EQ(d.StoreDate, c.change && c.mode == cmEveryNDays);
    EXPECT_EQ(d.Today, today);
  }
}

TEST(Startup, RunValueText) {
  const std::string exe = "C:\\Program Files\\Tapestrel\\tapestrel.exe";
  struct Case {
    bool autoStart;
    int32_t mode;
    bool autoExit;
    const char* data;  // nullptr: the value is deleted
  } cases[] = {
      {false, cmOnStartup, true, nullptr},
      {true, cmInterval, true, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\""},
      {true, cmOnStartup, false, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\""},
      {true, cmOnStartup, true, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\" \"autoexit\""},
  };
  for (const Case& c : cases) {
    TBGSetting s;
    s.AutoStart = c.autoStart;
    s.ChangerMode = c.mode;
    s.AutoExit = c.autoExit;
    const auto data = RunValueData(s, exe);
    if (c.data)
      EXPECT_EQ(data.value_or("<none>"), c.data);
    else
      EXPECT_FALSE(data.has_value());
  }
}

TEST(Startup, CalendarStyleNamesSortedWithoutDuplicates) {
  test::MemoryFileSystem fs;
  EXPECT_TRUE(LoadCalendarStyleNames(fs, "C:\\T\\").empty());
  for (const char* f : {"zeta.ini", "Alpha.INI", "alpha.ini.bak", "Beta.ini", "beta.bmp", "readme.txt"})
    fs.Put(std::string("C:\\T\\calendars\\") + f, "");
  fs.Put("C:\\T\\calendars\\sub\\gamma.ini", "");
  EXPECT_EQ(LoadCalendarStyleNames(fs, "C:\\T\\"), (std::vector<std::string>{"Alpha", "Beta", "zeta"}));
}

}  // namespace
}  // namespace tap
