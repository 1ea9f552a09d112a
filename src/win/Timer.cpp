#include "win/Timer.h"

#include <map>

namespace tap::win {

namespace {
// Thread timers carry no window, so the timer object is found by the system's timer id.
std::map<UINT_PTR, Timer*>& Timers() {
  static std::map<UINT_PTR, Timer*> timers;
  return timers;
}
}  // namespace

Timer::~Timer() {
  enabled_ = false;
  Update();
}

void Timer::SetInterval(UINT milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (id_) {  // a new interval restarts the count
    KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
  }
  Update();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void Timer::Update() {
  const bool run = enabled_ && interval_ > 0;
  if (run && !id_) {
    id_ = SetTimer(nullptr, 0, interval_, &Timer::Proc);
    if (id_) Timers()[id_] = this;
    startedTick_ = GetTickCount64();
  } else if (!run && id_) {
    KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
  }
}

void CALLBACK Timer::Proc(HWND, UINT, UINT_PTR id, DWORD) {
  const auto it = Timers().find(id);
  if (it == Timers().end()) return;
  it->second->startedTick_ = GetTickCount64();
  if (it->second->onTimer_) it->second->onTimer_();
}

}  // namespace tap::win
