// What the Background Library window decides: finding, cell texts, row colours, the
// status and command states, the Add Background Wizard's Finish and merge, deleting,
// sorting by a column, moving rows by a drop, and renaming files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "library/LibraryColumns.h"
#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Records.h"

namespace tap {

// --- Showing ---

// Whether the trimmed text occurs in the trimmed target, ignoring the case of A to Z; a
// blank text matches nothing.
bool MatchesFind(std::string_view text, std::string_view where);
// The category's name, or empty for an index outside the table.
std::string CategoryName(const TBGCategories& categories, int32_t index);
// Points found at every record whose title or category name matches, in library order.
void FindBackgrounds(const TBGList& library, const TBGCategories& categories, std::string_view text, TBGList& found);
// A cell's text.
std::string ColumnText(const TBGItem& item, ColumnKind column, const TBGCategories& categories);

// The preview's verdict on its record, under the records' lock: a picture that now loads
// (or no longer does) has its facts read again, and one that does not load counts as 0 x 0
// (unreadable) even where its headers are sound (its data is damaged). True when the
// record changed.
bool ApplyPreviewOutcome(TBGItem& item, bool loaded, IFileSystem& fs) EXCLUDES(recordsMutex);

// Row backgrounds as Windows colours ($00BBGGRR).
constexpr uint32_t kRowUnreadable = 0xB4FFFF;  // pale yellow
constexpr uint32_t kRowAlternate = 0xFFFFDC;   // pale cyan
constexpr uint32_t kRowWhite = 0xFFFFFF;
// The background of a row, or nothing for the list's own.
std::optional<uint32_t> RowColour(const TBGItem& item, int row, bool altColor);

struct LibraryStatus {
  std::string Totals;     // first panel
  std::string Selection;  // second panel
  bool Delete = false, SetBG = false, Shell = false, ChangeCategory = false, ChangePosition = false, Rename = false,
       Update = false;
  std::string RenameCaption;
};
LibraryStatus StatusFor(int libraryCount, int currentCount, int selected);

// --- Adding ---

// What a drop of files and folders from the shell brings: pictures go to the wizard, in
// the order dropped; folders to the search; anything else is ignored and counted.
struct DroppedItems {
  std::vector<std::string> Pictures;
  std::vector<std::string> Folders;
  int Ignored = 0;
};
struct DroppedItem {
  std::string Path;
  bool IsFolder = false;
};
DroppedItems SortDropped(const std::vector<DroppedItem>& items);
// The message for dropped files that are no pictures; empty when there were none.
std::string IgnoredDropText(int ignored);
// How many pictures a command line (or Explorer's verb) added.
std::string AddedPicturesText(int added);

// Finish: the records after the highest page shown take the choices on screen.
void FinishWizard(TBGList& working, int highestShown, TBGPos position, int32_t category);
// Moves the working list's records into the library: a file already there (any letter
// case) has its record overwritten in place, others are appended. The working list ends
// empty, owning nothing.
void MergeAdded(TBGList& library, TBGList& working) EXCLUDES(recordsMutex);

// --- Deleting ---

// Removes the records of the selected rows (increasing row indexes of current) from both
// lists, freeing them. Returns the shell's file list: each full name followed by a NUL,
// then one more NUL (only that NUL when the files stay).
std::string DeleteSelected(TBGList& library, TBGList& current, const std::vector<int>& selectedRows, bool alsoFiles);
// Removes every record of the file (letter case aside) from both lists, freeing them; the
// file stays. Returns the row the file had in current, or -1.
int RemoveRecordsOf(TBGList& library, TBGList& current, std::string_view fileName);
// Takes the records out of both lists, under the records' lock, freeing them.
void RemoveRecords(TBGList& library, TBGList& current, const std::unordered_set<const TBGItem*>& gone)
    EXCLUDES(recordsMutex);

// --- Sorting and moving ---

// The order a selection sort by the column gives (ascending: the first smallest of the rest
// comes next; descending: the last largest), ties included, found in O(n log n): entry k
// of the result is the row whose record ends at row k.
std::vector<int> SortOrder(const TBGList& current, ColumnKind column, const TBGCategories& categories, bool ascending);
struct SortScratch;
// Sorts as SortOrder does, keeping its working memory for the next sort: a sort of a
// million rows works in tens of megabytes, which fresh from the system each time cost as
// much as the sorting. Whoever sorts often keeps one.
class ColumnSorter {
 public:
  ColumnSorter();
  ~ColumnSorter();
  ColumnSorter(const ColumnSorter&) = delete;
  ColumnSorter& operator=(const ColumnSorter&) = delete;
  // The order; valid until the next call.
  const std::vector<int>& Order(const TBGList& current, ColumnKind column, const TBGCategories& categories,
                                bool ascending);

