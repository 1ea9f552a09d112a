// The library's two workers: the search of a folder tree for pictures (it appends new
// backgrounds to the library and refreshes those it already holds) and the update of a
// list of backgrounds' facts from their files. Both run on a thread of their own; they
// touch records only under RecordsLock, and report progress through a monitor that the
// user-interface thread reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Paths.h"
#include "model/RecordWorker.h"

namespace tap {

// The facts a worker reads from a picture's file, written into the record under the lock;
// the user's own choices (position, category) are never touched. The name only takes the
// letter case met on disk.
void ApplyFileFacts(TBGItem& record, const TBGItem& read) REQUIRES(recordsMutex);

// --- Search ---

struct TSearchBGFlags {
  std::string Path;
  bool UpdateExisting = true;
  bool SkipSmall = true;
  int64_t MinSize = 10 * 1024;  // bytes
  TBGPos Position = bgpAuto;
};

struct SearchProgress {
  bool Counting = true;  // the first pass, which only counts
  int64_t Total = 0;     // entries counted (grows when the search meets more)
  int64_t Processed = 0;
  int64_t Updated = 0;
  int64_t Added = 0;
  int64_t Unreadable = 0;  // pictures that could not be read, left out
  int64_t NamesLost = 0;   // pictures left out: their names cannot be stored (see DirEntry)
  std::string Status = "Initializing...";
};
using SearchMonitor = Monitor<SearchProgress>;

// A folder for the status line: unchanged below 56 characters, else its first 30, "......"
// and its last 20.
std::string ShortenForDisplay(const std::string& folder);
// Whether the walk goes into an entry: a folder that is not ".", "..", a recycle bin or
// "System Volume Information", and not a junction or link (which may loop).
bool IsSearchableFolder(const DirEntry& entry);

// Once a search has ended: how many pictures it left out for names that cannot be
// stored; empty when none.
std::string NamesLostText(const SearchProgress& progress);

// Counts, then searches the tree. New pictures (not in the library by a case-insensitive
// name, at least MinSize bytes when SkipSmall, readable) are appended in category 0 with
// the position; pictures already there are read again when UpdateExisting. True when the
// search ran to its end, false when it was stopped.
bool RunSearch(const TSearchBGFlags& flags, TBGList& library, IFileSystem& fs, SearchMonitor& monitor)
    EXCLUDES(recordsMutex);

// --- Update ---

struct UpdateProgress {
  int Done = 0;
  int Count = 0;
};
using UpdateMonitor = Monitor<UpdateProgress>;
// "Updating background %d of %d... (%.1f%% done)"
std::string UpdateInfoText(const UpdateProgress& progress);

// Reads each record's facts from its file again, in order, until a stop is requested.
void RunUpdate(const std::vector<TBGItem*>& items, IFileSystem& fs, UpdateMonitor& monitor) EXCLUDES(recordsMutex);

}  // namespace tap
