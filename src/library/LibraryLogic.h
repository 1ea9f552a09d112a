// What the Background Library window decides: finding, cell texts, row colours, the
// status and command states, the Add Background Wizard's Finish and merge, deleting,
// sorting by a column, moving rows by a drop, and renaming files.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Records.h"

namespace tap {

// Records shared with workers are read and written only under this lock: row painting
// and the tray's commands take it per read, a worker per record it rewrites and per
// record it appends.
std::unique_lock<std::recursive_mutex> LockRecords();

// --- Showing ---

// Whether the trimmed text occurs in the trimmed target, ignoring the case of A to Z; a
// blank text matches nothing.
bool MatchesFind(std::string_view text, std::string_view where);
// The category's name, or empty for an index outside the table.
std::string CategoryName(const TBGCategories& categories, int32_t index);
// Points found at every record whose title or category name matches, in library order.
void FindBackgrounds(const TBGList& library, const TBGCategories& categories, std::string_view text,
                     TBGList& found);
// A cell's text by its column's caption.
std::string ColumnText(const TBGItem& item, const std::string& caption, const TBGCategories& categories);

// Row backgrounds as Windows colours ($00BBGGRR).
constexpr uint32_t kRowUnreadable = 0xB4FFFF;  // pale yellow
constexpr uint32_t kRowAlternate = 0xFFFFDC;   // pale cyan
constexpr uint32_t kRowWhite = 0xFFFFFF;
// The background of a row, or nothing for the list's own.
std::optional<uint32_t> RowColour(const TBGItem& item, int row, bool altColor);

struct LibraryStatus {
  std::string Totals;     // first panel
  std::string Selection;  // second panel
  bool Delete = false, SetBG = false, Shell = false, ChangeCategory = false, ChangePosition = false,
       Rename = false, Update = false;
  std::string RenameCaption;
};
LibraryStatus StatusFor(int libraryCount, int currentCount, int selected);

// --- Adding ---

// Finish: the records after the highest page shown take the choices on screen.
void FinishWizard(TBGList& working, int highestShown, TBGPos position, int32_t category);
// Moves the working list's records into the library: a file already there (any letter
// case) has its record overwritten in place, others are appended. The working list ends
// empty, owning nothing.
void MergeAdded(TBGList& library, TBGList& working);

// --- Deleting ---

// Removes the records of the selected rows (increasing row indexes of current) from both
// lists, freeing them. Returns the shell's file list: each full name followed by a NUL,
// then one more NUL (only that NUL when the files stay).
std::string DeleteSelected(TBGList& library, TBGList& current, const std::vector<int>& selectedRows, bool alsoFiles);

// --- Sorting and moving ---

// The order a selection sort by the column gives (ascending: the first smallest of the rest
// comes next; descending: the last largest), ties included, found in O(n log n): entry k
// of the result is the row whose record ends at row k.
std::vector<int> SortOrder(const TBGList& current, const std::string& caption, const TBGCategories& categories,
                           bool ascending);
// Puts the shown records into the order: entry k of current becomes the record that was at
// order[k], and the library's places that current's records held take them in the same
// order, so the library changes as if the contents had moved between those places and
// every other record stays where it was. Only pointers move: no record is copied.
void ApplyOrder(TBGList& library, TBGList& current, const std::vector<int>& order);

struct DropResult {
  std::vector<int> Order;  // as for ApplyOrder
  int FirstMoved = 0;      // the moved rows' new indexes: FirstMoved .. FirstMoved + count - 1
};
// Selected rows (flags by row) taken out and put directly after the unselected row target.
DropResult DropOrder(const std::vector<bool>& selected, int target);

// --- Renaming ---

extern const char* const kForbiddenNameChars;  // \/:*?"<>|
bool IsValidFileName(std::string_view name);
// base with every "#" replaced by the number, padded with zeros to at least digits.
std::string NumberedName(int64_t number, int digits, std::string_view base);

// A single rename to the answer of the input box. Nothing happens for an empty answer or
// the same title in any letter case; the record follows a renamed file. error is the
// message for the user when the file was not renamed; false then.
bool RenameBackground(TBGItem& item, std::string_view answer, IFileSystem& fs, std::string& error);
// Why the batch rename dialog's base cannot be taken, or nothing.
std::optional<std::string> BatchBaseProblem(std::string_view base);
// Names every record from the base, counting from start and skipping names that exist;
// returns the old full names of the files that could not be renamed.
std::vector<std::string> BatchRename(const std::vector<TBGItem*>& items, std::string_view base, int64_t start,
                                     int digits, IFileSystem& fs);

}  // namespace tap
