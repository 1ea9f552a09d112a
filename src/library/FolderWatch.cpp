#include "library/FolderWatch.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "library/LibraryLogic.h"
#include "library/Workers.h"
#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/PictureLoader.h"

namespace tap {

LibraryNames::LibraryNames(const TBGList& library) {
  for (int i = 0; i < library.Count(); ++i) Add(library[i]->FileName);
}

bool LibraryNames::Has(const std::string& fileName) const { return names_.count(LowerAscii(fileName)) != 0; }
void LibraryNames::Add(const std::string& fileName) { names_.emplace(LowerAscii(fileName), fileName); }

std::vector<std::string> LibraryNames::In(const TWatchedFolder& folder) const {
  std::vector<std::string> in;
  for (const auto& [key, name] : names_)
    if (FolderHolds(folder, name)) in.push_back(name);
  return in;
}

FolderWatchRules::FolderWatchRules(TWatchedFolders folders, std::string dataPath)
    : folders_(std::move(folders)), dataPath_(NormalizeFolder(dataPath)), available_(folders_.Folders.size(), true) {}

int FolderWatchRules::FolderOf(const std::string& path) const {
  if (GetBGType(path) == bgtOther) return -1;
  // The wallpaper and everything else of the program's own is never a new picture.
  if (dataPath_.size() > 1 && path.size() > dataPath_.size() &&
      SameTextAscii(std::string_view(path).substr(0, dataPath_.size()), dataPath_))
    return -1;
  for (size_t i = 0; i < folders_.Folders.size(); ++i)
    if (FolderHolds(folders_.Folders[i], path)) return static_cast<int>(i);
  return -1;
}

void FolderWatchRules::Take(const WatchEvent& event, uint64_t nowMs) {
  auto mark = [&](const std::string& path, bool removed, std::string renamedFrom) {
    const int folder = FolderOf(path);
    if (folder < 0) return;
    Pending& p = pending_[LowerAscii(path)];
    p.Path = path;  // as the system gave it: the name a new record takes
    p.Folder = folder;
    p.LastChange = nowMs;
    p.Removed = removed;
    p.Tries = 0;
    if (!renamedFrom.empty()) p.RenamedFrom = std::move(renamedFrom);
  };
  // The first half of a rename not followed by its second: the file left the folder.
  if (event.What != WatchEvent::RenamedTo && !renameFrom_.empty()) mark(std::exchange(renameFrom_, {}), true, {});
  switch (event.What) {
    case WatchEvent::Added:
    case WatchEvent::Modified: mark(event.Path, false, {}); break;
    case WatchEvent::Removed: mark(event.Path, true, {}); break;
    case WatchEvent::RenamedFrom: renameFrom_ = event.Path; break;
    case WatchEvent::RenamedTo: {
      std::string from = std::exchange(renameFrom_, {});
      if (FolderOf(event.Path) < 0) {
        if (!from.empty()) mark(from, true, {});  // renamed to a name that is no picture's
        break;
      }
      if (!from.empty() && FolderOf(from) < 0) from.clear();  // a download's ".part" finished
      mark(event.Path, false, std::move(from));
      break;
    }
    case WatchEvent::Overflow:
    case WatchEvent::Gone:
    case WatchEvent::Back:
      for (size_t i = 0; i < folders_.Folders.size(); ++i) {
        if (!SameTextAscii(folders_.Folders[i].Path, NormalizeFolder(event.Path))) continue;
        available_[i] = event.What != WatchEvent::Gone;
        if (event.What != WatchEvent::Gone) rescans_.push_back(static_cast<int>(i));
      }
      break;
  }
}

std::vector<int> FolderWatchRules::TakeRescans() {
  std::vector<int> r;
  r.swap(rescans_);
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

void FolderWatchRules::Consider(int folder, const std::string& path, IFileSystem& fs, const LibraryNames& library,
                                WatchOutcome& out, bool* retry) {
  if (library.Has(path)) return;  // the library's duplicate rule: a file is in it once
  if (fs.BeingWritten(path)) {
    if (retry) *retry = true;
    return;
  }
  TBGItem item;
  ReadBGInfo(item, path, fs);
  if (int64_t{item.Width} * item.Height < 1) {
    // Not (yet) a picture: a writer that does not lock its file may still be at it.
    if (retry) *retry = true;
    return;
  }
  item.Position = folders_.Folders[static_cast<size_t>(folder)].Position;
  UpdateBGTexts(item);
  out.Add.push_back({std::move(item), folders_.Folders[static_cast<size_t>(folder)].Category});
}

WatchOutcome FolderWatchRules::Settle(uint64_t nowMs, IFileSystem& fs, const LibraryNames& library) {
  WatchOutcome out;
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = it->second;
    if (nowMs < p.LastChange + kSettleMs) {
      ++it;
      continue;
    }
    const std::string& name = p.Path;
    bool retry = false;
    try {
      if (p.Removed && !fs.FileExists(name)) {
        if (folders_.Folders[static_cast<size_t>(p.Folder)].RemoveDeleted && library.Has(name))
          out.Remove.push_back(name);
      } else if (!p.RenamedFrom.empty() && library.Has(p.RenamedFrom) && !library.Has(name) && fs.FileExists(name)) {
        out.Rename.emplace_back(p.RenamedFrom, name);
      } else if (fs.FileExists(name)) {
        Consider(p.Folder, name, fs, library, out, &retry);
      }
    } catch (const std::exception&) {
      retry = true;  // a file that cannot be looked at now (locked) is tried again
    }
    // A file its writer still holds waits for as long as it is written; one that is not
    // a picture after a few looks is left out.
    if (retry && (fs.BeingWritten(name) || ++p.Tries < kMaxUnreadableTries)) {
      p.LastChange = nowMs;
      ++it;
      continue;
    }
    it = pending_.erase(it);
  }
  return out;
}

WatchOutcome FolderWatchRules::Rescan(int folder, IFileSystem& fs, const LibraryNames& library,
                                      const std::atomic<bool>& stop) {
  WatchOutcome out;
  const TWatchedFolder& f = folders_.Folders[static_cast<size_t>(folder)];
  if (!fs.DirectoryExists(f.Path)) {
    available_[static_cast<size_t>(folder)] = false;
    return out;
  }
  available_[static_cast<size_t>(folder)] = true;
  LibraryNames seen;  // kept only where records of files gone are to go
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    // Names only: a picture's size is read with its header, and only for a new one.
    for (const DirEntry& e : fs.ListFolderNames(dir)) {
      if (stop) return;
      if (IsSearchableFolder(e)) {
        if (f.Subfolders) walk(dir + e.Name + "\\");
        continue;
      }
      if (e.IsDirectory || e.NameLost) continue;
      const std::string path = dir + e.Name;
      if (FolderOf(path) != folder) continue;
      if (f.RemoveDeleted) seen.Add(path);
      try {
        Consider(folder, path, fs, library, out, nullptr);
      } catch (const std::exception&) {
        // Left for its next change, or the next start.
      }
    }
  };
  walk(f.Path);
  if (stop || !f.RemoveDeleted) return out;
  for (const std::string& name : library.In(f))
    if (!seen.Has(name) && !fs.FileExists(name)) out.Remove.push_back(name);
  return out;
}

