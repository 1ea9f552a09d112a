// The program's worker threads: each one that runs is known, so that the end of the session
// can stop and wait for all of them; and the monitor through which a worker shows its
// progress to the user-interface thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tap {

// What the user-interface thread shows of a running worker, and its stop request.
template <class Progress>
class Monitor {
 public:
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }
  Progress Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }
  template <class Change>
  void Update(Change change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(progress_);
  }

 private:
  mutable std::mutex mutex_;
  Progress progress_;
  std::atomic<bool> stop_{false};
};

// A worker thread over the records. Every one that runs is known, so that the end of the
// session (shut down, log-off, the window closed) can stop each and wait for it before the
// records are saved or freed, whatever window started it and whether that window is still
// there.
class RecordWorker {
 public:
  RecordWorker() = default;
  ~RecordWorker() { StopAndJoin(); }
  RecordWorker(const RecordWorker&) = delete;
  RecordWorker& operator=(const RecordWorker&) = delete;

  // Runs body on a new thread; requestStop asks it to end at its next step. The worker
  // must have been joined before it is started again.
  void Start(std::function<void()> body, std::function<void()> requestStop);
  bool Joinable() const { return thread_.joinable(); }
  void Join();
  void StopAndJoin();
  // Stops every running worker and waits for each to end. Called on the thread that
  // starts them (the user-interface thread).
  static void StopAndJoinAll();

 private:
  std::thread thread_;
  std::function<void()> requestStop_;
};

}  // namespace tap
