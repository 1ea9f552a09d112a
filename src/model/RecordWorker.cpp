/*
 * Runs worker threads and keeps a mutex-guarded list of those started and not yet joined, which
 * StopAndJoinAll uses to end them.
 */
#include "model/RecordWorker.h"

#include <algorithm>

namespace tap {

namespace {
std::mutex& RunningMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<RecordWorker*>& Running() {
  static std::vector<RecordWorker*> running;
  return running;
}
}  // namespace

void RecordWorker::Start(std::function<void()> body, std::function<void()> requestStop) {
  // Assigning to a std::thread that is still joinable would end the program.
  Join();
  requestStop_ = std::move(requestStop);
  thread_ = std::thread(std::move(body));
  std::lock_guard<std::mutex> lock(RunningMutex());
  Running().push_back(this);
}

void RecordWorker::Join() {
  if (!thread_.joinable()) return;
  thread_.join();
  std::lock_guard<std::mutex> lock(RunningMutex());
  std::erase(Running(), this);
}

void RecordWorker::StopAndJoin() {
  if (!thread_.joinable()) return;
  if (requestStop_) requestStop_();
  Join();
}

void RecordWorker::StopAndJoinAll() {
  std::vector<RecordWorker*> running;
  {
    std::lock_guard<std::mutex> lock(RunningMutex());
    // A copy is walked with the lock released: Join takes the same mutex and erases from the list.
    running = Running();
  }
  for (RecordWorker* w : running) w->StopAndJoin();
}

}  // namespace tap
