// The library window's thumbnails: a bounded memory cache of decoded thumbnails, a cache
// file beside the library that keeps them (small JPEGs) from one opening to the next, and
// the low-priority workers that make the missing ones, the most wanted first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "render/Bitmap.h"

namespace tap {

extern const char* const kThumbnailFileName;    // "thumbs.cache"
extern const char* const kLibraryViewFileName;  // "libview.cfg"

// Whether the library window shows thumbnails, as last chosen (a missing or damaged file:
// the list of details). Saving fails silently: the choice is only a convenience.
bool LoadThumbnailView(IFileSystem& fs, const std::string& dataPath);
void SaveThumbnailView(IFileSystem& fs, const std::string& dataPath, bool thumbnails);

struct Thumbnail {
  FileStamp Stamp;          // of the file it was made from
  bool Unreadable = false;  // the decoders refused the picture, or the file is gone
  TBitmap Picture;          // at most Edge x Edge; empty when unreadable
};
using ThumbnailPtr = std::shared_ptr<const Thumbnail>;

class ThumbnailCache {
 public:
  // file: the cache file; edge: the thumbnails' largest side in pixels (a file made for
  // another edge is not used); memoryBound: bytes of decoded pixels kept in memory.
  ThumbnailCache(IFileSystem& fs, std::string file, int edge, size_t memoryBound);
  int Edge() const { return edge_; }

  // What memory holds for the file; never waits for a disk (the window paints from it).
  ThumbnailPtr Find(const std::string& path) const;
  // The cache file's thumbnail of the file at this stamp, now also in memory; nothing
  // when the file holds none for that stamp (the picture changed since) or cannot be read.
  ThumbnailPtr LoadStored(const std::string& path, const FileStamp& stamp);
  // A thumbnail just made, into memory and into the cache file at the next Save.
  ThumbnailPtr Put(const std::string& path, const FileStamp& stamp, TBitmap picture, bool unreadable);
  // Brings the cache file up to date: the thumbnails it held of the files keep accepts (the
  // library's; a file no longer in it is dropped) and the new ones, added at its end (it is
  // written anew once half of it is no longer used). Nothing to do, no write. A failure is
  // not reported: it is only a cache.
  void Save(const std::function<bool(const std::string&)>& keep);

  size_t MemoryBytes() const;
  size_t StoredCount() const;   // thumbnails in the cache file as read
  size_t PendingCount() const;  // made since, not yet written

 private:
  struct Stored {
    FileStamp Stamp;
    uint64_t Offset = 0;
    uint32_t Length = 0;  // 0: unreadable
  };
  struct Pending {
    FileStamp Stamp;
    std::string Jpeg;  // empty: unreadable
  };
  struct InMemory {
    ThumbnailPtr Thumb;
    std::list<std::string>::iterator Use;
  };
  void OpenFile();
  // The file's entry for the path, read from the file; nothing when it has none or the
  // entry is damaged. Under fileMutex_.
  std::optional<Stored> Lookup(const std::string& path) const;
  // Every sound entry of the file's index. Under fileMutex_.
  std::vector<std::pair<std::string, Stored>> ReadIndex() const;
  ThumbnailPtr Remember(const std::string& path, ThumbnailPtr thumb);

  IFileSystem& fs_;
  const std::string file_;
  const int edge_;
  const size_t memoryBound_;

  mutable std::mutex memoryMutex_;
  std::unordered_map<std::string, InMemory> memory_;
  mutable std::list<std::string> uses_;  // most recently used first
  size_t memoryBytes_ = 0;

  mutable std::mutex fileMutex_;
  std::unique_ptr<IFileReader> reader_;
  // Of the file's index, only the paths' hashes are held (sorted); an entry is read when
  // it is looked up.
  std::vector<uint64_t> hashes_;
  uint64_t pathsAt_ = 0, hashesAt_ = 0, entriesAt_ = 0;
  std::unordered_map<std::string, Pending> pending_;
  size_t pendingBytes_ = 0;
  uint64_t dead_ = 0;  // bytes of the file no entry of its index points into
};

// Saves the cache with the thumbnails of the library's pictures alone (a picture taken out
// of the library leaves the cache file). Takes the records' lock while it reads them.
void SaveLibraryThumbnails(ThumbnailCache& cache, const TBGList& library) EXCLUDES(recordsMutex);

// Makes the thumbnails that are wanted and missing, on workers of low priority: from the
// cache file when it holds the file's stamp, else decoded at the reduced scale.
class ThumbnailLoader {
 public:
  // onReady is called on a worker after each thumbnail reaches the cache; onWorkerStart on
  // each worker before its first job (to lower its priority). background shows through a
  // transparent picture.
  ThumbnailLoader(IFileSystem& fs, ThumbnailCache& cache, int workers, uint32_t background,
                  std::function<void()> onWorkerStart, std::function<void()> onReady);
  ~ThumbnailLoader();  // stops and waits for the workers
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  // The files wanted now, the most wanted first; replaces what was wanted before. Those in
  // memory or being made are left out.
  void Want(const std::vector<std::string>& paths);
  // Stops the workers at their next look at a file and waits for them.
  void Stop();
  // Whether nothing is wanted or being made (for tests and the benchmark).
  bool Idle() const;

 private:
  void Run();

  ThumbnailCache& cache_;
  const uint32_t background_;
  std::function<void()> onWorkerStart_, onReady_;
  std::atomic<bool> stop_{false};
  StoppableFileSystem stoppable_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::set<std::string> busy_;
  std::vector<std::thread> workers_;
};

}  // namespace tap