 private:
  std::unique_ptr<SortScratch> scratch_;
};
// Whether the shown list is the whole library in its own order (the library window's "All").
bool ShowsWholeLibrary(const TBGList& library, const TBGList& current);
// Puts the shown records into the order: entry k of current becomes the record that was at
// order[k], and the library's places that current's records held take them in the same
// order, so the library changes as if the contents had moved between those places and
// every other record stays where it was. Only pointers move: no record is copied.
void ApplyOrder(TBGList& library, TBGList& current, const std::vector<int>& order) EXCLUDES(recordsMutex);

struct DropResult {
  std::vector<int> Order;  // as for ApplyOrder
  int FirstMoved = 0;      // the moved rows' new indexes: FirstMoved .. FirstMoved + count - 1
};
// Selected rows (flags by row) taken out and put directly after the unselected row target.
DropResult DropOrder(const std::vector<bool>& selected, int target);

// --- Categories ---

// Whether a name is taken by another category than skip, ignoring ASCII case.
bool CategoryNameTaken(const TBGCategories& categories, std::string_view name, int skip = -1);
// What a name typed for category k (-1: a new one) comes to: Ignore (blank, or k's own name
// unchanged), Refused with the message for the user (another category has it, in any letter
// case), or Accepted with the name trimmed.
struct CategoryNaming {
  enum Outcome { Ignore, Refused, Accepted } Result = Ignore;
  std::string Name;
  std::string Message;
};
CategoryNaming CheckCategoryName(const TBGCategories& categories, std::string_view typed, int k = -1);
// Said under a category name as it is typed: whether it fits (letters outside the code
// page take more room than one), empty when it does.
std::string CategoryNameNote(std::string_view typed);
// Appends a category named by the first 30 characters; false when 100 exist.
bool CreateCategory(TBGCategories& categories, std::string_view name);
// Deletes category k (>= 1): its backgrounds go to category 0, later indexes move down,
// Current keeps naming the same category (0 when it was k).
void DeleteCategory(TBGCategories& categories, TBGList& library, int k) EXCLUDES(recordsMutex);
// Exchanges categories a and b (neither 0), with every background and Current following.
void ExchangeCategories(TBGCategories& categories, TBGList& library, int a, int b) EXCLUDES(recordsMutex);
// How many backgrounds are in each category.
std::vector<int> CategoryCounts(const TBGList& library, int count);

// --- Options: order utilities and statistics ---

// The shown backgrounds in reverse order, or shuffled (a forward Fisher-Yates shuffle with
// a uniform draw: every order equally likely); the library follows as for ApplyOrder.
void ReverseBackgrounds(TBGList& library, TBGList& current);
template <class Random>
std::vector<int> ShuffleOrder(int n, Random& random) {
  std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < n; ++i) {
    std::uniform_int_distribution<int> pick(i, n - 1);
    const int j = pick(random);
    if (j != i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
  }
  return order;
}

// The overview table: nine rows of caption and data (two rows empty).
std::vector<std::pair<std::string, std::string>> OverviewRows(const TBGList& library, const TBGList& current,
                                                              int categoryCount);
enum class StatsView { Categories = 1, Dimensions, ImageTypes, ImageSizes, Positions, Titles };
// The records counted per key of the view, in the order keys are first met; keys that differ
// only in ASCII letter case count together, "=" in a key reads "-".
std::vector<std::pair<std::string, int>> CountByKey(const TBGList& list, StatsView view,
                                                    const TBGCategories& categories);
// Every view's counts at once, each record visited once (views in their order, from 1).
constexpr int kStatsViewCount = 6;
std::array<std::vector<std::pair<std::string, int>>, kStatsViewCount> CountAllViews(const TBGList& list,
                                                                                    const TBGCategories& categories);
struct PieSlice {
  std::string Label;
  int Value = 0;
  double Percent = 0;
};
// The pie's slices in ascending order of value, those below 2 % of the total merged into
// one slice "Others".
std::vector<PieSlice> PieSlices(const std::vector<std::pair<std::string, int>>& counts);
// A slice's mark: "JPEG: 1,234 (45.6%)".
std::string SliceMark(const PieSlice& slice);

// --- Renaming ---

extern const char* const kForbiddenNameChars;  // \/:*?"<>|
bool IsValidFileName(std::string_view name);
// base with every "#" replaced by the number, padded with zeros to at least digits.
std::string NumberedName(int64_t number, int digits, std::string_view base);

// A single rename to the answer of the input box. Nothing happens for an empty answer or
// the same title in any letter case; the record follows a renamed file. error is the
// message for the user when the file was not renamed; false then.
bool RenameBackground(TBGItem& item, std::string_view answer, IFileSystem& fs, std::string& error)
    EXCLUDES(recordsMutex);
// Why the batch rename dialog's base cannot be taken, or nothing.
std::optional<std::string> BatchBaseProblem(std::string_view base);
// Names every record from the base, counting from start and skipping names that exist;
// returns the old full names of the files that could not be renamed.
std::vector<std::string> BatchRename(const std::vector<TBGItem*>& items, std::string_view base, int64_t start,
                                     int digits, IFileSystem& fs) EXCLUDES(recordsMutex);

}  // namespace tap
