// TThdUpdateCheck: one update check on a thread of its own. It never touches a record or a
// control: its result is handed to a window through a mailbox, which the window reads on
// the user-interface thread. Closing the mailbox (at shutdown) makes a late result go
// nowhere, so it never meets a dead window; the end of the session waits a moment for the
// checks still running, so that one about to end tidies up its file.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/FileSystem.h"
#include "model/Mailbox.h"
#include "update/UpdateCheck.h"

namespace tap {

// A check's result for a window, which is told by a message; busy while a check runs.
class UpdateMailbox : public Mailbox<UpdateCheckResult> {
 public:
  UpdateMailbox(HWND window, UINT message) : Mailbox([window, message] { PostMessageW(window, message, 0, 0); }) {}
  // Called by the worker: the check has ended with this result.
  void Deliver(const UpdateCheckResult& result) {
    busy_ = false;
    Post(result);
  }
  bool Busy() const { return busy_; }
  void SetBusy() { busy_ = true; }

 private:
  std::atomic<bool> busy_{false};
};

class TThdUpdateCheck {
 public:
  // Starts the check at once; the thread ends by itself, owning what it was given (it may
  // outlive the window that started it).
  static void Start(std::shared_ptr<UpdateMailbox> mailbox, std::unique_ptr<IDownloader> downloader,
                    std::unique_ptr<IFileSystem> fs, UpdateCheckSite site, std::string folder);
  // Waits at the most that long for every check started to end; false when one still runs
  // (a server that holds it: it has written nothing yet, and is left to the process's end).
  static bool WaitForRunning(std::chrono::milliseconds most);
};

}  // namespace tap
