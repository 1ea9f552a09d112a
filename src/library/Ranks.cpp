#include "library/Ranks.h"

#include <cstring>

namespace tap {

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

}  // namespace tap
