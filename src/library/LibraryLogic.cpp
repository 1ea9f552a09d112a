#include "library/LibraryLogic.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/PictureLoader.h"

namespace tap {

// --- Showing ---

bool MatchesFind(std::string_view text, std::string_view where) {
  const std::string t = LowerAscii(TrimBlanks(text));
  if (t.empty()) return false;
  return LowerAscii(TrimBlanks(where)).find(t) != std::string::npos;
}

std::string CategoryName(const TBGCategories& categories, int32_t index) {
  if (index < 0 || index >= kMaxCategories) return {};
  return categories.Names[static_cast<size_t>(index)].Text();
}

void FindBackgrounds(const TBGList& library, const TBGCategories& categories, std::string_view text,
                     TBGList& found) {
  found.Clear();
  const std::string t = LowerAscii(TrimBlanks(text));
  if (t.empty()) return;
  // Each category's verdict once, not once per record.
  std::array<bool, kMaxCategories> categoryMatches{};
  for (int i = 0; i < kMaxCategories; ++i) categoryMatches[static_cast<size_t>(i)] = MatchesFind(t, CategoryName(categories, i));
  std::string title;
  for (TBGItem* item : library) {
    title = LowerAscii(TrimBlanks(item->Title));
    const bool byCategory = item->Category >= 0 && item->Category < kMaxCategories &&
                            categoryMatches[static_cast<size_t>(item->Category)];
    if (byCategory || title.find(t) != std::string::npos) found.Add(item);
  }
}

std::string ColumnText(const TBGItem& item, const std::string& caption, const TBGCategories& categories) {
  if (caption == "Title") return item.Title;
  if (caption == "Type") return item.TypeText;
  if (caption == "Dimensions") return item.DimText;
  if (caption == "Size") return item.SizeText;
  if (caption == "Category") return CategoryName(categories, item.Category);
  if (caption == "Position") {
    std::string name;
    GetBGPosName(item.Position, name);
    return name;
  }
  return item.FileName;
}

std::optional<uint32_t> RowColour(const TBGItem& item, int row, bool altColor) {
  if (int64_t{item.Width} * item.Height <= 0) return kRowUnreadable;
  if (altColor) return row % 2 == 0 ? kRowAlternate : kRowWhite;
  return std::nullopt;
}

LibraryStatus StatusFor(int libraryCount, int currentCount, int selected) {
  LibraryStatus s;
  s.Totals = Format("Total %d Backgrounds, %d in Current List", libraryCount, currentCount);
  s.Selection = Format("%d backgrounds selected", selected);
  s.Delete = s.ChangeCategory = s.ChangePosition = s.Rename = s.Update = selected > 0;
  s.SetBG = s.Shell = selected == 1;
  s.RenameCaption = selected > 1 ? "Batch Rename" : "Rename...";
  return s;
}

bool ApplyPreviewOutcome(TBGItem& item, bool loaded, IFileSystem& fs) {
  TBGItem fresh;
  {
    auto lock = LockRecords();
    const bool known = int64_t{item.Width} * item.Height > 0;
    if (loaded == known) return false;
    fresh = item;
  }
  // The file is read outside the lock, as the workers read theirs: a slow disk must not
  // hold up the rows being painted.
  ReadBGInfo(fresh, fresh.FileName, fs);
  if (!loaded) fresh.Width = fresh.Height = 0;
  auto lock = LockRecords();
  item.FileSize = fresh.FileSize;
  item.Width = fresh.Width;
  item.Height = fresh.Height;
  UpdateBGTexts(item);
  return true;
}

// --- Adding ---

DroppedItems SortDropped(const std::vector<DroppedItem>& items) {
  DroppedItems d;
  for (const DroppedItem& item : items) {
    if (item.IsFolder)
      d.Folders.push_back(item.Path);
    else if (GetBGType(item.Path) != bgtOther)
      d.Pictures.push_back(item.Path);
    else
      ++d.Ignored;
  }
  return d;
}

std::string IgnoredDropText(int ignored) {
  if (ignored <= 0) return {};
  return Format("%d dropped file(s) were not added: only Windows bitmap, GIF, JPEG and PNG pictures can be.",
                ignored);
}

std::string AddedPicturesText(int added) {
  return added == 1 ? std::string("1 picture was added to the Background Library.")
                    : Format("%d pictures were added to the Background Library.", added);
}

void FinishWizard(TBGList& working, int highestShown, TBGPos position, int32_t category) {
  for (int i = std::max(highestShown + 1, 0); i < working.Count(); ++i) {
    working[i]->Position = position;
    working[i]->Category = category;
  }
}

void MergeAdded(TBGList& library, TBGList& working) {
  // The library's names once, so that adding many files to a large library stays linear;
  // the first record of a name is the one found, as a scan from the start would.
  std::unordered_map<std::string, int> index;
  index.reserve(static_cast<size_t>(library.Count() + working.Count()));
  for (int i = 0; i < library.Count(); ++i) index.emplace(LowerAscii(library[i]->FileName), i);
  auto lock = LockRecords();
  for (TBGItem* item : working) {
    const auto [it, added] = index.emplace(LowerAscii(item->FileName), library.Count());
    if (added) {
      library.Add(item);
    } else {
      *library[it->second] = std::move(*item);
      delete item;
    }
  }
  working.Clear();
}

// --- Deleting ---

void RemoveRecords(TBGList& library, TBGList& current, const std::unordered_set<const TBGItem*>& gone) {
  auto lock = LockRecords();
  current.RemoveIf([&gone](TBGItem* item) { return gone.count(item) != 0; });
  std::vector<TBGItem*> freed;
  library.RemoveIf([&](TBGItem* item) {
    if (!gone.count(item)) return false;
    freed.push_back(item);
    return true;
  });
  if (library.OwnsItems())
    for (TBGItem* item : freed) delete item;
  current.ShrinkToFit();
  library.ShrinkToFit();
}

std::string DeleteSelected(TBGList& library, TBGList& current, const std::vector<int>& selectedRows, bool alsoFiles) {
  std::string files;
  std::unordered_set<const TBGItem*> gone;
  for (int row : selectedRows) {
    if (row < 0 || row >= current.Count()) continue;
    TBGItem* item = current[row];
    if (alsoFiles && gone.insert(item).second) {
      files += item->FileName;
      files += '\0';
    }
    gone.insert(item);
  }
  files += '\0';
  RemoveRecords(library, current, gone);
  return files;
}

int RemoveRecordsOf(TBGList& library, TBGList& current, std::string_view fileName) {
  const int row = FindBGFile(current, fileName);
  std::unordered_set<const TBGItem*> gone;
  for (TBGItem* item : library)
    if (SameTextAscii(item->FileName, fileName)) gone.insert(item);
  RemoveRecords(library, current, gone);
  return row;
}

// --- Sorting and moving ---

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

// Visits every record of the list in its order, each (all its cache lines) asked for
// ahead of its turn.
template <class Visit>
void VisitRecords(const TBGList& list, Visit visit) {
  const int n = list.Count(), ahead = static_cast<int>(kAhead);
  for (int i = 0; i < n; ++i) {
    if (i + ahead < n) {
      const char* record = reinterpret_cast<const char*>(list[i + ahead]);
      for (size_t line = 0; line < sizeof(TBGItem); line += 64) Prefetch(record + line);
    }
    visit(*list[i]);
  }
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

// --- Categories ---

bool CategoryNameTaken(const TBGCategories& categories, std::string_view name, int skip) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  for (int i = 0; i < n; ++i)
    if (i != skip && SameTextAscii(categories.Names[static_cast<size_t>(i)].Text(), name)) return true;
  return false;
}

CategoryNaming CheckCategoryName(const TBGCategories& categories, std::string_view typed, int k) {
  CategoryNaming c;
  c.Name = std::string(TrimBlanks(typed));
  if (c.Name.empty() || (k >= 0 && c.Name == CategoryName(categories, k))) return c;
  if (CategoryNameTaken(categories, c.Name, k)) {
    c.Result = CategoryNaming::Refused;
    c.Message = Format("Cannot name the category \"%s\". It already exists.", c.Name.c_str());
    return c;
  }
  // Thirty characters of the code page fit; letters it lacks take more room.
  if (!decltype(TBGCategories::Names)::value_type::Holds(c.Name)) {
    c.Result = CategoryNaming::Refused;
    c.Message = Format("Cannot name the category \"%s\". The name is too long; please use fewer letters.",
                       c.Name.c_str());
    return c;
  }
  c.Result = CategoryNaming::Accepted;
  return c;
}

std::string CategoryNameNote(std::string_view typed) {
  return decltype(TBGCategories::Names)::value_type::Holds(TrimBlanks(typed)) ? std::string()
                                                                              : "Too long for a category name.";
}

bool CreateCategory(TBGCategories& categories, std::string_view name) {
  if (categories.Count >= kMaxCategories) return false;
  categories.Names[static_cast<size_t>(std::max(categories.Count, 0))] = name;
  categories.Count = std::max(categories.Count, 0) + 1;
  return true;
}

void DeleteCategory(TBGCategories& categories, TBGList& library, int k) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  if (k < 1 || k >= n) return;
  for (int i = k; i + 1 < n; ++i) categories.Names[static_cast<size_t>(i)] = categories.Names[static_cast<size_t>(i + 1)];
  categories.Count = n - 1;
  {
    auto lock = LockRecords();
    for (TBGItem* item : library) {
      if (item->Category == k)
        item->Category = 0;
      else if (item->Category > k)
        --item->Category;
    }
  }
  if (categories.Current == k)
    categories.Current = 0;
  else if (categories.Current > k)
    --categories.Current;
}

