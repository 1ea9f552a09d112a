/*
 * Converts the monitor setting to and from a small INI text. Parsing starts from the struct's
 * defaults and overwrites a field only with an in-range value.
 */
#include "model/MonitorSetting.h"

#include "model/IniFile.h"
#include "model/Text.h"

namespace tap {

const char* const kMonitorModeNames[kMonitorModeCount] = {"the same background on every monitor",
                                                          "a different background on each monitor",
                                                          "one background spanning all monitors"};

namespace {
constexpr const char* kSection = "Monitors";
// More monitors than any desktop has; a larger number is damage and means the primary.
constexpr int32_t kMaxMonitors = 64;
}  // namespace

TMonitorSetting ParseMonitorSetting(std::string_view text) {
  const IniFile ini(text);
  TMonitorSetting s;
  const int32_t mode = ini.ReadInteger(kSection, "Mode", 0);
  // The range is checked before the cast, so Mode=3 leaves Same rather than a value past the end
  // of kMonitorModeNames.
  if (mode >= 0 && mode < kMonitorModeCount) s.Mode = static_cast<MonitorMode>(mode);
  const int32_t calendar = ini.ReadInteger(kSection, "Calendar", 0);
  if (calendar >= 0 && calendar < kMaxMonitors) s.CalendarMonitor = calendar;
  return s;
}

std::string MonitorSettingText(const TMonitorSetting& s) {
  // The key names must match those ParseMonitorSetting reads, or saved values would come back as
  // defaults.
  return Format("[%s]\r\nMode=%d\r\nCalendar=%d\r\n", kSection, static_cast<int>(s.Mode), s.CalendarMonitor);
}

}  // namespace tap
