/*
 * Holds the rules behind the settings controls as functions that touch no window and keep no state
 * between calls. SettingsToValues turns the record into values the controls can show, and
 * StoreSettings writes such values back; both clamp, so a number out of range passes in neither
 * direction. The smaller functions convert single items between their stored and shown forms
 * (hotkeys, reminder numbers, favorite path, monitor choice, calendar mark) or decide limits and
 * messages. Several come in pairs that undo each other, so a change to one side needs the same
 * change to the other.
 */
#include "settings/SettingsLogic.h"

#include <algorithm>

#include "model/BGInfo.h"
#include "model/Hotkeys.h"
#include "model/RecordFiles.h"
#include "model/Records.h"
#include "model/Text.h"

namespace tap {

SettingsControlStates SettingsControlStatesFor(const SettingsChoices& c) {
  SettingsControlStates s;
  s.TimeInterval = c.ChangerMode == cmInterval;
  s.DayInterval = c.ChangerMode == cmEveryNDays;
  // Needs both the startup mode and the automatic start; either one alone leaves it off.
  s.AutoExit = c.ChangerMode == cmOnStartup && c.AutoStart;
  s.CalendarControls = c.CalendarOn;
  // Exactly one selected row is required, so both are off with none and with several.
  s.DeleteReminder = s.EditReminder = c.SelectedReminders == 1;
  s.ShuffleRound = c.Sequence == 1;
  s.Waits = c.ChangerMode != cmDisabled;
  return s;
}

SecondsBox SpinMinChange(int minutes, int seconds) {
  SecondsBox box;
  // With no minutes the wait is at least 5 seconds. 0 min 3 s becomes 5 s, while 1 min 3 s stays
  // as it is.
  box.Minimum = minutes == 0 ? 5 : 0;
  box.Value = std::max(seconds, box.Minimum);
  return box;
}

uint16_t HotkeyRule(uint16_t shortcut) {
  const uint16_t key = shortcut & 0xFF;
  const uint16_t mods = shortcut & (kHotkeyShift | kHotkeyCtrl | kHotkeyAlt);
  // A key alone or with Shift is ordinary typing, which a hotkey would take away from other
  // programs. Alt then replaces the Shift: Shift+A becomes Alt+A. An empty shortcut, with key 0,
  // passes unchanged.
  if (key != 0 && (mods == 0 || mods == kHotkeyShift)) return static_cast<uint16_t>(key | kHotkeyAlt);
  return shortcut;
}

// The hotkey control keeps the key in the low byte and its own flags in the high one: 1 Shift, 2
// Ctrl, 4 Alt. Its extended flag, 8, is dropped here; ShortcutToHotkeyControl derives it again
// from the key.
uint16_t HotkeyControlToShortcut(uint16_t value) {
  const unsigned flags = value >> 8;
  uint16_t out = value & 0xFF;
  if (flags & 1) out |= kHotkeyShift;
  if (flags & 2) out |= kHotkeyCtrl;
  if (flags & 4) out |= kHotkeyAlt;
  return out;
}

uint16_t ShortcutToHotkeyControl(uint16_t shortcut) {
  const unsigned key = shortcut & 0xFF;
  unsigned flags = 0;
  if (shortcut & kHotkeyShift) flags |= 1;
  if (shortcut & kHotkeyCtrl) flags |= 2;
  if (shortcut & kHotkeyAlt) flags |= 4;
  // Keys of the extended block are named by the control only with the extended flag.
  const bool extended = (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E || key == 0x6F || key == 0x90 ||
                        (key >= 0x5B && key <= 0x5D);
  // Ctrl+Insert, for example, has key 0x2D and flags 2 + 8, which makes 0x0A2D.
  if (extended) flags |= 8;
  return static_cast<uint16_t>(key | flags << 8);
}

TBGSetting CalendarPreviewSetting(const TBGSetting& setting, const std::string& style, int textMode,
                                  const std::string& text, int alpha) {
  TBGSetting s = setting;
  s.CalStyle = style;
  s.CalTextMode = textMode;
  s.CalText = text;
  s.CalAlpha = alpha;
  // The preview uses a fixed place near the corner, whatever position is chosen, so that the style
  // can be judged in the small picture.
  s.CalX = 0.1;
  s.CalY = 0.1;
  return s;
}

// The reverse of ReminderNumberText: "-" and anything that is no number give 0, meaning not
// specified.
int ParseReminderNumber(const std::string& text) {
  if (text == "-") return 0;
  int32_t v = 0;
  return TryParseInt32(text, v) ? v : 0;
}

std::string ReminderNumberText(int value) { return value == 0 ? "-" : std::to_string(value); }

// The reverse of SplitFavorite: the folder C:\Pics and the name a.jpg give C:\Pics\a.jpg. "nil"
// must stay bare, or it would be read as a file of that name.
std::string FavoriteFileToStore(const std::string& shownName, const std::string& folder) {
  if (shownName == "nil") return "nil";
  return IncludeBackslash(folder) + shownName;  // the record cuts it to what it holds
}

// Returns an empty string when the full path fits. Ask this before a file is accepted, because
// storing cuts a longer path without a message.
std::string FavoriteNameError(const std::string& fileName) {
  if (ShortString<255>::Holds(fileName)) return {};
  return Format(
      "\"%s\" cannot be chosen.\rIts name is too long to be kept as the favorite background. "
      "Please choose a file whose full name is shorter.",
      fileName.c_str());
}

void SplitFavorite(const std::string& fileName, std::string& name, std::string& folder) {
  if (fileName == "nil" || fileName.empty()) {
    name = "nil";
    folder.clear();
    return;
  }
  name = FileNameOnly(fileName);
  folder = FileFolder(fileName);
}

std::vector<std::string> CalendarMonitorItems(const std::vector<MonitorRect>& monitors, int32_t chosen) {
  std::vector<std::string> items;
  for (size_t i = 0; i < monitors.size(); ++i)
    items.push_back(Format("Monitor %d%s: %d x %d", static_cast<int>(i) + 1, i == 0 ? " (primary)" : "", monitors[i].W,
                           monitors[i].H));
  if (items.empty()) items.push_back("Monitor 1 (primary)");
  // A chosen monitor that is not connected gets one more entry, at the index equal to the number
  // of the others. With two connected and chosen 3 (counted from 0), item 2 reads "Monitor 4 (not
  // connected now)".
  if (chosen >= static_cast<int32_t>(items.size()))
    items.push_back(Format("Monitor %d (not connected now)", static_cast<int>(chosen) + 1));
  return items;
}

int CalendarMonitorItem(int32_t chosen, int connected) {
  return chosen >= 0 && chosen < connected ? chosen : connected;
}

// Picking the extra entry, or nothing, keeps the earlier choice, so saving while that monitor is
// unplugged does not lose it. With two connected and chosen 3, item 1 gives 1 and item 2 gives 3.
int32_t CalendarMonitorOfItem(int item, int connected, int32_t chosen) {
  return item >= 0 && item < connected ? item : chosen;
}

std::string MonitorsNowText(size_t count) {
  if (count <= 1)
    return "This computer shows one monitor now: the background fills it, and the choices above take "
           "effect when another monitor is connected.";
  return Format(
      "This computer shows %d monitors now. Each monitor's part of the wallpaper is composed for its own "
      "size and shape.",
      static_cast<int>(count));
}

SettingsValues SettingsToValues(const TBGSetting& s, const std::vector<std::string>& styles) {
  SettingsValues v;
  v.ChangerMode = std::clamp<int32_t>(s.ChangerMode, cmDisabled, cmEveryNDays);
  v.Sequence = std::clamp(s.Sequence, 0, 1);
  v.Days = std::clamp(s.DayInterval, 1, kMaxDayInterval);
  // 125 seconds become 2 min 5 s. 3 seconds become 0 min 5 s, because the minimum applies on
  // reading too, and a negative interval counts as 0.
  const int64_t interval = std::max<int64_t>(s.Interval, 0);
  v.Minutes = static_cast<int>(std::min<int64_t>(interval / 60, kMaxIntervalMinutes));
  v.Seconds = SpinMinChange(v.Minutes, static_cast<int>(interval % 60)).Value;
  v.AutoStart = s.AutoStart;
  v.AutoExit = s.AutoExit;
  SplitFavorite(s.FavFile.Text(), v.FavName, v.FavFolder);
  v.FavPos = std::clamp<int>(s.FavPos, 0, kBGPosCount - 1);
  v.CalOn = s.CalOn;
  // A style name that is not in the list falls back to the first style; -1 means that there are no
  // styles at all. The comparison ignores the case of ASCII letters.
  v.StyleIndex = styles.empty() ? -1 : 0;
  for (size_t i = 0; i < styles.size(); ++i)
    if (SameTextAscii(styles[i], s.CalStyle.Text())) {
      v.StyleIndex = static_cast<int>(i);
      break;
    }
  v.CalTextMode = std::clamp(s.CalTextMode, 0, 1);
  v.CalText = s.CalText.Text();
  v.CalAlpha = std::clamp(s.CalAlpha, 0, 100);
  v.CalX = s.CalX;
  v.CalY = s.CalY;
  // The count comes from the record and indexes its fixed array, so it is limited before the loop.
  const int count = std::clamp(s.ReminderCount, 0, kMaxReminders);
  for (int i = 0; i < count; ++i) {
    const TReminder& r = s.Reminders[static_cast<size_t>(i)];
    v.Reminders.push_back({r.Caption.Text(), r.Day, r.Month, r.Year});
  }
  v.AutoDelReminders = s.AutoDelReminders;
  v.HotKeyBG = s.HotKeyBG;
  v.HotKeyClear = s.HotKeyClear;
  v.HotKeyFav = s.HotKeyFav;
  v.AutoUpdate = s.AutoUpdate;
  return v;
}

// Writes only the fields the dialog edits; others, such as LastCheckTime, keep their values. The
// values are clamped again, since they come from controls and not straight from SettingsToValues.
void StoreSettings(const SettingsValues& v, const std::vector<std::string>& styles, TBGSetting& s) {
  s.ChangerMode = std::clamp<int32_t>(v.ChangerMode, cmDisabled, cmEveryNDays);
  s.DayInterval = std::clamp(v.Days, 1, kMaxDayInterval);
  // The minutes are clamped first because the least number of seconds depends on them. 0 min 2 s
  // is stored as 5, and 1 min 75 s as 60 + 59 = 119.
  const int minutes = std::clamp(v.Minutes, 0, kMaxIntervalMinutes);
  s.Interval = minutes * 60 + std::clamp(SpinMinChange(minutes, v.Seconds).Value, 0, 59);
  s.Sequence = std::clamp(v.Sequence, 0, 1);
  s.AutoStart = v.AutoStart;
  s.AutoExit = v.AutoExit;
  s.FavFile = FavoriteFileToStore(v.FavName, v.FavFolder);
  s.FavPos = static_cast<TBGPos>(std::clamp(v.FavPos, 0, kBGPosCount - 1));
  s.CalOn = v.CalOn;
  // An index outside the list, -1 included, stores an empty style name.
  s.CalStyle = v.StyleIndex >= 0 && static_cast<size_t>(v.StyleIndex) < styles.size()
                   ? styles[static_cast<size_t>(v.StyleIndex)]
                   : std::string();
  s.CalTextMode = std::clamp(v.CalTextMode, 0, 1);
  s.CalText = v.CalText;
  s.CalAlpha = std::clamp(v.CalAlpha, 0, 100);
  s.CalX = v.CalX;
  s.CalY = v.CalY;
  const size_t count = std::min<size_t>(v.Reminders.size(), kMaxReminders);
  // Entries past the count keep their old contents; the count alone tells which ones are valid.
  s.ReminderCount = static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    TReminder& r = s.Reminders[i];
    r.Caption = v.Reminders[i].Caption;
    r.Day = v.Reminders[i].Day;
    r.Month = v.Reminders[i].Month;
    r.Year = v.Reminders[i].Year;
  }
  s.AutoDelReminders = v.AutoDelReminders;
  s.HotKeyBG = v.HotKeyBG;
  s.HotKeyClear = v.HotKeyClear;
  s.HotKeyFav = v.HotKeyFav;
  s.AutoUpdate = v.AutoUpdate;
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    // Every fourth year is a leap year, but a full century only when 400 divides it: 2000 has 29
    // days, 1900 has 28.
    case 2: return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default: return 31;
  }
}

