// A timer on the user-interface thread. It fires only while enabled with an interval
// above 0; setting the interval or the enabled state it already has does not restart
// the count.
#pragma once

#include <windows.h>

#include <functional>

namespace tap::win {

class Timer {
 public:
  explicit Timer(std::function<void()> onTimer = nullptr) : onTimer_(std::move(onTimer)) {}
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetOnTimer(std::function<void()> onTimer) { onTimer_ = std::move(onTimer); }
  void SetInterval(UINT milliseconds);
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  // True while the system timer behind it exists.
  bool Running() const { return id_ != 0; }
  // Milliseconds until it fires next (while running).
  ULONGLONG MillisecondsLeft() const {
    const ULONGLONG passed = GetTickCount64() - startedTick_;
    return passed < interval_ ? interval_ - passed : 0;
  }

 private:
  void Update();
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD);

  std::function<void()> onTimer_;
  UINT interval_ = 0;
  bool enabled_ = true;
  UINT_PTR id_ = 0;
  ULONGLONG startedTick_ = 0;  // the count began (set, or last fired)
};

}  // namespace tap::win
