#include "library/LibraryLogic.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "model/BGInfo.h"
#include "model/Text.h"

namespace tap {

std::unique_lock<std::recursive_mutex> LockRecords() {
  static std::recursive_mutex mutex;
  return std::unique_lock<std::recursive_mutex>(mutex);
}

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

// --- Adding ---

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
  return files;
}

// --- Sorting and moving ---

namespace {

// Ranks of the rows' keys: equal keys share a rank, a greater key has a greater rank.
template <class Less>
std::vector<int> Ranks(int n, Less less) {
  std::vector<int> byKey(static_cast<size_t>(n));
  std::iota(byKey.begin(), byKey.end(), 0);
  std::stable_sort(byKey.begin(), byKey.end(), less);
  std::vector<int> rank(static_cast<size_t>(n));
  int r = 0;
  for (size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && less(byKey[k - 1], byKey[k])) ++r;
    rank[static_cast<size_t>(byKey[k])] = r;
  }
  return rank;
}

std::vector<int> KeyRanks(const TBGList& list, const std::string& caption, const TBGCategories& categories) {
  const int n = list.Count();
  auto by = [&](auto key) { return Ranks(n, [&](int a, int b) { return key(*list[a]) < key(*list[b]); }); };
  // std::string compares its bytes as unsigned values, as an ordinal comparison does.
  if (caption == "Title") return by([](const TBGItem& i) -> const std::string& { return i.Title; });
  if (caption == "Type") return by([](const TBGItem& i) -> const std::string& { return i.TypeText; });
  if (caption == "Dimensions") return by([](const TBGItem& i) { return std::make_pair(i.Width, i.Height); });
  if (caption == "Size") return by([](const TBGItem& i) { return i.FileSize; });
  if (caption == "Position") return by([](const TBGItem& i) { return i.Position; });
  if (caption == "Category") {
    std::vector<std::string> names(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names[static_cast<size_t>(i)] = CategoryName(categories, list[i]->Category);
    return Ranks(n, [&](int a, int b) { return names[static_cast<size_t>(a)] < names[static_cast<size_t>(b)]; });
  }
  return by([](const TBGItem& i) -> const std::string& { return i.FileName; });
}

// The positions of the rest of the list, each holding a rank, with the first smallest
// (ascending) or last largest (descending) of a range found in O(log n).
class ExtremeTree {
 public:
  ExtremeTree(std::vector<int> values, bool ascending) : value_(std::move(values)), ascending_(ascending) {
    size_ = 1;
    while (size_ < value_.size()) size_ *= 2;
    node_.assign(2 * size_, -1);
    for (size_t i = 0; i < value_.size(); ++i) node_[size_ + i] = static_cast<int>(i);
    for (size_t i = size_ - 1; i > 0; --i) node_[i] = Better(node_[2 * i], node_[2 * i + 1]);
  }
  // The chosen position among [from, end).
  int Query(size_t from) const {
    int left = -1, right = -1;
    for (size_t lo = from + size_, hi = value_.size() + size_; lo < hi; lo /= 2, hi /= 2) {
      if (lo & 1) left = Better(left, node_[lo++]);
      if (hi & 1) right = Better(node_[--hi], right);
    }
    return Better(left, right);
  }
  void Swap(size_t a, size_t b) {
    std::swap(value_[a], value_[b]);
    Update(a);
    Update(b);
  }

 private:
  // a lies left of b. Ties go to the left when ascending, to the right when descending.
  int Better(int a, int b) const {
    if (a < 0) return b;
    if (b < 0) return a;
    const int va = value_[static_cast<size_t>(a)], vb = value_[static_cast<size_t>(b)];
    if (ascending_) return vb < va ? b : a;
    return vb >= va ? b : a;
  }
  void Update(size_t i) {
    for (i = (i + size_) / 2; i > 0; i /= 2) node_[i] = Better(node_[2 * i], node_[2 * i + 1]);
  }
  std::vector<int> value_;
  std::vector<int> node_;
  size_t size_ = 1;
  bool ascending_;
};

}  // namespace

std::vector<int> SortOrder(const TBGList& current, const std::string& caption, const TBGCategories& categories,
                           bool ascending) {
  const int n = current.Count();
  std::vector<int> who(static_cast<size_t>(n));
  std::iota(who.begin(), who.end(), 0);
  if (n < 2) return who;
  ExtremeTree tree(KeyRanks(current, caption, categories), ascending);
  // The selection sort's own steps: the chosen entry of the rest swaps with entry i.
  for (size_t i = 0; i + 1 < who.size(); ++i) {
    const size_t m = static_cast<size_t>(tree.Query(i));
    if (m != i) {
      tree.Swap(i, m);
      std::swap(who[i], who[m]);
    }
  }
  return who;
}

void ApplyOrder(TBGList& current, const std::vector<int>& order) {
  std::vector<TBGItem> moved;
  moved.reserve(order.size());
  auto lock = LockRecords();
  for (int from : order) moved.push_back(std::move(*current[from]));
  for (size_t k = 0; k < moved.size(); ++k) *current[static_cast<int>(k)] = std::move(moved[k]);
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
