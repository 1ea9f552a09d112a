#include "library/Thread_FolderWatch.h"

#include <memory>

#include "win/Win32Util.h"

namespace tap {

const char* const kFolderNotAvailable = "not available now";

namespace {
// A buffer of 64 KB: the most a watch over the network takes.
constexpr DWORD kBufferBytes = 64 * 1024;
constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// A folder away is looked for again this often; the library's names read again at most
// this often while files arrive.
constexpr DWORD kRetryAwayMs = 5000;
constexpr ULONGLONG kNamesMaxAgeMs = 5000;
constexpr DWORD kSettleTickMs = 500;

struct Watch {
  std::string Folder;
  HANDLE Handle = INVALID_HANDLE_VALUE;
  OVERLAPPED Overlapped{};
  std::unique_ptr<DWORD[]> Buffer{new DWORD[kBufferBytes / sizeof(DWORD)]};
  bool Subtree = false;
  // A read is under way: its buffer and OVERLAPPED are the system's until it completes,
  // even after the handle was closed (the completion then tells of the cancel).
  bool Pending = false;

  bool Issue() {
    Overlapped = OVERLAPPED{};
    DWORD unused = 0;
    Pending = ReadDirectoryChangesW(Handle, Buffer.get(), kBufferBytes, Subtree, kNotifyFilter, &unused, &Overlapped,
                                    nullptr) != FALSE;
    return Pending;
  }
  void Close() {
    if (Handle != INVALID_HANDLE_VALUE) {
      CancelIo(Handle);
      CloseHandle(Handle);
    }
    Handle = INVALID_HANDLE_VALUE;
  }
};

WatchEvent::Kind KindOf(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED: return WatchEvent::Added;
    case FILE_ACTION_REMOVED: return WatchEvent::Removed;
    case FILE_ACTION_RENAMED_OLD_NAME: return WatchEvent::RenamedFrom;
    case FILE_ACTION_RENAMED_NEW_NAME: return WatchEvent::RenamedTo;
    default: return WatchEvent::Modified;
  }
}
}  // namespace

void TThdFolderWatch::Start(const TWatchedFolders& folders, const std::string& dataPath, const TBGList& library) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    states_.assign(folders.Folders.size(), std::string());
  }
  if (folders.Folders.empty()) return;
  port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (!port_) {
    std::lock_guard<std::mutex> lock(mutex_);
    states_.assign(folders.Folders.size(), "cannot be watched: " + win::ErrorText(GetLastError()));
    return;
  }
  library_ = &library;
  stop_ = false;
  worker_.Start([this, folders, dataPath] { Run(folders, dataPath); },
                [this] {
                  stop_ = true;
                  PostQueuedCompletionStatus(port_, 0, 0, nullptr);
                });
}

void TThdFolderWatch::Stop() {
  worker_.StopAndJoin();
  if (port_) CloseHandle(port_);
  port_ = nullptr;
}

std::vector<WatchOutcome> TThdFolderWatch::Take() { return outcomes_.Take().value_or(std::vector<WatchOutcome>{}); }

std::vector<std::string> TThdFolderWatch::States() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return states_;
}

void TThdFolderWatch::Hand(WatchOutcome outcome) {
  if (outcome.Empty()) return;
  outcomes_.Change([&outcome](std::vector<WatchOutcome>& waiting) { waiting.push_back(std::move(outcome)); });
}

void TThdFolderWatch::SetState(size_t folder, std::string state) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (folder < states_.size()) states_[folder] = std::move(state);
}