void ExchangeCategories(TBGCategories& categories, TBGList& library, int a, int b) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  if (a < 1 || b < 1 || a >= n || b >= n || a == b) return;
  std::swap(categories.Names[static_cast<size_t>(a)], categories.Names[static_cast<size_t>(b)]);
  auto swapIndex = [a, b](int32_t& c) {
    if (c == a)
      c = b;
    else if (c == b)
      c = a;
  };
  {
    auto lock = LockRecords();
    for (TBGItem* item : library) swapIndex(item->Category);
  }
  swapIndex(categories.Current);
}

std::vector<int> CategoryCounts(const TBGList& library, int count) {
  std::vector<int> counts(static_cast<size_t>(std::max(count, 0)), 0);
  for (const TBGItem* item : library)
    if (item->Category >= 0 && item->Category < count) ++counts[static_cast<size_t>(item->Category)];
  return counts;
}

// --- Options ---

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

// --- Renaming ---

const char* const kForbiddenNameChars = "\\/:*?\"<>|";

bool IsValidFileName(std::string_view name) { return name.find_first_of(kForbiddenNameChars) == std::string_view::npos; }

std::string NumberedName(int64_t number, int digits, std::string_view base) {
  std::string num = std::to_string(number);
  if (static_cast<int>(num.size()) < digits) num.insert(0, static_cast<size_t>(digits) - num.size(), '0');
  std::string out;
  for (char c : base)
    if (c == '#')
      out += num;
    else
      out += c;
  return out;
}

