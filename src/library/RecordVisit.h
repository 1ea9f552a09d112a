// Visiting every record of a list in order, fast: the library's sorts and statistics read
// each record once, and records lie scattered over the heap once a list has been sorted.
// Internal to the library's logic.
#pragma once

#include <cstddef>

#include "model/Definitions.h"

namespace tap {

// Asks for memory that is about to be read: records and their texts lie scattered over
// the heap once a list has been sorted, and waiting for each in turn costs most of a sort.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}
constexpr size_t kAhead = 16;  // entries asked for ahead of their turn

// Visits the records [from, to) of the list in its order, each (all its cache lines) asked
// for ahead of its turn, and its name's title half as far ahead, once the record has come.
template <class Visit>
void VisitRecords(const TBGList& list, int from, int to, Visit visit) {
  const int ahead = static_cast<int>(kAhead);
  for (int i = from; i < to; ++i) {
    if (i + ahead < to) {
      const char* record = reinterpret_cast<const char*>(list[i + ahead]);
      for (size_t line = 0; line < sizeof(TBGItem); line += 64) Prefetch(record + line);
    }
    if (i + ahead / 2 < to) {
      const TBGItem& soon = *list[i + ahead / 2];
      if (soon.TitleStart < soon.FileName.size()) Prefetch(soon.FileName.data() + soon.TitleStart);
    }
    visit(*list[i]);
  }
}

// Visits every record of the list in its order, the same way.
template <class Visit>
void VisitRecords(const TBGList& list, Visit visit) {
  VisitRecords(list, 0, list.Count(), visit);
}

}  // namespace tap