void TThdFolderWatch::Run(TWatchedFolders folders, std::string dataPath) {
  // Walks and reads go at background priority, behind everything the user does.
  SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
  FolderWatchRules rules(folders, dataPath);
  StoppableFileSystem fs(fs_, stop_);
  std::vector<Watch> watches(folders.Folders.size());
  LibraryNames names;
  ULONGLONG namesRead = 0;
  auto freshNames = [&](bool force) -> const LibraryNames& {
    if (force || GetTickCount64() - namesRead > kNamesMaxAgeMs) {
      RecordsLock lock;
      names = LibraryNames(*library_);
      namesRead = GetTickCount64();
    }
    return names;
  };
  // Opens a folder's watch: false when the folder is away or cannot be watched.
  auto open = [&](size_t i) {
    Watch& w = watches[i];
    if (w.Pending) return false;  // the last read's cancel has not come back yet
    w.Folder = folders.Folders[i].Path;
    w.Subtree = folders.Folders[i].Subfolders;
    w.Handle = CreateFileW(win::LongPath(w.Folder).c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (w.Handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      const bool away = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH ||
                        error == ERROR_NOT_READY || error == ERROR_BAD_NET_NAME;
      SetState(i, away ? kFolderNotAvailable : "cannot be watched: " + win::ErrorText(error));
      return false;
    }
    if (!CreateIoCompletionPort(w.Handle, port_, i + 1, 0) || !w.Issue()) {
      SetState(i, "cannot be watched: " + win::ErrorText(GetLastError()));
      w.Close();
      return false;
    }
    SetState(i, {});
    return true;
  };
  std::vector<int> rescans;
  for (size_t i = 0; i < watches.size(); ++i) {
    if (open(i))
      rescans.push_back(static_cast<int>(i));  // what changed while nothing watched
    else
      rules.Take({WatchEvent::Gone, folders.Folders[i].Path}, GetTickCount64());
  }
  ULONGLONG lastRetry = GetTickCount64();
  while (!stop_) {
    if (!rescans.empty()) {
      const LibraryNames& known = freshNames(true);
      for (int i : rescans)
        if (!stop_) Hand(rules.Rescan(i, fs, known, stop_));
      rescans.clear();
    }
    bool away = false;
    for (const Watch& w : watches) away = away || w.Handle == INVALID_HANDLE_VALUE;
    const DWORD wait = rules.Waiting() ? kSettleTickMs : away ? kRetryAwayMs : INFINITE;
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    const BOOL ok = GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, wait);
    if (stop_) break;
    const ULONGLONG now = GetTickCount64();
    if (overlapped && key >= 1 && key <= watches.size()) {
      const size_t i = key - 1;
      Watch& w = watches[i];
      w.Pending = false;
      if (w.Handle == INVALID_HANDLE_VALUE) {
        // The cancel of a watch closed here.
      } else if (!ok) {
        // The folder went (deleted, its drive unplugged, the share offline).
        w.Close();
        SetState(i, kFolderNotAvailable);
        rules.Take({WatchEvent::Gone, w.Folder}, now);
      } else if (bytes == 0) {
        rules.Take({WatchEvent::Overflow, w.Folder}, now);  // more than the buffer held
        if (!w.Issue()) w.Close();
      } else {
        const auto* base = reinterpret_cast<const BYTE*>(w.Buffer.get());
        for (DWORD offset = 0;;) {
          const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
          const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
          rules.Take({KindOf(info->Action), w.Folder + win::FromWide(name)}, now);
          if (info->NextEntryOffset == 0 || offset + info->NextEntryOffset >= bytes) break;
          offset += info->NextEntryOffset;
        }
        if (!w.Issue()) {
          w.Close();
          SetState(i, kFolderNotAvailable);
          rules.Take({WatchEvent::Gone, w.Folder}, now);
        }
      }
    }
    if (away && now - lastRetry >= kRetryAwayMs) {
      lastRetry = now;
      for (size_t i = 0; i < watches.size(); ++i)
        if (watches[i].Handle == INVALID_HANDLE_VALUE && open(i))
          rules.Take({WatchEvent::Back, folders.Folders[i].Path}, now);
    }
    if (rules.Waiting()) Hand(rules.Settle(now, fs, freshNames(false)));
    for (int i : rules.TakeRescans()) rescans.push_back(i);
  }
  // The reads' buffers are freed with the watches: their cancels are waited for first.
  for (Watch& w : watches) w.Close();
  const ULONGLONG until = GetTickCount64() + 2000;
  for (;;) {
    bool pending = false;
    for (const Watch& w : watches) pending = pending || w.Pending;
    if (!pending || GetTickCount64() > until) break;
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 100);
    if (overlapped && key >= 1 && key <= watches.size()) watches[key - 1].Pending = false;
  }
  // A read still not cancelled after that (a hung network drive) keeps its memory: the
  // watches are left behind (moving the vector keeps their addresses).
  bool pending = false;
  for (const Watch& w : watches) pending = pending || w.Pending;
  if (pending) (void)new std::vector<Watch>(std::move(watches));
}

}  // namespace tap
