// Watched folders: what the changes reported in them mean for the library. The rules are
// here, apart from the system's change notifications (win/FolderWatcher), so that they are
// tested natively: a file joins once it is complete and readable, once only; a file
// renamed keeps its record; a file deleted takes its record only where the folder says
// so; an overflow or a folder that comes back is walked again.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/WatchedFolders.h"

namespace tap {

// One change a watch reported. Path is the file's full name; for Overflow, Gone and Back
// it is the watched folder's.
struct WatchEvent {
  enum Kind { Added, Removed, Modified, RenamedFrom, RenamedTo, Overflow, Gone, Back } What = Added;
  std::string Path;
};

// What the library is to do, on the user-interface thread, under the records' lock.
struct WatchOutcome {
  struct NewPicture {
    TBGItem Record;        // its facts read, and the folder's position
    std::string Category;  // the folder's, by name
  };
  std::vector<NewPicture> Add;
  std::vector<std::string> Remove;                          // records of these files go
  std::vector<std::pair<std::string, std::string>> Rename;  // a record's file renamed
  bool Empty() const { return Add.empty() && Remove.empty() && Rename.empty(); }
};

// The library's names, as the rules compare them (ignoring ASCII case).
class LibraryNames {
 public:
  // Taken under the records' lock.
  explicit LibraryNames(const TBGList& library);
  LibraryNames() = default;
  bool Has(const std::string& fileName) const;
  void Add(const std::string& fileName);
  // Library names that lie in the folder.
  std::vector<std::string> In(const TWatchedFolder& folder) const;

 private:
  std::unordered_map<std::string, std::string> names_;  // lower-cased name -> the name
};

// Puts an outcome into the library under the records' lock: new pictures appended with
// their folder's category (those the library holds meanwhile left out), records of
// deleted files removed from it and from the current list, renamed files' records given
// their new names. The current list is then to be made anew by the caller.
struct WatchApplied {
  int Added = 0, Removed = 0, Renamed = 0;
};
WatchApplied ApplyWatchOutcome(TBGList& library, TBGList& current, const WatchOutcome& outcome,
                               const TBGCategories& categories) EXCLUDES(recordsMutex);

// The backgrounds shown (copies of records) follow the renames of an outcome, so that the
// wallpaper composed again, or the next change, still finds their files.
void FollowRenames(const WatchOutcome& outcome, TBGItem& current, std::vector<TBGItem>& others);

class FolderWatchRules {
 public:
  // A file quiet this long after its last change is tried.
  static constexpr uint64_t kSettleMs = 2000;
  // A file that stays locked by its writer is tried again; one that is not a picture
  // after this many tries is left out.
  static constexpr int kMaxUnreadableTries = 3;

  FolderWatchRules(TWatchedFolders folders, std::string dataPath);

  // A change reported at nowMs (a steady clock). Changes to files outside every watched
  // folder, in the data folder, or not named as pictures are no concern.
  void Take(const WatchEvent& event, uint64_t nowMs);
  // Files settled by nowMs are looked at: complete and readable ones become additions
  // (those not in the library), deleted ones removals where the folder says so.
  WatchOutcome Settle(uint64_t nowMs, IFileSystem& fs, const LibraryNames& library);
  // Whether anything is waiting to settle, and the folders to walk again.
  bool Waiting() const { return !pending_.empty(); }
  std::vector<int> TakeRescans();
  bool Available(int folder) const { return available_[static_cast<size_t>(folder)]; }

  // Walks a watched folder as the search walks (its subfolders when it includes them):
  // pictures not in the library that are complete and readable are added; where the folder
  // says so, records of its files that are gone are removed. Stops early when stop is set.
  WatchOutcome Rescan(int folder, IFileSystem& fs, const LibraryNames& library, const std::atomic<bool>& stop);

 private:
  int FolderOf(const std::string& path) const;
  void Consider(int folder, const std::string& path, IFileSystem& fs, const LibraryNames& library, WatchOutcome& out,
                bool* retry);

  struct Pending {
    std::string Path;
    int Folder = 0;
    uint64_t LastChange = 0;
    bool Removed = false;     // the last word was that it went
    std::string RenamedFrom;  // the name it had before, when it was renamed
    int Tries = 0;
  };
  TWatchedFolders folders_;
  std::string dataPath_;
  std::map<std::string, Pending> pending_;  // by full name
  std::string renameFrom_;                  // the first half of a rename
  std::vector<bool> available_;
  std::vector<int> rescans_;
};

}  // namespace tap