bool RenameBackground(TBGItem& item, std::string_view answer, IFileSystem& fs, std::string& error) {
  error.clear();
  const std::string name(TrimBlanks(answer));
  if (name.empty() || SameTextAscii(name, item.Title)) return false;
  const std::string old = item.FileName;
  if (!IsValidFileName(name)) {
    error = Format("Cannot rename \"%s\".\rA filename cannot contain any of the following characters: %s", old.c_str(),
                   kForbiddenNameChars);
    return false;
  }
  const std::string target = FileFolder(old) + name + FileExtension(old);
  if (fs.FileExists(target)) {
    error = Format("Cannot rename \"%s\".\rA file with the name you specified already exists.", old.c_str());
    return false;
  }
  if (!fs.RenameNoReplace(old, target)) {
    error = Format("Cannot rename \"%s\".\r\rReasons may include: \r  - The file is in use;\r  - The file does not exist on disk.",
                   old.c_str());
    return false;
  }
  auto lock = LockRecords();
  item.FileName = target;
  UpdateBGTexts(item);
  return true;
}

std::optional<std::string> BatchBaseProblem(std::string_view base) {
  if (!IsValidFileName(base))
    return Format("The base name you specified cannot contain the following characters:\r\r        %s",
                  kForbiddenNameChars);
  const size_t first = base.find('#');
  if (first == std::string_view::npos) return std::string("The base name you specified must contain one # symbol.");
  if (base.find('#', first + 1) != std::string_view::npos)
    return std::string("The base name you specified cannot contain more than one # symbol.");
  return std::nullopt;
}

std::vector<std::string> BatchRename(const std::vector<TBGItem*>& items, std::string_view base, int64_t start,
                                     int digits, IFileSystem& fs) {
  std::vector<std::string> failures;
  int64_t number = start;
  for (TBGItem* item : items) {
    const std::string old = item->FileName;
    const std::string folder = FileFolder(old), ext = FileExtension(old);
    std::string candidate, previous;
    bool stuck = false;
    do {
      previous = std::move(candidate);
      candidate = folder + NumberedName(number, digits, base) + ext;
      ++number;
      stuck = candidate == previous;  // a base without "#" names one file only
    } while (!stuck && fs.FileExists(candidate));
    if (!stuck && fs.RenameNoReplace(old, candidate)) {
      auto lock = LockRecords();
      item->FileName = candidate;
      UpdateBGTexts(*item);
    } else {
      failures.push_back(old);
    }
  }
  return failures;
}

}  // namespace tap
