// Sorting the library by a column (ranks, the selection sort replayed), applying an order
// and moving rows by dragging.
#include "library/LibraryLogic.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/LibraryColumns.h"
#include "library/Ranks.h"
#include "library/RecordVisit.h"

namespace tap {

namespace {

// The selection sort's own steps, replayed on the ranks: at step i the chosen entry of the
// rest (ascending: the first of the smallest rank; descending: the last of the largest)
// swaps with entry i. The ranks take their turns in order; a turn's entries only ever land
// on the positions its rank held when the turn began, so those positions, in order, are
// walked from one end with no search. They are found in one of two ways:
// - with few ranks, by a look along the rows not yet settled (a sequential read a rank);
// - else from a bucket a rank, each holding the positions of its rank, sorted when its
//   turn comes: a rank still waiting only ever loses position i (when the entry there is
//   not chosen) and gains the chosen one's, so its bucket is a bag in which that one
//   position is overwritten where it lies (slot tells where each position lies).
void ReplaySelectionSort(SortScratch& s, bool ascending) {
  UnsetVector<int>& rankAt = s.Rank;  // taken over by the replay
  const size_t n = rankAt.size();
  const int top = *std::max_element(rankAt.begin(), rankAt.end());
  std::vector<uint32_t>& start = s.Table;
  start.assign(static_cast<size_t>(top) + 2, 0);
  for (int r : rankAt) ++start[static_cast<size_t>(r) + 1];
  for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  // Ascending, rank r's turn begins at step start[r]; descending, once every greater
  // rank's entries are settled.
  auto firstStep = [&](size_t r) { return ascending ? start[r] : n - start[r + 1]; };
  uint64_t looks = 0;
  for (size_t r = 0; r <= static_cast<size_t>(top); ++r) looks += n - firstStep(r);
  const bool look = looks <= 16 * uint64_t{n};

  UnsetVector<uint32_t>& bucket = s.Bucket;  // looking: the chosen rank's positions
  std::vector<uint32_t>& slot = s.Fill;      // where in the buckets each position lies
  bucket.resize(n);
  if (!look) {
    // Each rank's next free place in its bucket, while they are filled in row order.
    std::vector<uint32_t>& next = s.SpareRows;
    next.assign(start.begin(), start.end() - 1);
    slot.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t place = next[static_cast<size_t>(rankAt[i])]++;
      bucket[place] = static_cast<uint32_t>(i);
      slot[i] = place;
    }
  }
  std::vector<int>& who = s.Order;
  who.resize(n);
  std::iota(who.begin(), who.end(), 0);
  size_t i = 0;  // the next step
  for (int k = 0; k <= top && i + 1 < n; ++k) {
    const int r = ascending ? k : top - k;
    uint32_t* at = bucket.data();
    size_t count = 0;
    if (look) {
      for (size_t x = i; x < n; ++x) {
        at[count] = static_cast<uint32_t>(x);
        count += rankAt[x] == r;
      }
    } else {
      at += start[static_cast<size_t>(r)];
      count = start[static_cast<size_t>(r) + 1] - start[static_cast<size_t>(r)];
      SortRows(at, at + count, s.SpareRows);
    }
    size_t lo = 0, hi = count;  // the rank's positions not yet settled: at[lo, hi)
    while (lo < hi) {
      const size_t m = ascending ? at[lo] : at[hi - 1];
      if (rankAt[i] == r) {
        // Entry i is the chosen rank's first position: chosen itself when ascending; else
        // the last one is, and entry i's takes its position, which stays the rank's.
        ++lo;
      } else {
        ascending ? ++lo : --hi;
        // Entry i leaves its waiting rank's position for the chosen one's.
        if (!look) {
          bucket[slot[i]] = static_cast<uint32_t>(m);
          slot[m] = slot[i];
        }
        rankAt[m] = rankAt[i];
      }
      std::swap(who[i], who[m]);
      ++i;
    }
  }
}

}  // namespace

