#include "settings/SettingsLogic.h"

#include <algorithm>

#include "app/Hotkeys.h"
#include "model/RecordFiles.h"
#include "model/Records.h"
#include "model/Text.h"

namespace tap {

SettingsControlStates SettingsControlStatesFor(const SettingsChoices& c) {
  SettingsControlStates s;
  s.TimeInterval = c.ChangerMode == cmInterval;
  s.DayInterval = c.ChangerMode == cmEveryNDays;
  s.AutoExit = c.ChangerMode == cmOnStartup && c.AutoStart;
  s.CalendarControls = c.CalendarOn;
  s.DeleteReminder = s.EditReminder = c.SelectedReminders == 1;
  return s;
}

SecondsBox SpinMinChange(int minutes, int seconds) {
  SecondsBox box;
  box.Minimum = minutes == 0 ? 5 : 0;
  box.Value = std::max(seconds, box.Minimum);
  return box;
}

uint16_t HotkeyRule(uint16_t shortcut) {
  const uint16_t key = shortcut & 0xFF;
  const uint16_t mods = shortcut & (kHotkeyShift | kHotkeyCtrl | kHotkeyAlt);
  if (key != 0 && (mods == 0 || mods == kHotkeyShift)) return static_cast<uint16_t>(key | kHotkeyAlt);
  return shortcut;
}

int ParseReminderNumber(const std::string& text) {
  if (text == "-") return 0;
  int32_t v = 0;
  return TryParseInt32(text, v) ? v : 0;
}

std::string ReminderNumberText(int value) { return value == 0 ? "-" : std::to_string(value); }

std::string FavoriteFileToStore(const std::string& shownName, const std::string& folder) {
  if (shownName == "nil") return "nil";
  return (IncludeBackslash(folder) + shownName).substr(0, 255);
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default:
      return 31;
  }
}

int ReminderDayLimit(bool monthSpecified, int month, bool yearSpecified, int limitSet) {
  if (!monthSpecified) return 31;
  if (!yearSpecified) return month == 2 ? 29 : DaysInMonth(month, 2000);
  return limitSet;
}

DayBox SpinMonthYearChange(int month, int year, int day) {
  DayBox box;
  box.Limit = DaysInMonth(month, year);
  box.Day = std::min(day, box.Limit);
  return box;
}

std::optional<std::string> ReminderProblem(const std::string& caption, int day, int month, int year) {
  if (caption.find_first_not_of(" \t") == std::string::npos) return std::string("Please enter a short reminder caption.");
  if (month >= 1 && month <= 12) {
    // With no year, February may have its 29th; with one, the year decides.
    const int days = year == 0 ? (month == 2 ? 29 : DaysInMonth(month, 2000)) : DaysInMonth(month, year);
    if (day > days) {
      static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
      const std::string when = year == 0 ? kMonths[month - 1] : Format("%s %d", kMonths[month - 1], year);
      return Format("%s has no day %d.\rPlease choose a day from 1 to %d.", when.c_str(), day, days);
    }
  }
  return std::nullopt;
}

MarkPlace CalPosToMark(double x, double y) {
  return {static_cast<int>(RoundHalfEven(static_cast<long double>(kCalPosPictureWidth) * x)),
          static_cast<int>(RoundHalfEven(static_cast<long double>(kCalPosPictureHeight) * y))};
}

void MarkToCalPos(const MarkPlace& mark, double& x, double& y) {
  x = static_cast<double>(mark.Left) / kCalPosPictureWidth;
  y = static_cast<double>(mark.Top) / kCalPosPictureHeight;
}

MarkPlace CenterMarkOn(int x, int y) { return {x - kCalPosMarkWidth / 2, y - kCalPosMarkHeight / 2}; }

}  // namespace tap