// Without a month any day up to 31 is possible, and without a year February keeps its 29th. The
// 2000 is only a filler, as no other month depends on the year. With both given, the caller's own
// limit comes back unchanged.
int ReminderDayLimit(bool monthSpecified, int month, bool yearSpecified, int limitSet) {
  if (!monthSpecified) return 31;
  if (!yearSpecified) return month == 2 ? 29 : DaysInMonth(month, 2000);
  return limitSet;
}

DayBox SpinMonthYearChange(int month, int year, int day) {
  DayBox box;
  box.Limit = DaysInMonth(month, year);
  // The day is only ever lowered: 31 with February 2023 becomes 28, and going on to March leaves
  // it at 28.
  box.Day = std::min(day, box.Limit);
  return box;
}

// Returns the first problem found as a message for the user, or nullopt when there is none. A
// caption of only spaces and tabs counts as empty.
std::optional<std::string> ReminderProblem(const std::string& caption, int day, int month, int year) {
  if (caption.find_first_not_of(" \t") == std::string::npos)
    return std::string("Please enter a short reminder caption.");
  // Thirty characters of the code page fit; letters it lacks take more room.
  if (!decltype(TReminder::Caption)::Holds(caption))
    return Format("The caption \"%s\" is too long to be kept.\rPlease make it shorter.", caption.c_str());
  // Month 0 means not specified and skips the test. Day 29 in February passes with year 0 but not
  // with 2023, where the message offers 1 to 28.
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
  // The cast comes before the division; dividing the integers would give 0 for a mark inside the
  // picture.
  x = static_cast<double>(mark.Left) / kCalPosPictureWidth;
  y = static_cast<double>(mark.Top) / kCalPosPictureHeight;
}

// Gives the mark's top left corner from the point it is centered on. Near the left or top edge the
// result is negative, and it is not limited here.
MarkPlace CenterMarkOn(int x, int y) { return {x - kCalPosMarkWidth / 2, y - kCalPosMarkHeight / 2}; }

}  // namespace tap