ColumnSorter::ColumnSorter() : scratch_(std::make_unique<SortScratch>()) {}
ColumnSorter::~ColumnSorter() = default;

const std::vector<int>& ColumnSorter::Order(const TBGList& current, ColumnKind column, const TBGCategories& categories,
                                            bool ascending) {
  SortScratch& s = *scratch_;
  const int n = current.Count();
  std::vector<int>& who = s.Order;
  if (n < 2) {
    who.resize(static_cast<size_t>(n));
    std::iota(who.begin(), who.end(), 0);
    return who;
  }
  LibraryColumnOf(column).Ranks(current, categories, s);
  if (s.Rank.empty()) {  // the rows in their keys' order, all different
    if (!ascending) std::reverse(who.begin(), who.end());
    return who;
  }
  // With no two keys equal, every sort gives the one order the ranks tell: each entry goes
  // straight to its place (ranks are dense, so all different means a permutation).
  if (*std::max_element(s.Rank.begin(), s.Rank.end()) == n - 1) {
    who.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int r = s.Rank[static_cast<size_t>(i)];
      who[static_cast<size_t>(ascending ? r : n - 1 - r)] = i;
    }
    return who;
  }
  ReplaySelectionSort(s, ascending);
  return who;
}

std::vector<int> SortOrder(const TBGList& current, ColumnKind column, const TBGCategories& categories, bool ascending) {
  ColumnSorter sorter;
  return sorter.Order(current, column, categories, ascending);
}

bool ShowsWholeLibrary(const TBGList& library, const TBGList& current) {
  return current.Count() == library.Count() && std::equal(current.begin(), current.end(), library.begin());
}

void ApplyOrder(TBGList& library, TBGList& current, const std::vector<int>& order) {
  const int n = current.Count();
  // The library places of the shown records: none to find when the library is shown whole
  // in its own order; else the shown list keeps library order, so one walk finds them; a
  // map does when it does not.
  const bool whole = ShowsWholeLibrary(library, current);
  std::vector<int> place;
  if (!whole) {
    place.reserve(static_cast<size_t>(n));
    for (int j = 0; j < library.Count() && static_cast<int>(place.size()) < n; ++j)
      if (library[j] == current[static_cast<int>(place.size())]) place.push_back(j);
    if (static_cast<int>(place.size()) < n) {
      std::unordered_map<const TBGItem*, int> at;
      at.reserve(static_cast<size_t>(library.Count()));
      for (int j = 0; j < library.Count(); ++j) at.emplace(library[j], j);
      place.clear();
      for (TBGItem* item : current) {
        const auto it = at.find(item);
        place.push_back(it == at.end() ? -1 : it->second);
      }
    }
  }
  // The records are gathered in their new order, then put back: each read stands alone, so
  // many are under way at once, where following the order's cycles in place waits for each
  // read before the next (a million rows: a quarter of a sort's time). The copy is a
  // pointer a row; a large list's halves are copied on two threads.
  UnsetVector<TBGItem*> moved(static_cast<size_t>(n));
  RecordsLock lock;
  InHalves(moved.size(), [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) moved[k] = current[order[k]];
  });
  InHalves(moved.size(), [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) current.Set(static_cast<int>(k), moved[k]);
  });
  if (&library == &current) return;
  for (int k = 0; k < n; ++k) {
    const int at = whole ? k : place[static_cast<size_t>(k)];
    if (at >= 0) library.Set(at, current[k]);
  }
}

DropResult DropOrder(const std::vector<bool>& selected, int target) {
  DropResult r;
  const int n = static_cast<int>(selected.size());
  for (int i = 0; i <= target && i < n; ++i)
    if (!selected[static_cast<size_t>(i)]) r.Order.push_back(i);
  r.FirstMoved = static_cast<int>(r.Order.size());
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<size_t>(i)]) r.Order.push_back(i);
  for (int i = target + 1; i < n; ++i)
    if (!selected[static_cast<size_t>(i)]) r.Order.push_back(i);
  return r;
}

}  // namespace tap
