// The one way a worker hands a result to the window thread. The worker posts (a later post
// replaces a result not yet taken) and the window is told once each time the box fills,
// typically by a message it posts itself; the window takes the result on its own thread.
// Once closed (the window going away), posts are dropped and nobody is told any more, so
// a late result never meets a dead window.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace tap {

template <class T>
class Mailbox {
 public:
  Mailbox() = default;
  explicit Mailbox(std::function<void()> tell) : tell_(std::move(tell)) {}
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // Opens the box again, telling this from now on.
  void Open(std::function<void()> tell) {
    std::lock_guard<std::mutex> lock(mutex_);
    tell_ = std::move(tell);
    closed_ = false;
  }
  // On the worker: false when the box was closed and the value dropped.
  bool Post(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    const bool wasEmpty = !value_.has_value();
    value_ = std::move(value);
    if (wasEmpty && tell_) tell_();  // under the lock: Close never returns before it ends
    return true;
  }
  // On the worker: adds to the value waiting (made empty first when none waits), as a
  // queue of results does; false when the box was closed.
  template <class F>
  bool Change(F change) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    const bool wasEmpty = !value_.has_value();
    if (wasEmpty) value_.emplace();
    change(*value_);
    if (wasEmpty && tell_) tell_();
    return true;
  }
  // On the window: the value, once.
  std::optional<T> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }
  // On the window: no more values are wanted, and nobody is told again.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    value_.reset();
  }

 private:
  std::mutex mutex_;
  std::function<void()> tell_;
  std::optional<T> value_;
  bool closed_ = false;
};

}  // namespace tap
