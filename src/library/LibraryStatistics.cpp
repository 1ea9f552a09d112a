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
  // Only the line holding the size is asked for ahead: a sorted list's records lie
  // scattered, and the rest of each is not read.
  const int n = list.Count(), ahead = static_cast<int>(kAhead);
  for (int i = 0; i < n; ++i) {
    if (i + ahead < n) Prefetch(&list[i + ahead]->FileSize);
    total += static_cast<uint32_t>(list[i]->FileSize);  // sizes are unsigned on disk
  }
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
  // The current list is most often the whole library in its order, and then adds up the same.
  const int64_t libSize = TotalSize(library);
  const int64_t curSize = ShowsWholeLibrary(library, current) ? libSize : TotalSize(current);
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

// The hundreds of kilobytes a file size falls in; -1 above 999 KB.
int64_t SizeBand(const TBGItem& item) {
  const uint32_t size = static_cast<uint32_t>(item.FileSize);
  return size < 1024000 ? int64_t{size / 1024 / 100} : -1;
}

// A title's first letter in capitals; -1 for none.
int64_t Initial(const TBGItem& item) {
  const std::string_view title = item.Title();
  if (title.empty()) return -1;
  const unsigned char c = static_cast<unsigned char>(title[0]);
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Counts records by a key that is cheap to take, in the order keys are first met, keeping
// the first record of each to name it. The keys of a sound library are small numbers,
// counted in a small table; others (a damaged file's category numbers) in a map.
class KeyCounter {
 public:
  void Count(int64_t key, const TBGItem& item) {
    uint32_t& slot = key >= -1 && key < kTable - 1 ? table_[static_cast<size_t>(key + 1)]
                                                   : others_.try_emplace(key, kNone).first->second;
    if (slot == kNone) {
      slot = static_cast<uint32_t>(firsts_.size());
      firsts_.emplace_back(&item, 1);
    } else {
      ++firsts_[slot].second;
    }
  }
  // The counts under each key's name; names that differ only in ASCII case count together,
  // in the order each name is first met, and "=" in a name reads "-".
  template <class NameOf>
  std::vector<std::pair<std::string, int>> Named(NameOf nameOf) const {
    std::vector<std::pair<std::string, int>> counts;
    std::unordered_map<std::string, size_t> index;
    for (const auto& [item, n] : firsts_) {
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

 private:
  static constexpr int64_t kTable = 1024;
  static constexpr uint32_t kNone = UINT32_MAX;
  std::array<uint32_t, kTable> table_ = MakeEmptyTable();
  std::unordered_map<int64_t, uint32_t> others_;
  std::vector<std::pair<const TBGItem*, int>> firsts_;

  static constexpr std::array<uint32_t, kTable> MakeEmptyTable() {
    std::array<uint32_t, kTable> t{};
    for (uint32_t& v : t) v = kNone;
    return t;
  }
};

// A record's dimensions as one key: its text is made from its width and height alone.
int64_t DimensionsKey(const TBGItem& i) {
  return static_cast<int64_t>(uint64_t{static_cast<uint32_t>(i.Width)} << 32 | static_cast<uint32_t>(i.Height));
}

// Numbers the types in the order each is first met: a type's text is one of the few the
// formats name, found by comparing.
class TypeNumbers {
 public:
  int64_t Of(const TBGItem& i) {
    const std::string_view text = TypeText(i);
    size_t n = 0;
    while (n < types_.size() && types_[n] != text) ++n;
    if (n == types_.size()) types_.push_back(text);
    return static_cast<int64_t>(n);
  }

 private:
  std::vector<std::string_view> types_;
};

using ViewCounts = std::array<std::vector<std::pair<std::string, int>>, kStatsViewCount>;

// The views asked for (flags by view, from 1), each record visited once for all of them
// while it is at hand: a sorted library's records lie scattered over memory.
ViewCounts CountViews(const TBGList& list, const TBGCategories& categories, std::array<bool, kStatsViewCount> wanted) {
  std::array<KeyCounter, kStatsViewCount> counters;
  TypeNumbers types;
  auto want = [&wanted](StatsView v) { return wanted[static_cast<size_t>(v) - 1]; };
  auto counter = [&counters](StatsView v) -> KeyCounter& { return counters[static_cast<size_t>(v) - 1]; };
  VisitRecords(list, [&](const TBGItem& i) {
    if (want(StatsView::Categories)) counter(StatsView::Categories).Count(i.Category, i);
    if (want(StatsView::Dimensions)) counter(StatsView::Dimensions).Count(DimensionsKey(i), i);
    if (want(StatsView::ImageTypes)) counter(StatsView::ImageTypes).Count(types.Of(i), i);
    if (want(StatsView::ImageSizes)) counter(StatsView::ImageSizes).Count(SizeBand(i), i);
    if (want(StatsView::Positions)) counter(StatsView::Positions).Count(i.Position, i);
    if (want(StatsView::Titles)) counter(StatsView::Titles).Count(Initial(i), i);
  });
  ViewCounts all;
  auto name = [&](StatsView v, auto nameOf) {
    if (want(v)) all[static_cast<size_t>(v) - 1] = counter(v).Named(nameOf);
  };
  name(StatsView::Categories, [&categories](const TBGItem& i) { return CategoryName(categories, i.Category); });
  name(StatsView::Dimensions, [](const TBGItem& i) { return DimText(i); });
  name(StatsView::ImageTypes, [](const TBGItem& i) { return std::string(TypeText(i)); });
  name(StatsView::ImageSizes, [](const TBGItem& i) {
    const int64_t band = SizeBand(i);
    return band < 0 ? std::string(">999 KB")
                    : Format("%u~%u KB", static_cast<unsigned>(band * 100), static_cast<unsigned>(band * 100 + 99));
  });
  name(StatsView::Positions, [](const TBGItem& i) {
    std::string text;
    GetBGPosName(i.Position, text);
    return text;
  });
  name(StatsView::Titles, [](const TBGItem& i) {
    const int64_t c = Initial(i);
    return c < 0 ? std::string() : std::string(1, static_cast<char>(c));
  });
  return all;
}

}  // namespace

std::vector<std::pair<std::string, int>> CountByKey(const TBGList& list, StatsView view,
                                                    const TBGCategories& categories) {
  std::array<bool, kStatsViewCount> wanted{};
  if (static_cast<int>(view) < 1 || static_cast<int>(view) > kStatsViewCount) return {};
  wanted[static_cast<size_t>(view) - 1] = true;
  return CountViews(list, categories, wanted)[static_cast<size_t>(view) - 1];
}

ViewCounts CountAllViews(const TBGList& list, const TBGCategories& categories) {
  std::array<bool, kStatsViewCount> wanted;
  wanted.fill(true);
  return CountViews(list, categories, wanted);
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
  std::stable_sort(slices.begin(), slices.end(),
                   [](const PieSlice& a, const PieSlice& b) { return a.Value < b.Value; });
  return slices;
}

std::string SliceMark(const PieSlice& slice) {
  std::string percent = Format("%.1f", slice.Percent);
  if (percent.size() > 2 && percent.compare(percent.size() - 2, 2, ".0") == 0) percent.resize(percent.size() - 2);
  return (slice.Label.empty() ? std::string("(none)") : slice.Label) + ": " + Thousands(slice.Value) + " (" + percent +
         "%)";
}

}  // namespace tap
