// What the Settings dialog and its two small dialogs decide: which controls are enabled,
// the limits of the spin boxes, the hotkey rule, the reminder texts and checks, the
// calendar position on the picture of the screen, and the favorite's stored name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"
#include "render/Desktop.h"

namespace tap {

// --- Settings dialog ---

struct SettingsChoices {
  int ChangerMode = 0;        // the chosen item of "Background Changer"
  bool AutoStart = false;     // "Load this program on startup"
  bool CalendarOn = false;    // "Turn on desktop calendar"
  int SelectedReminders = 0;  // rows selected in the reminder list
  int Sequence = 0;           // the chosen item of "Display Sequence"
};
struct SettingsControlStates {
  bool TimeInterval = false;      // the controls in "Time interval"
  bool DayInterval = false;       // the controls in "Day interval"
  bool AutoExit = false;          // "Close this program after changing background on startup"
  bool CalendarControls = false;  // every control of the calendar page but its check box
  bool DeleteReminder = false;
  bool EditReminder = false;
  bool ShuffleRound = false;  // "Show every background once before any repeats": with Shuffle
  bool Waits = false;         // the "Do not change the background while..." boxes: with a changer
};
SettingsControlStates SettingsControlStatesFor(const SettingsChoices& choices);

// The seconds box after the minutes changed: with 0 minutes its lower limit is 5 (and a
// smaller value becomes 5), else 0; so the shortest interval is 5 seconds.
struct SecondsBox {
  int Minimum = 0;
  int Value = 0;
};
SecondsBox SpinMinChange(int minutes, int seconds);

// The hotkey control's rule: a key alone or with Shift alone is no hotkey here and becomes
// the same key with Alt. Codes as stored ($2000 Shift, $4000 Ctrl, $8000 Alt).
uint16_t HotkeyRule(uint16_t shortcut);

// The system hotkey control's value (low byte the key, high byte HOTKEYF_SHIFT 1,
// HOTKEYF_CONTROL 2, HOTKEYF_ALT 4, HOTKEYF_EXT 8) and the stored code, both ways.
uint16_t HotkeyControlToShortcut(uint16_t value);
uint16_t ShortcutToHotkeyControl(uint16_t shortcut);

// The record the calendar preview is drawn with: the settings as they stand, with the
// dialog's style, text and opacity, the card near the top-left corner.
TBGSetting CalendarPreviewSetting(const TBGSetting& setting, const std::string& style, int textMode,
                                  const std::string& text, int alpha);

// A reminder row's month or year text: "-" is 0 (every month or year), other text its
// number (0 when it holds none).
int ParseReminderNumber(const std::string& text);
std::string ReminderNumberText(int value);

// The favorite as stored: "nil" when none is shown, else its folder (with one backslash)
// and its name.
std::string FavoriteFileToStore(const std::string& shownName, const std::string& folder);
// Why a file cannot be the favorite (its name does not fit the record); empty when it can.
std::string FavoriteNameError(const std::string& fileName);

// What the Settings dialog shows, control by control, between opening and Save.
struct ReminderRow {
  std::string Caption;
  int Day = 1;
  int Month = 0;  // 0: every month
  int Year = 0;   // 0: every year
};
struct SettingsValues {
  // General
  int ChangerMode = 0;
  int Sequence = 0;
  int Minutes = 0, Seconds = 5;
  int Days = 1;
  bool AutoStart = false, AutoExit = false;
  // Favorite: the shown name ("nil" for none) and its folder
  std::string FavName = "nil", FavFolder;
  int FavPos = 0;
  // Calendar
  bool CalOn = false;
  int StyleIndex = -1;  // into the style names; -1 when there are none
  int CalTextMode = 0;
  std::string CalText;
  int CalAlpha = 0;
  double CalX = 0, CalY = 0;
  // Reminders
  std::vector<ReminderRow> Reminders;
  bool AutoDelReminders = false;
  // Hotkeys
  uint16_t HotKeyBG = 0, HotKeyClear = 0, HotKeyFav = 0;
  // Update
  bool AutoUpdate = false;
};
// The items of "Draw the calendar on:", for the monitors in their offered order: the
// chosen one kept as an item of its own when it is not connected now, so that opening and
// saving the dialog does not lose it.
std::vector<std::string> CalendarMonitorItems(const std::vector<MonitorRect>& monitors, int32_t chosen);
// The item that shows the chosen monitor among items for this many connected monitors
// (at least one), and the monitor an item stands for: the item after the connected ones
// is the chosen monitor that is not connected now.
int CalendarMonitorItem(int32_t chosen, int connected);
int32_t CalendarMonitorOfItem(int item, int connected, int32_t chosen);
// What the page says of the monitors there are now.
std::string MonitorsNowText(size_t count);
// The limits of the dialog's number boxes.
constexpr int kMaxIntervalMinutes = 1000, kMaxDayInterval = 1000;
// The dialog filled from the record: every number held to its box's limits, the style
// found without regard to case (else the first), at most 100 reminders.
SettingsValues SettingsToValues(const TBGSetting& setting, const std::vector<std::string>& styleNames);
// Save: every shown value written into the record, texts cut to what it holds.
void StoreSettings(const SettingsValues& values, const std::vector<std::string>& styleNames, TBGSetting& setting);
// The favorite's name and folder as the dialog shows them ("nil" and empty for none).
void SplitFavorite(const std::string& fileName, std::string& name, std::string& folder);

// --- Reminder editor ---

constexpr int kReminderMinYear = 1980, kReminderMaxYear = 2050;

// The days a month has (February with 29 in a leap year, Gregorian rule).
int DaysInMonth(int month, int year);
// The day box's upper limit by the idle rule: 31 without a month; with a month but no year,
// the month's longest (February 29); with both, the limit the month and year set.
int ReminderDayLimit(bool monthSpecified, int month, bool yearSpecified, int limitSet);
// A change of the month or year box: the limit it sets, and the day held to it.
struct DayBox {
  int Limit = 31;
  int Day = 1;
};
DayBox SpinMonthYearChange(int month, int year, int day);
// Why OK must not take the reminder, or nothing: a blank caption, or a day that the chosen
// month (in the chosen year) does not have.
std::optional<std::string> ReminderProblem(const std::string& caption, int day, int month, int year);

// --- Calendar position ---

constexpr int kCalPosPictureWidth = 359, kCalPosPictureHeight = 269;
constexpr int kCalPosMarkWidth = 60, kCalPosMarkHeight = 20;

struct MarkPlace {
  int Left = 0, Top = 0;
};
// Where the red mark stands on the picture for the fractions (rounded, halves to even).
MarkPlace CalPosToMark(double x, double y);
// The fractions of a place of the mark.
void MarkToCalPos(const MarkPlace& mark, double& x, double& y);
// A click on the picture centres the mark on the point.
MarkPlace CenterMarkOn(int x, int y);

}  // namespace tap
