// How the wallpaper is laid over several monitors, and on which one the calendar is drawn.
// Kept in a small file of its own beside the fixed-layout records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tap {

enum class MonitorMode : int32_t {
  Same = 0,       // the same background, composed for each monitor's size
  Different = 1,  // the next backgrounds of the current list on the other monitors
  Span = 2,       // one background over the rectangle around all monitors
};
constexpr int kMonitorModeCount = 3;
extern const char* const kMonitorModeNames[kMonitorModeCount];

struct TMonitorSetting {
  static constexpr const char* kFileName = "monitor.cfg";
  MonitorMode Mode = MonitorMode::Same;
  // The monitor the calendar is drawn on, by its place in the ordered list (0: primary).
  int32_t CalendarMonitor = 0;
  bool operator==(const TMonitorSetting&) const = default;
};

// The file's text; a missing or unreadable value gives its default, so a damaged or
// future file never stops the start.
TMonitorSetting ParseMonitorSetting(std::string_view text);
std::string MonitorSettingText(const TMonitorSetting& setting);

}  // namespace tap