void FollowRenames(const WatchOutcome& outcome, TBGItem& current, std::vector<TBGItem>& others) {
  for (const auto& [from, to] : outcome.Rename) {
    auto follow = [&from = from, &to = to](TBGItem& shown) {
      if (!SameTextAscii(shown.FileName, from)) return;
      shown.FileName = to;
      UpdateBGTexts(shown);
    };
    follow(current);
    for (TBGItem& other : others) follow(other);
  }
}

WatchApplied ApplyWatchOutcome(TBGList& library, TBGList& current, const WatchOutcome& outcome,
                               const TBGCategories& categories) {
  WatchApplied applied;
  if (outcome.Empty()) return applied;
  std::unordered_set<const TBGItem*> gone;
  {
    RecordsLock lock;
    // The first record of a name, as FindBGFile finds it.
    std::unordered_map<std::string, TBGItem*> byName;
    byName.reserve(static_cast<size_t>(library.Count()));
    for (TBGItem* item : library) byName.emplace(LowerAscii(item->FileName), item);
    for (const auto& [from, to] : outcome.Rename) {
      const auto it = byName.find(LowerAscii(from));
      if (it == byName.end() || byName.count(LowerAscii(to))) continue;
      TBGItem* item = it->second;
      byName.erase(it);
      item->FileName = to;
      UpdateBGTexts(*item);
      byName.emplace(LowerAscii(to), item);
      ++applied.Renamed;
    }
    for (const WatchOutcome::NewPicture& p : outcome.Add) {
      if (!byName.emplace(LowerAscii(p.Record.FileName), nullptr).second) continue;  // there meanwhile
      auto* item = new TBGItem(p.Record);
      item->Category = WatchedCategory(p.Category, categories);
      byName[LowerAscii(item->FileName)] = item;
      library.Add(item);
      ++applied.Added;
    }
    std::unordered_set<std::string> names;
    for (const std::string& name : outcome.Remove) names.insert(LowerAscii(name));
    if (!names.empty())
      for (TBGItem* item : library)
        if (names.count(LowerAscii(item->FileName))) gone.insert(item);
  }
  // Records are removed on this thread only, so the ones found stay until then.
  applied.Removed = static_cast<int>(gone.size());
  if (!gone.empty()) RemoveRecords(library, current, gone);
  return applied;
}

}  // namespace tap
