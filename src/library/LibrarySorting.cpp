// Sorting the library by a column (ranks, the selection sort replayed), applying an order
// and moving rows by dragging.
#include "library/LibraryLogic.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/RecordVisit.h"

namespace tap {

namespace {

// Ranks of the rows' keys: equal keys share a rank, a greater key has a greater rank.
template <class Less>
std::vector<int> Ranks(int n, Less less) {
  std::vector<int> byKey(static_cast<size_t>(n));
  std::iota(byKey.begin(), byKey.end(), 0);
  std::sort(byKey.begin(), byKey.end(), less);  // equal keys get one rank, whatever their order
  std::vector<int> rank(static_cast<size_t>(n));
  int r = 0;
  for (size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && less(byKey[k - 1], byKey[k])) ++r;
    rank[static_cast<size_t>(byKey[k])] = r;
  }
  return rank;
}

// The same for texts, ordered by their bytes as unsigned values (a proper prefix first).
// The bytes all texts begin with (a folder all the paths share) decide nothing, so the
// texts are sorted by their next 16 bytes, read as two big-endian numbers, which order as
// the bytes do; only texts that agree there are compared, from there on.
std::vector<int> TextRanks(const std::vector<std::string_view>& keys) {
  struct Entry {
    uint64_t hi, lo;
    int index;
  };
  auto head = [](std::string_view t, size_t from) {
    uint64_t v = 0;
    for (size_t k = 0; k < 8; ++k) v = v << 8 | (from + k < t.size() ? static_cast<unsigned char>(t[from + k]) : 0u);
    return v;
  };
  // One visit of each text finds the shared bytes and reads the 16 after them; only the
  // texts read before the shared part last shrank are read again.
  std::vector<Entry> entries(keys.size());
  size_t shared = keys.empty() ? 0 : keys[0].size(), settled = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) Prefetch(keys[i + kAhead].data());
    const std::string_view k = keys[i];
    if (k.size() < shared || std::memcmp(k.data(), keys[0].data(), shared) != 0) {
      size_t same = 0;
      while (same < shared && same < k.size() && k[same] == keys[0][same]) ++same;
      shared = same;
      settled = i;
    }
    entries[i] = {head(k, shared), head(k, shared + 8), static_cast<int>(i)};
  }
  for (size_t i = 0; i < settled; ++i) entries[i] = {head(keys[i], shared), head(keys[i], shared + 8), static_cast<int>(i)};
  auto less = [&keys, shared](const Entry& a, const Entry& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    return keys[static_cast<size_t>(a.index)].substr(shared) < keys[static_cast<size_t>(b.index)].substr(shared);
  };
  std::sort(entries.begin(), entries.end(), less);
  std::vector<int> rank(keys.size());
  int r = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k > 0 && less(entries[k - 1], entries[k])) ++r;
    rank[static_cast<size_t>(entries[k].index)] = r;
  }
  return rank;
}

// The same for texts of which there are only a few different ones (types, category names):
// each different text is ranked once.
std::vector<int> FewTextRanks(const TBGList& list, const std::function<const std::string&(const TBGItem&)>& key) {
  std::vector<std::string> distinct;
  std::vector<int> which;
  which.reserve(static_cast<size_t>(list.Count()));
  VisitRecords(list, [&](const TBGItem& item) {
    const std::string& text = key(item);
    size_t d = 0;
    while (d < distinct.size() && distinct[d] != text) ++d;
    if (d == distinct.size()) distinct.push_back(text);
    which.push_back(static_cast<int>(d));
  });
  const std::vector<int> rankOf = TextRanks(std::vector<std::string_view>(distinct.begin(), distinct.end()));
  for (int& w : which) w = rankOf[static_cast<size_t>(w)];
  return which;
}

