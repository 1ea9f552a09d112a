// The background record, the list of records and the list operations.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/ThreadSafety.h"

namespace tap {

// How a picture is laid on the desktop; stored as one byte.
using TBGPos = uint8_t;
enum : TBGPos {
  bgpAuto = 0,
  bgpAutoFit = 1,
  bgpCenter = 2,
  bgpFitToHeight = 3,
  bgpFitToWidth = 4,
  bgpStretch = 5,
  bgpTile = 6,
  bgpFill = 7,  // scaled to cover the screen, the overflow cropped evenly
};
constexpr int kBGPosCount = 8;

// Picture type by extension (model/PictureFormats holds what each number means).
using TBGType = int32_t;
enum : TBGType { bgtOther = -1, bgtBitmap = 0, bgtGIF = 1, bgtJPEG = 2, bgtPNG = 3 };

struct TBGItem {
  std::string FileName;
  int32_t Category = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t FileSize = 0;
  TBGPos Position = bgpAuto;
  // The row of the picture format table the name's extension names (kFormatNone for none),
  // found with the title; kFormatUnknown until then. One byte of what was padding, so the
  // Type column and the statistics need no look-up of the extension per record.
  static constexpr int8_t kFormatNone = -1;
  static constexpr int8_t kFormatUnknown = -2;
  int8_t FormatRow = kFormatUnknown;
  // Where the title (the name without its folder and extension) starts in FileName, set
  // with it by UpdateBGTexts so sorts and searches read the title at once; never stored in
  // the library file. The other texts shown of a record are made from its numbers when
  // shown (BGInfo.h): a library of a million records holds no copy of them.
  static constexpr uint32_t kTitleUnknown = UINT32_MAX;
  uint32_t TitleStart = kTitleUnknown;

  std::string_view Title() const;
};

// An ordered list of pointers to records. Whether it owns them is decided by its role and
// fixed when it is made: the library list owns its records and frees them with itself;
// the current list and every filtered list only point into it.
class TBGList {
 public:
  enum class Ownership { Owns, Borrows };
  explicit TBGList(Ownership ownership = Ownership::Borrows) : owns_(ownership == Ownership::Owns) {}
  ~TBGList();
  TBGList(const TBGList&) = delete;
  TBGList& operator=(const TBGList&) = delete;

  bool OwnsItems() const { return owns_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TBGItem* operator[](int index) const { return items_[static_cast<size_t>(index)]; }
  void Add(TBGItem* item) { items_.push_back(item); }
  // Forgets every pointer without freeing anything.
  void Clear() { items_.clear(); }
  void Reserve(int n) { items_.reserve(static_cast<size_t>(n)); }
  // Forgets the records for which pred holds, the rest keeping their order; frees nothing.
  template <class Pred>
  void RemoveIf(Pred pred) {
    std::erase_if(items_, pred);
  }
  void ShrinkToFit() { items_.shrink_to_fit(); }
  // Exchanges the records (and whether they are owned) with another list.
  void Swap(TBGList& other) noexcept {
    items_.swap(other.items_);
    std::swap(owns_, other.owns_);
  }
  void Set(int index, TBGItem* item) { items_[static_cast<size_t>(index)] = item; }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TBGItem*> items_;
  bool owns_;
};

// The lock of the records shared with workers. Nothing takes it twice on one thread: it is
// a plain mutex, and a second lock on the same thread stops a debug build at once.
class CAPABILITY("mutex") RecordsMutex {
 public:
  void lock() ACQUIRE();
  void unlock() RELEASE();

 private:
  std::mutex mutex_;
};
extern RecordsMutex recordsMutex;

// Records shared with workers are read and written only under this lock: row painting
// and the tray's commands take it per access, a worker per record it rewrites and per
// record it appends, and the end of the session while it saves them.
class SCOPED_CAPABILITY RecordsLock {
 public:
  RecordsLock() ACQUIRE(recordsMutex) { recordsMutex.lock(); }
  ~RecordsLock() RELEASE() { recordsMutex.unlock(); }
  RecordsLock(const RecordsLock&) = delete;
  RecordsLock& operator=(const RecordsLock&) = delete;
};

// The lists the windows share (the main window's library and current list, which the
// library window points to) are GUARDED_BY the lock, so a read of them without it does not
// compile. One exception, on the window thread: it alone changes the lists outside a
// worker's modal dialog (a search appends to the library, an information update rewrites
// records, only while theirs is up), and other workers only read, so there it reads the
// lists, and hands them to calls that take the lock themselves, without holding it. It
// reaches them then through the owners' `LibraryList()` and `CurrentList()`, which waive
// the analysis and nothing else. Painting rows takes the lock: it goes on under those dialogs.

// Frees every record the list points to, in index order, then empties the list.
void FreeBGList(TBGList& list);
// Index of the first record whose FileName equals fileName ignoring ASCII case; -1 if none.
int FindBGFile(const TBGList& list, std::string_view fileName);
// Points target at every record of source with the given category (-1: every record).
void FilterByCategory(const TBGList& source, TBGList& target, int32_t category) EXCLUDES(recordsMutex);

}  // namespace tap
