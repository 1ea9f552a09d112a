// Adding to the library (drops, the wizard, merging) and deleting from it.
#include "library/LibraryLogic.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/BGInfo.h"
#include "model/PictureFormats.h"
#include "model/Text.h"

namespace tap {

// Keeps the order of the drop within each group. Folders are tested first, so one whose name ends
// like a picture's is still treated as a folder.
DroppedItems SortDropped(const std::vector<DroppedItem>& items) {
  DroppedItems d;
  for (const DroppedItem& item : items) {
    if (item.IsFolder)
      d.Folders.push_back(item.Path);
    else if (GetBGType(item.Path) != bgtOther)
      d.Pictures.push_back(item.Path);
    else
      ++d.Ignored;
  }
  return d;
}

std::string IgnoredDropText(int ignored) {
  if (ignored <= 0) return {};
  return Format("%d dropped file(s) were not added: only %s pictures can be.", ignored, PictureFormatNames().c_str());
}

std::string AddedPicturesText(int added) {
  return added == 1 ? std::string("1 picture was added to the Background Library.")
                    : Format("%d pictures were added to the Background Library.", added);
}

// Gives the final position and category to the records after highestShown and leaves those up to
// it alone. With six records and highestShown 2, records 3, 4 and 5 are set; with -1, all are.
void FinishWizard(TBGList& working, int highestShown, TBGPos position, int32_t category) {
  for (int i = std::max(highestShown + 1, 0); i < working.Count(); ++i) {
    working[i]->Position = position;
    working[i]->Category = category;
  }
}

void MergeAdded(TBGList& library, TBGList& working) {
  // The library's names once, so that adding many files to a large library stays linear;
  // the first record of a name is the one found, as a scan from the start would.
  std::unordered_map<std::string, int> index;
  index.reserve(static_cast<size_t>(library.Count() + working.Count()));
  for (int i = 0; i < library.Count(); ++i) index.emplace(LowerAscii(library[i]->FileName), i);
  RecordsLock lock;
  for (TBGItem* item : working) {
    // The value offered is the row a new record will get: with 100 in the library, the first new
    // one is entered as 100. A later record of the same name in working then finds it and
    // overwrites it.
    const auto [it, added] = index.emplace(LowerAscii(item->FileName), library.Count());
    if (added) {
      // A new record passes to the library as it is. For a known name the contents move into the
      // existing record, whose address stays the same, so other lists pointing to it remain valid.
      // The emptied source is then deleted, and none of working's pointers may be used afterwards.
      library.Add(item);
    } else {
      *library[it->second] = std::move(*item);
      delete item;
    }
  }
  working.Clear();
}

// Both lists let go of the records before any is freed, so neither is left with a dangling
// pointer. The records are deleted only when the library owns them, and from then on the pointers
// in gone must not be followed.
void RemoveRecords(TBGList& library, TBGList& current, const std::unordered_set<const TBGItem*>& gone) {
  RecordsLock lock;
  current.RemoveIf([&gone](TBGItem* item) { return gone.count(item) != 0; });
  std::vector<TBGItem*> freed;
  library.RemoveIf([&](TBGItem* item) {
    if (!gone.count(item)) return false;
    freed.push_back(item);
    return true;
  });
  if (library.OwnsItems())
    for (TBGItem* item : freed) delete item;
  current.ShrinkToFit();
  library.ShrinkToFit();
}

std::string DeleteSelected(TBGList& library, TBGList& current, const std::vector<int>& selectedRows, bool alsoFiles) {
  std::string files;
  std::unordered_set<const TBGItem*> gone;
  for (int row : selectedRows) {
    if (row < 0 || row >= current.Count()) continue;
    TBGItem* item = current[row];
    // The insert succeeds once per record, so a row listed twice adds its file name once.
    if (alsoFiles && gone.insert(item).second) {
      files += item->FileName;
      files += '\0';
    }
    gone.insert(item);
  }
  // The list ends with an extra null, the form the Windows shell's file operations take: two files
  // give a, null, b, null, null. Without alsoFiles the result is a single null, not an empty
  // string.
  files += '\0';
  // Comes last because it may free the records whose names were copied above. The files themselves
  // are left to the caller.
  RemoveRecords(library, current, gone);
  return files;
}

// The row is looked up before the removal, while the record is still in current. Every library
// record of that name goes, not just the first.
int RemoveRecordsOf(TBGList& library, TBGList& current, std::string_view fileName) {
  const int row = FindBGFile(current, fileName);
  std::unordered_set<const TBGItem*> gone;
  for (TBGItem* item : library)
    if (SameTextAscii(item->FileName, fileName)) gone.insert(item);
  RemoveRecords(library, current, gone);
  return row;
}

}  // namespace tap
