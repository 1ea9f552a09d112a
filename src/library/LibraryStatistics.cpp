// The library options' utilities and statistics: reversing, sizes, the statistics views
// and the pie chart's slices.
#include "library/LibraryLogic.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/RecordVisit.h"
#include "model/BGInfo.h"
#include "model/Text.h"

namespace tap {

void ReverseBackgrounds(TBGList& library, TBGList& current) {
  std::vector<int> order(static_cast<size_t>(current.Count()));
  for (int i = 0; i < current.Count(); ++i) order[static_cast<size_t>(i)] = current.Count() - 1 - i;
  ApplyOrder(library, current, order);
}

namespace {
int64_t TotalSize(const TBGList& list) {
  int64_t total = 0;
  // Sizes are unsigned on disk.
  VisitRecords(list, [&total](const TBGItem& item) { total += static_cast<uint32_t>(item.FileSize); });
  return total;
}

std::string Thousands(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> OverviewRows(const TBGList& library, const TBGList& current,
                                                              int categoryCount) {
  const int64_t libSize = TotalSize(library), curSize = TotalSize(current);
  const int n = library.Count();
  const int64_t average = n > 0 ? DivRoundHalfEven(libSize, int64_t{n} * 1024) : 0;
  return {{"Total backgrounds", std::to_string(n)},
          {"Total image size", Format("%.1f MB", libSize / 1024.0 / 1024.0)},
          {"Total categories", std::to_string(categoryCount)},
          {"", ""},
          {"Backgrounds in current list", std::to_string(current.Count())},
          {"Image size in current list", Format("%.1f MB", curSize / 1024.0 / 1024.0)},
          {"", ""},
          {"Average image size", Format("%lld KB", static_cast<long long>(average))},
          {"Average bgs per category", Format("%.1f", categoryCount > 0 ? double(n) / categoryCount : 0.0)}};
}

namespace {

// What the statistics count a record by, gathered side by side in one visit of each
// record (a sorted library lies scattered over memory).
struct StatKeys {
  const TBGItem* Item;
  int64_t Category, SizeBand, Position, Initial;
  int64_t Dim, Type;  // the record's texts, numbered by the gathering
};

// The hundreds of kilobytes a file size falls in; -1 above 999 KB.
int64_t SizeBand(const TBGItem& item) {
  const uint32_t size = static_cast<uint32_t>(item.FileSize);
  return size < 1024000 ? int64_t{size / 1024 / 100} : -1;
}

// A title's first letter in capitals; -1 for none.
int64_t Initial(const TBGItem& item) {
  if (item.Title.empty()) return -1;
  const unsigned char c = static_cast<unsigned char>(item.Title[0]);
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

std::vector<StatKeys> GatherStatKeys(const TBGList& list) {
  std::vector<StatKeys> keys;
  keys.reserve(static_cast<size_t>(list.Count()));
  // The texts are numbered while the record is at hand: a second visit to compare them
  // would find a sorted library's records scattered over memory again.
  std::unordered_map<std::string_view, int64_t> dims, types;
  auto number = [](std::unordered_map<std::string_view, int64_t>& seen, std::string_view text) {
    return seen.emplace(text, static_cast<int64_t>(seen.size())).first->second;
  };
  // A record's dimensions text is made from its width and height, and there are a few
  // types: both are found by cheaper keys first, the text still compared.
  std::unordered_map<uint64_t, std::pair<std::string_view, int64_t>> bySize;
  std::vector<std::pair<std::string_view, int64_t>> typeSeen;
  auto dimNumber = [&](const TBGItem& i) {
    const uint64_t size = uint64_t{static_cast<uint32_t>(i.Width)} << 32 | static_cast<uint32_t>(i.Height);
    const auto [it, added] = bySize.emplace(size, std::pair<std::string_view, int64_t>(i.DimText, 0));
    if (added) it->second.second = number(dims, i.DimText);
    return it->second.first == i.DimText ? it->second.second : number(dims, i.DimText);
  };
  auto typeNumber = [&](const TBGItem& i) {
    for (const auto& [text, n] : typeSeen)
      if (text == i.TypeText) return n;
    const int64_t n = number(types, i.TypeText);
    if (typeSeen.size() < 16) typeSeen.emplace_back(i.TypeText, n);
    return n;
  };
  VisitRecords(list, [&](const TBGItem& i) {
    keys.push_back({&i, i.Category, SizeBand(i), i.Position, Initial(i), dimNumber(i), typeNumber(i)});
  });
  return keys;
}

// Counts records by a first key that is cheap to take (a number, or a text the record
// holds), then names each different first key once and merges names that differ only in
// ASCII case, in the order each name is first met: the counts of naming every record.
template <class KeyOf, class NameOf>
std::vector<std::pair<std::string, int>> CountByName(const std::vector<StatKeys>& keys, KeyOf keyOf, NameOf nameOf) {
  std::vector<std::pair<const TBGItem*, int>> firsts;  // the first record of each key, and the count
  auto count = [&](size_t& slot, const StatKeys& k) {
    if (slot == SIZE_MAX) {
      slot = firsts.size();
      firsts.emplace_back(k.Item, 1);
    } else {
      ++firsts[slot].second;
    }
  };
  // Keys in a small range (all of them but in a damaged library) are counted in a table.
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (const StatKeys& k : keys) lo = std::min(lo, keyOf(k)), hi = std::max(hi, keyOf(k));
  if (!keys.empty() && static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) < (uint64_t{1} << 16)) {
    std::vector<size_t> at(static_cast<size_t>(static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo)) + 1, SIZE_MAX);
    for (const StatKeys& k : keys)
      count(at[static_cast<size_t>(static_cast<uint64_t>(keyOf(k)) - static_cast<uint64_t>(lo))], k);
  } else {
    std::unordered_map<int64_t, size_t> at;
    for (const StatKeys& k : keys) count(at.emplace(keyOf(k), SIZE_MAX).first->second, k);
  }
  std::vector<std::pair<std::string, int>> counts;
  std::unordered_map<std::string, size_t> index;
  for (const auto& [item, n] : firsts) {
    std::string name = nameOf(*item);
    for (char& c : name)
      if (c == '=') c = '-';
    const auto [it, added] = index.emplace(LowerAscii(name), counts.size());
    if (added)
      counts.emplace_back(std::move(name), n);
    else
      counts[it->second].second += n;
  }
  return counts;
}

std::vector<std::pair<std::string, int>> CountView(const std::vector<StatKeys>& keys, StatsView view,
                                                   const TBGCategories& categories) {
  switch (view) {
    case StatsView::Categories:
      return CountByName(
          keys, [](const StatKeys& k) { return k.Category; },
          [&categories](const TBGItem& i) { return CategoryName(categories, i.Category); });
    case StatsView::Dimensions:
      return CountByName(
          keys, [](const StatKeys& k) { return k.Dim; }, [](const TBGItem& i) { return i.DimText; });
    case StatsView::ImageTypes:
      return CountByName(
          keys, [](const StatKeys& k) { return k.Type; }, [](const TBGItem& i) { return i.TypeText; });
    case StatsView::ImageSizes:
      return CountByName(
          keys, [](const StatKeys& k) { return k.SizeBand; },
          [](const TBGItem& i) {
            const int64_t band = SizeBand(i);
            return band < 0 ? std::string(">999 KB")
                            : Format("%u~%u KB", static_cast<unsigned>(band * 100),
                                     static_cast<unsigned>(band * 100 + 99));
          });
    case StatsView::Positions:
      return CountByName(
          keys, [](const StatKeys& k) { return k.Position; },
          [](const TBGItem& i) {
            std::string name;
            GetBGPosName(i.Position, name);
            return name;
          });
    case StatsView::Titles:
      return CountByName(
          keys, [](const StatKeys& k) { return k.Initial; },
          [](const TBGItem& i) {
            const int64_t c = Initial(i);
            return c < 0 ? std::string() : std::string(1, static_cast<char>(c));
          });
  }
  return {};
}

}  // namespace

std::vector<std::pair<std::string, int>> CountByKey(const TBGList& list, StatsView view,
                                                    const TBGCategories& categories) {
  return CountView(GatherStatKeys(list), view, categories);
}

std::array<std::vector<std::pair<std::string, int>>, kStatsViewCount> CountAllViews(const TBGList& list,
                                                                                    const TBGCategories& categories) {
  const std::vector<StatKeys> keys = GatherStatKeys(list);
  std::array<std::vector<std::pair<std::string, int>>, kStatsViewCount> all;
  for (int v = 0; v < kStatsViewCount; ++v)
    all[static_cast<size_t>(v)] = CountView(keys, static_cast<StatsView>(v + 1), categories);
  return all;
}

std::vector<PieSlice> PieSlices(const std::vector<std::pair<std::string, int>>& counts) {
  int64_t total = 0;
  for (const auto& c : counts) total += c.second;
  std::vector<PieSlice> slices;
  PieSlice others{"Others", 0, 0};
  for (const auto& [label, value] : counts) {
    const double percent = total > 0 ? value * 100.0 / static_cast<double>(total) : 0;
    if (percent < 2.0)
      others.Value += value;
    else
      slices.push_back({label, value, percent});
  }
  if (others.Value > 0) {
    others.Percent = others.Value * 100.0 / static_cast<double>(total);
    slices.push_back(others);
  }
  std::stable_sort(slices.begin(), slices.end(), [](const PieSlice& a, const PieSlice& b) { return a.Value < b.Value; });
  return slices;
}

std::string SliceMark(const PieSlice& slice) {
  std::string percent = Format("%.1f", slice.Percent);
  if (percent.size() > 2 && percent.compare(percent.size() - 2, 2, ".0") == 0) percent.resize(percent.size() - 2);
  return (slice.Label.empty() ? std::string("(none)") : slice.Label) + ": " + Thousands(slice.Value) + " (" + percent +
         "%)";
}

}  // namespace tap