std::vector<int> KeyRanks(const TBGList& list, const std::string& caption, const TBGCategories& categories) {
  const int n = list.Count();
  // The keys are gathered side by side first: comparing them where the records lie, spread
  // over the heap, would cost a cache miss a comparison.
  auto gather = [&](auto key) {
    std::vector<std::decay_t<decltype(key(*list[0]))>> keys;
    keys.reserve(static_cast<size_t>(n));
    VisitRecords(list, [&](const TBGItem& item) { keys.push_back(key(item)); });
    return keys;
  };
  auto by = [&](auto key) {
    const auto keys = gather(key);
    return Ranks(n, [&keys](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  };
  // The texts are looked at where the records hold them, not copied.
  if (caption == "Title") return TextRanks(gather([](const TBGItem& i) { return std::string_view(i.Title); }));
  if (caption == "Type") return FewTextRanks(list, [](const TBGItem& i) -> const std::string& { return i.TypeText; });
  if (caption == "Dimensions") return by([](const TBGItem& i) { return std::make_pair(i.Width, i.Height); });
  if (caption == "Size") return by([](const TBGItem& i) { return i.FileSize; });
  if (caption == "Position") return by([](const TBGItem& i) { return i.Position; });
  if (caption == "Category") {
    std::vector<std::string> names(kMaxCategories + 1);  // the last: no such category
    for (int c = 0; c < kMaxCategories; ++c) names[static_cast<size_t>(c)] = CategoryName(categories, c);
    const std::vector<int> rankOf = TextRanks(std::vector<std::string_view>(names.begin(), names.end()));
    std::vector<int> rank;
    rank.reserve(static_cast<size_t>(n));
    VisitRecords(list, [&](const TBGItem& item) {
      const bool known = item.Category >= 0 && item.Category < kMaxCategories;
      rank.push_back(rankOf[static_cast<size_t>(known ? item.Category : kMaxCategories)]);
    });
    return rank;
  }
  return TextRanks(gather([](const TBGItem& i) { return std::string_view(i.FileName); }));
}

// The selection sort's own steps, replayed on the ranks: at step i the chosen entry of the
// rest (ascending: the first of the smallest rank; descending: the last of the largest)
// swaps with entry i. The positions still holding each rank are kept apart, each rank's in
// a bucket of its own: the rank whose entries are being chosen only moves one way, its
// positions sorted once its turn comes; a rank still waiting only ever loses its smallest
// position (entry i, when the entry there is not chosen) and gains the chosen one's, so
// it is a min-heap. Each step costs a heap step in one small bucket, not a walk up a tree
// over the whole list.
std::vector<int> ReplaySelectionSort(const std::vector<int>& ranks, bool ascending) {
  const size_t n = ranks.size();
  const int top = *std::max_element(ranks.begin(), ranks.end());
  std::vector<uint32_t> start(static_cast<size_t>(top) + 2, 0);
  for (int r : ranks) ++start[static_cast<size_t>(r) + 1];
  for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<uint32_t> bucket(n);  // by rank, each in increasing order: already a min-heap
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) bucket[fill[static_cast<size_t>(ranks[i])]++] = static_cast<uint32_t>(i);
  }
  const auto heapOrder = std::greater<uint32_t>();
  std::vector<int> rankAt(ranks), who(n);
  std::iota(who.begin(), who.end(), 0);
  int r = ascending ? -1 : top + 1;  // the rank being chosen
  size_t lo = 0, hi = 0;            // its positions not yet settled: bucket[lo, hi)
  for (size_t i = 0; i + 1 < n; ++i) {
    while (lo == hi) {  // the next rank's turn: its positions sorted
      r += ascending ? 1 : -1;
      lo = start[static_cast<size_t>(r)];
      hi = start[static_cast<size_t>(r) + 1];
      std::sort(bucket.begin() + static_cast<ptrdiff_t>(lo), bucket.begin() + static_cast<ptrdiff_t>(hi));
    }
    const int ri = rankAt[i];
    const size_t m = ascending ? bucket[lo] : bucket[hi - 1];
    if (ri == r) {
      // Entry i is the chosen rank's first position: chosen itself when ascending; else
      // the last one is, and entry i's takes its position, which stays the rank's.
      ++lo;
    } else {
      ascending ? ++lo : --hi;
      // Entry i leaves its waiting rank's smallest position for the chosen one's.
      const auto from = bucket.begin() + static_cast<ptrdiff_t>(start[static_cast<size_t>(ri)]);
      const auto to = bucket.begin() + static_cast<ptrdiff_t>(start[static_cast<size_t>(ri) + 1]);
      std::pop_heap(from, to, heapOrder);
      *(to - 1) = static_cast<uint32_t>(m);
      std::push_heap(from, to, heapOrder);
      rankAt[m] = ri;
    }
    std::swap(who[i], who[m]);
  }
  return who;
}

}  // namespace

std::vector<int> SortOrder(const TBGList& current, const std::string& caption, const TBGCategories& categories,
                           bool ascending) {
  const int n = current.Count();
  std::vector<int> who(static_cast<size_t>(n));
  std::iota(who.begin(), who.end(), 0);
  if (n < 2) return who;
  const std::vector<int> ranks = KeyRanks(current, caption, categories);
  // With no two keys equal, every sort gives the one order the ranks tell: each entry goes
  // straight to its place (ranks are dense, so all different means a permutation).
  if (*std::max_element(ranks.begin(), ranks.end()) == n - 1) {
    for (int i = 0; i < n; ++i) {
      const int r = ranks[static_cast<size_t>(i)];
      who[static_cast<size_t>(ascending ? r : n - 1 - r)] = i;
    }
    return who;
  }
  return ReplaySelectionSort(ranks, ascending);
}

void ApplyOrder(TBGList& library, TBGList& current, const std::vector<int>& order) {
  const int n = current.Count();
  // The library places of the shown records. The shown list keeps library order, so one
  // walk finds them; a map does when it does not.
  std::vector<int> place;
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
  std::vector<TBGItem*> moved;
  moved.reserve(order.size());
  for (int from : order) moved.push_back(current[from]);
  auto lock = LockRecords();
  for (int k = 0; k < n; ++k) {
    current.Set(k, moved[static_cast<size_t>(k)]);
    if (place[static_cast<size_t>(k)] >= 0) library.Set(place[static_cast<size_t>(k)], moved[static_cast<size_t>(k)]);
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
