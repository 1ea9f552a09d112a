#include "update/Thread_UpdateCheck.h"

#include <condition_variable>
#include <thread>

namespace tap {

namespace {
// The checks still running. Made once and never freed: a check the end of the session
// stopped waiting for may still finish while the process ends.
struct RunningChecks {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};
RunningChecks& Running() {
  static auto* running = new RunningChecks;
  return *running;
}
}  // namespace

void TThdUpdateCheck::Start(std::shared_ptr<UpdateMailbox> mailbox, std::unique_ptr<IDownloader> downloader,
                            std::unique_ptr<IFileSystem> fs, UpdateCheckSite site, std::string folder) {
  mailbox->SetBusy();
  {
    std::lock_guard<std::mutex> lock(Running().mutex);
    ++Running().count;
  }
  std::thread([mailbox, downloader = std::move(downloader), fs = std::move(fs), site = std::move(site),
               folder = std::move(folder)] {
    UpdateCheckResult result;
    try {
      result = CheckForUpdate(*downloader, *fs, site, folder);
    } catch (...) {
      result = UpdateCheckResult{};  // a failed check: nothing is stored
    }
    mailbox->Deliver(result);
    std::lock_guard<std::mutex> lock(Running().mutex);
    --Running().count;
    Running().ended.notify_all();
  }).detach();
}

bool TThdUpdateCheck::WaitForRunning(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> lock(Running().mutex);
  return Running().ended.wait_for(lock, most, [] { return Running().count == 0; });
}

}  // namespace tap
