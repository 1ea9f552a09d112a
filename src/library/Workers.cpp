/*
 * Fills and refreshes the picture library from disk. A search goes over the folder tree twice:
 * Count finds the total for the progress, then Walk passes what it meets to Consider, which adds
 * or refreshes a record through an index keyed by lower-case path. An update goes straight down a
 * given list of records. Both refresh in the same way: copy the record under the lock, read the
 * file into the copy with the lock free, then lock again and write back the facts alone.
 */
#include "library/Workers.h"

#include <algorithm>
#include <unordered_map>

#include "library/LibraryLogic.h"
#include "model/BGInfo.h"
#include "model/RecordFiles.h"
#include "model/Text.h"
#include "render/PictureLoader.h"

namespace tap {

// The name is replaced only by one that differs at most in ASCII case, so the lower-case key under
// which a search indexed the record stays right.
void ApplyFileFacts(TBGItem& record, const TBGItem& read) {
  if (SameTextAscii(record.FileName, read.FileName)) record.FileName = read.FileName;
  record.FileSize = read.FileSize;
  record.Width = read.Width;
  record.Height = read.Height;
  UpdateBGTexts(record);
}

std::string ShortenForDisplay(const std::string& folder) {
  // Lengths are in bytes. The limit equals the shortened length, 30 + 6 + 20 = 56, so the result
  // is never longer than the folder: one of 100 bytes loses its middle 50.
  if (folder.size() < 56) return folder;
  return folder.substr(0, 30) + "......" + folder.substr(folder.size() - 20);
}

std::string NamesLostText(const SearchProgress& progress) {
  if (progress.NamesLost <= 0) return {};
  return Format(
      "%lld picture(s) left out: their names are not valid text. "
      "Rename them to add them.",
      static_cast<long long>(progress.NamesLost));
}

bool IsSearchableFolder(const DirEntry& entry) {
  if (!entry.IsDirectory || entry.IsReparsePoint || entry.NameLost) return false;
  const std::string name = LowerAscii(entry.Name);
  return name != "." && name != ".." && name != "recycled" && name != "recycler" && name != "system volume information";
}

namespace {

class Search {
 public:
  Search(const TSearchBGFlags& flags, TBGList& library, IFileSystem& fs, SearchMonitor& monitor)
      : flags_(flags), library_(library), fs_(fs), monitor_(monitor) {
    // The library's names once, kept current as the search appends: one lookup a picture,
    // with the same rule as FindBGFile (ignoring ASCII case, the first record of a name).
    RecordsLock lock;
    index_.reserve(static_cast<size_t>(library.Count()));
    // The index keeps plain pointers, so the records must stay alive until the search ends.
    for (int i = 0; i < library.Count(); ++i) index_.emplace(LowerAscii(library[i]->FileName), library[i]);
  }

  bool Run() {
    const std::string root = IncludeBackslash(flags_.Path);
    int64_t counted = 0;
    Count(root, counted);
    monitor_.Update([&](SearchProgress& p) {
      p.Total = counted;
      p.Counting = false;
    });
    Walk(root);
    return completed_;
  }

 private:
  // Counts files and folders alike, as Walk does for Processed, so that the two passes agree. The
  // recursion shares one counter.
  void Count(const std::string& folder, int64_t& counted) {
    for (const DirEntry& e : fs_.ListFolderNames(folder)) {
      if (monitor_.StopRequested()) {
        completed_ = false;
        return;
      }
      if (++counted % 1000 == 0) monitor_.Update([&](SearchProgress& p) { p.Total = counted; });
      if (IsSearchableFolder(e)) Count(folder + e.Name + "\\", counted);
    }
  }

  void Walk(const std::string& folder) {
    monitor_.Update([&](SearchProgress& p) { p.Status = "Search " + ShortenForDisplay(folder); });
    for (const DirEntry& e : fs_.ListFolder(folder)) {
      if (monitor_.StopRequested()) {
        completed_ = false;
        return;
      }
      monitor_.Update([](SearchProgress& p) {
        // The tree may have grown since the count: at 10 of 10, another entry makes it 11 of 11,
        // so Processed never passes Total.
        if (p.Processed == p.Total) ++p.Total;
        ++p.Processed;
      });
      if (IsSearchableFolder(e)) {
        Walk(folder + e.Name + "\\");
        continue;
      }
      if (e.NameLost) {
        if (!e.IsDirectory && GetBGType(e.Name) != bgtOther) monitor_.Update([](SearchProgress& p) { ++p.NamesLost; });
        continue;
      }
      // One file that cannot be handled is left out; the rest of its folder is not.
      try {
        Consider(folder + e.Name, e);
      } catch (const std::exception&) {
        monitor_.Update([](SearchProgress& p) { ++p.Unreadable; });
      }
    }
  }

