/*
 * Implements the records lock and the list operations that free, search or filter records.
 * Filtering takes the lock itself, while searching and freeing do not, so their callers must see
 * to it where workers share the records.
 */
#include "model/Definitions.h"

#include <cassert>
#include <utility>

#include "model/Text.h"

namespace tap {

RecordsMutex recordsMutex;

#ifndef NDEBUG
namespace {
// One flag per thread, so a thread waiting for another's lock does not trip the assertion.
thread_local bool recordsHeldHere = false;
}  // namespace
#endif

void RecordsMutex::lock() {
#ifndef NDEBUG
  // Checked before locking, because a second lock of a std::mutex by its holder is undefined and
  // may never return.
  assert(!recordsHeldHere && "the records lock is not taken twice");
#endif
  mutex_.lock();
#ifndef NDEBUG
  recordsHeldHere = true;
#endif
}

void RecordsMutex::unlock() {
#ifndef NDEBUG
  recordsHeldHere = false;
#endif
  mutex_.unlock();
}

TBGList::~TBGList() {
  if (owns_) FreeBGList(*this);
}

void FreeBGList(TBGList& list) {
  for (TBGItem* item : list) delete item;
  // Without this an owning list would delete the same records again in its destructor.
  list.Clear();
}

int FindBGFile(const TBGList& list, std::string_view fileName) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameTextAscii(list[i]->FileName, fileName)) return i;
  return -1;
}

void FilterByCategory(const TBGList& source, TBGList& target, int32_t category) {
  RecordsLock lock;
  // Source and target must be different lists, as target is emptied before source is read.
  target.Clear();
  for (TBGItem* item : source)
    if (category == -1 || item->Category == category) target.Add(item);
}

}  // namespace tap
