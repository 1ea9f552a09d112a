// Categories: names, creating, deleting and reordering them, and counting their records.
#include "library/LibraryLogic.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/Text.h"

namespace tap {

// Tells whether one of the first Count names matches name. Count is clamped to the size of the
// table, so a damaged value cannot lead the scan past its end. Passing -1 as skip compares every
// name.
bool CategoryNameTaken(const TBGCategories& categories, std::string_view name, int skip) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  for (int i = 0; i < n; ++i)
    if (i != skip && SameTextAscii(categories.Names[static_cast<size_t>(i)].Text(), name)) return true;
  return false;
}

// Works on the trimmed name and stores it in c.Name. An empty name, or exactly the name category k
// already has, returns early with Result at its default. Since k is skipped in the search for
// duplicates, a category can be given its own name in another spelling that SameTextAscii treats
// as equal.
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
    c.Message =
        Format("Cannot name the category \"%s\". The name is too long; please use fewer letters.", c.Name.c_str());
    return c;
  }
  c.Result = CategoryNaming::Accepted;
  return c;
}

std::string CategoryNameNote(std::string_view typed) {
  return decltype(TBGCategories::Names)::value_type::Holds(TrimBlanks(typed)) ? std::string()
                                                                              : "Too long for a category name.";
}

// A full table returns false with nothing changed. A negative Count is taken as zero: -3 writes
// slot 0 and leaves Count at 1. The name is stored as given, so callers check it first with
// CheckCategoryName.
bool CreateCategory(TBGCategories& categories, std::string_view name) {
  if (categories.Count >= kMaxCategories) return false;
  categories.Names[static_cast<size_t>(std::max(categories.Count, 0))] = name;
  categories.Count = std::max(categories.Count, 0) + 1;
  return true;
}

// Category 0 cannot be deleted, because it receives the records of the deleted one. With five
// categories and k = 2, names 3 and 4 move down to 2 and 3, records of 2 go to 0, and records of 3
// and 4 become 2 and 3.
void DeleteCategory(TBGCategories& categories, TBGList& library, int k) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  if (k < 1 || k >= n) return;
  for (int i = k; i + 1 < n; ++i)
    categories.Names[static_cast<size_t>(i)] = categories.Names[static_cast<size_t>(i + 1)];
  categories.Count = n - 1;
  {
    RecordsLock lock;
    for (TBGItem* item : library) {
      if (item->Category == k)
        item->Category = 0;
      else if (item->Category > k)
        --item->Category;
    }
  }
  // Current is an index too, so it follows the same renumbering as the records.
  if (categories.Current == k)
    categories.Current = 0;
  else if (categories.Current > k)
    --categories.Current;
}

// Swaps two names and then the indexes that refer to them, so each record stays under the name it
// had. Category 0 keeps its place, and an index out of range changes nothing.
void ExchangeCategories(TBGCategories& categories, TBGList& library, int a, int b) {
  const int n = std::clamp(categories.Count, 0, kMaxCategories);
  if (a < 1 || b < 1 || a >= n || b >= n || a == b) return;
  std::swap(categories.Names[static_cast<size_t>(a)], categories.Names[static_cast<size_t>(b)]);
  // The else matters: two separate tests would turn a into b and straight back into a.
  auto swapIndex = [a, b](int32_t& c) {
    if (c == a)
      c = b;
    else if (c == b)
      c = a;
  };
  {
    RecordsLock lock;
    for (TBGItem* item : library) swapIndex(item->Category);
  }
  swapIndex(categories.Current);
}

// Records whose category lies outside 0 to count - 1 are counted nowhere, so the sum can be less
// than the library's size. A negative count gives an empty vector.
std::vector<int> CategoryCounts(const TBGList& library, int count) {
  std::vector<int> counts(static_cast<size_t>(std::max(count, 0)), 0);
  for (const TBGItem* item : library)
    if (item->Category >= 0 && item->Category < count) ++counts[static_cast<size_t>(item->Category)];
  return counts;
}

}  // namespace tap
