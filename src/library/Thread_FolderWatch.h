// TThdFolderWatch: one worker that watches every watched folder (ReadDirectoryChangesW on
// a completion port, so any number of folders costs one thread), applies the rules to
// what it reports, walks each folder at its start and after an overflow, and hands the
// outcomes to the user-interface thread, which puts them into the library.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "library/FolderWatch.h"
#include "library/Workers.h"
#include "model/FileSystem.h"
#include "model/Mailbox.h"
#include "model/WatchedFolders.h"
#include "win/MessageLoop.h"

namespace tap {

class TThdFolderWatch {
 public:
  // Outcomes are announced by posting message to window, once until they are taken.
  TThdFolderWatch(IFileSystem& fs, HWND window, UINT message) : fs_(fs), outcomes_(win::PostTo(window, message)) {}
  ~TThdFolderWatch() { Stop(); }
  TThdFolderWatch(const TThdFolderWatch&) = delete;
  TThdFolderWatch& operator=(const TThdFolderWatch&) = delete;

  // Watches the folders (a watch running is stopped first); each is walked once at the
  // start, for what changed while nothing watched. library: read under the records' lock.
  void Start(const TWatchedFolders& folders, const std::string& dataPath, const TBGList& library);
  void Stop();
  // The outcomes that arrived since the last call.
  std::vector<WatchOutcome> Take();
  // What each folder's watch is like now: empty while it is watched, else why not.
  std::vector<std::string> States() const;

 private:
  void Run(TWatchedFolders folders, std::string dataPath);
  void Hand(WatchOutcome outcome);
  void SetState(size_t folder, std::string state);

  IFileSystem& fs_;
  const TBGList* library_ PT_GUARDED_BY(recordsMutex) = nullptr;  // read by the worker
  RecordWorker worker_;
  std::atomic<bool> stop_{false};
  HANDLE port_ = nullptr;
  Mailbox<std::vector<WatchOutcome>> outcomes_;
  mutable std::mutex mutex_;  // guards what follows
  std::vector<std::string> states_;
};

// The words the Watched Folders dialog shows for a folder that is not watched now.
extern const char* const kFolderNotAvailable;  // "not available now"

}  // namespace tap
