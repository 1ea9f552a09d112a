#include "model/Definitions.h"

#include <utility>

#include "model/Text.h"

namespace tap {

std::unique_lock<std::recursive_mutex> LockRecords() {
  static std::recursive_mutex mutex;
  return std::unique_lock<std::recursive_mutex>(mutex);
}

TBGList::~TBGList() {
  if (owns_) FreeBGList(*this);
}

void FreeBGList(TBGList& list) {
  for (TBGItem* item : list) delete item;
  list.Clear();
}

TBGItem* GetBGItem(const TBGList& list, int index) { return list[index]; }

int FindBGFile(const TBGList& list, std::string_view fileName) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameTextAscii(list[i]->FileName, fileName)) return i;
  return -1;
}

void ExchangeBGItems(TBGList& list, int a, int b) {
  if (a == b) return;
  std::swap(*list[a], *list[b]);
}

void FilterByCategory(const TBGList& source, TBGList& target, int32_t category) {
  auto lock = LockRecords();
  target.Clear();
  for (TBGItem* item : source)
    if (category == -1 || item->Category == category) target.Add(item);
}

}  // namespace tap