  void Consider(const std::string& path, const DirEntry& entry) {
    if (GetBGType(path) == bgtOther) return;
    const auto found = index_.find(LowerAscii(path));
    if (found == index_.end()) {
      // Applies to new pictures only; one already in the library is refreshed whatever its size.
      // With the default MinSize, 10239 bytes is left out and 10240 is taken.
      if (flags_.SkipSmall && static_cast<int64_t>(entry.Size) < flags_.MinSize) return;
      auto item = std::make_unique<TBGItem>();
      ReadBGInfo(*item, path, fs_, entry.Size);  // the slow part, outside the lock
      // Widened before multiplying: 70000 x 70000 is 4.9 billion, too much for 32 bits. A zero
      // width or height counts as unreadable.
      if (int64_t{item->Width} * item->Height < 1) {
        monitor_.Update([](SearchProgress& p) { ++p.Unreadable; });
        return;
      }
      item->Category = 0;
      item->Position = flags_.Position;
      TBGItem* added = item.release();
      {
        RecordsLock lock;
        library_.Add(added);
      }
      // Needs no lock, as only the search uses the index. A later path differing only in ASCII
      // case then finds this record instead of adding a second.
      index_.emplace(LowerAscii(path), added);
      monitor_.Update([](SearchProgress& p) { ++p.Added; });
      return;
    }
    if (!flags_.UpdateExisting) return;
    // If reading throws, only this copy is affected and the record keeps its old facts.
    TBGItem fresh;
    {
      RecordsLock lock;
      fresh = *found->second;
    }
    ReadBGInfo(fresh, path, fs_, entry.Size);  // its name takes the letter case met on disk
    {
      RecordsLock lock;
      ApplyFileFacts(*found->second, fresh);
    }
    monitor_.Update([](SearchProgress& p) { ++p.Updated; });
  }

  const TSearchBGFlags& flags_;
  TBGList& library_ GUARDED_BY(recordsMutex);  // appended to as the window reads it
  IFileSystem& fs_;
  SearchMonitor& monitor_;
  std::unordered_map<std::string, TBGItem*> index_;
  bool completed_ = true;
};

}  // namespace

bool RunSearch(const TSearchBGFlags& flags, TBGList& library, IFileSystem& fs, SearchMonitor& monitor) {
  return Search(flags, library, fs, monitor).Run();
}

std::string UpdateInfoText(const UpdateProgress& p) {
  // An empty list gives 0.0% rather than a division by zero; 1 of 3 gives 33.3%.
  const double percent = p.Count > 0 ? p.Done * 100.0 / p.Count : 0.0;
  return Format("Updating background %d of %d... (%.1f%% done)", p.Done, p.Count, percent);
}

void RunUpdate(const std::vector<TBGItem*>& items, IFileSystem& fs, UpdateMonitor& monitor) {
  const int n = static_cast<int>(items.size());
  monitor.Update([n](UpdateProgress& p) { p.Count = n; });
  for (int i = 0; i < n; ++i) {
    if (monitor.StopRequested()) return;
    try {
      TBGItem& record = *items[static_cast<size_t>(i)];
      TBGItem fresh;
      {
        RecordsLock lock;
        fresh = record;
      }
      ReadBGInfo(fresh, fresh.FileName, fs);  // the slow part, outside the lock
      // Held to the end of the try block, so it is released before the monitor is updated.
      RecordsLock lock;
      ApplyFileFacts(record, fresh);
    } catch (const std::exception&) {
      // One record that cannot be handled is skipped; the rest go on.
    }
    // Skipped records count as done too, so a run that is not stopped ends with Done equal to
    // Count.
    monitor.Update([i](UpdateProgress& p) { p.Done = i + 1; });
  }
}

}  // namespace tap
