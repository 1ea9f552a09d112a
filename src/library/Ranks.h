// Ranking a list's rows by a key, for sorting by a column: equal keys share a rank, a
// greater key has a greater rank. Internal to the library's logic.
#pragma once

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "library/RecordVisit.h"
#include "model/Definitions.h"

namespace tap {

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

// The keys of every row, gathered side by side: comparing them where the records lie,
// spread over the heap, would cost a cache miss a comparison.
template <class Key>
auto GatherKeys(const TBGList& list, Key key) {
  std::vector<std::decay_t<decltype(key(std::declval<const TBGItem&>()))>> keys;
  keys.reserve(static_cast<size_t>(list.Count()));
  VisitRecords(list, [&](const TBGItem& item) { keys.push_back(key(item)); });
  return keys;
}

// Ranks by a key that compares with <.
template <class Key>
std::vector<int> KeyRanks(const TBGList& list, Key key) {
  const auto keys = GatherKeys(list, key);
  return Ranks(list.Count(), [&keys](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
}

// Ranks of texts, ordered by their bytes as unsigned values (a proper prefix first).
std::vector<int> TextRanks(const std::vector<std::string_view>& keys);
// The same for texts of which there are only a few different ones (types, category names):
// each different text is ranked once.
std::vector<int> FewTextRanks(const TBGList& list, const std::function<const std::string&(const TBGItem&)>& key);

}  // namespace tap
