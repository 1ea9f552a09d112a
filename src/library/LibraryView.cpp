// The library window's rows: what Find matches, a column's text, a row's colour, the
// status line and what a preview tells of a record.
#include "library/LibraryLogic.h"

#include <array>
#include <optional>
#include <string>

#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/PictureLoader.h"

namespace tap {

bool MatchesFind(std::string_view text, std::string_view where) {
  const std::string t = LowerAscii(TrimBlanks(text));
  if (t.empty()) return false;
  return LowerAscii(TrimBlanks(where)).find(t) != std::string::npos;
}

std::string CategoryName(const TBGCategories& categories, int32_t index) {
  if (index < 0 || index >= kMaxCategories) return {};
  return categories.Names[static_cast<size_t>(index)].Text();
}

void FindBackgrounds(const TBGList& library, const TBGCategories& categories, std::string_view text, TBGList& found) {
  found.Clear();
  const std::string t = LowerAscii(TrimBlanks(text));
  if (t.empty()) return;
  // Each category's verdict once, not once per record.
  std::array<bool, kMaxCategories> categoryMatches{};
  for (int i = 0; i < kMaxCategories; ++i)
    categoryMatches[static_cast<size_t>(i)] = MatchesFind(t, CategoryName(categories, i));
  std::string title;
  for (TBGItem* item : library) {
    title = LowerAscii(TrimBlanks(item->Title()));
    const bool byCategory =
        item->Category >= 0 && item->Category < kMaxCategories && categoryMatches[static_cast<size_t>(item->Category)];
    if (byCategory || title.find(t) != std::string::npos) found.Add(item);
  }
}

std::string ColumnText(const TBGItem& item, ColumnKind column, const TBGCategories& categories) {
  return LibraryColumnOf(column).Text(item, categories);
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
    RecordsLock lock;
    const bool known = int64_t{item.Width} * item.Height > 0;
    if (loaded == known) return false;
    fresh = item;
  }
  // The file is read outside the lock, as the workers read theirs: a slow disk must not
  // hold up the rows being painted.
  ReadBGInfo(fresh, fresh.FileName, fs);
  if (!loaded) fresh.Width = fresh.Height = 0;
  RecordsLock lock;
  item.FileSize = fresh.FileSize;
  item.Width = fresh.Width;
  item.Height = fresh.Height;
  UpdateBGTexts(item);
  return true;
}

}  // namespace tap
