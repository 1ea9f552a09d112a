#include "library/LibraryColumns.h"

#include <array>
#include <utility>

#include "library/LibraryLogic.h"
#include "library/Ranks.h"
#include "model/BGInfo.h"

namespace tap {

namespace {

// The texts are ranked where the records hold them, not copied.
std::vector<int> TitleRanks(const TBGList& list, const TBGCategories&) {
  return TextRanks(GatherKeys(list, [](const TBGItem& i) { return std::string_view(i.Title); }));
}

std::vector<int> FileNameRanks(const TBGList& list, const TBGCategories&) {
  return TextRanks(GatherKeys(list, [](const TBGItem& i) { return std::string_view(i.FileName); }));
}

std::vector<int> CategoryRanks(const TBGList& list, const TBGCategories& categories) {
  std::vector<std::string> names(kMaxCategories + 1);  // the last: no such category
  for (int c = 0; c < kMaxCategories; ++c) names[static_cast<size_t>(c)] = CategoryName(categories, c);
  const std::vector<int> rankOf = TextRanks(std::vector<std::string_view>(names.begin(), names.end()));
  std::vector<int> rank;
  rank.reserve(static_cast<size_t>(list.Count()));
  VisitRecords(list, [&](const TBGItem& item) {
    const bool known = item.Category >= 0 && item.Category < kMaxCategories;
    rank.push_back(rankOf[static_cast<size_t>(known ? item.Category : kMaxCategories)]);
  });
  return rank;
}

std::string PositionText(const TBGItem& item, const TBGCategories&) {
  std::string name;
  GetBGPosName(item.Position, name);
  return name;
}

constexpr std::array<LibraryColumn, 7> kColumns{{
    {ColumnKind::Title, "Title", false, [](const TBGItem& i, const TBGCategories&) { return i.Title; }, TitleRanks},
    {ColumnKind::Type, "Type", false, [](const TBGItem& i, const TBGCategories&) { return i.TypeText; },
     [](const TBGList& list, const TBGCategories&) {
       return FewTextRanks(list, [](const TBGItem& i) -> const std::string& { return i.TypeText; });
     }},
    {ColumnKind::Dimensions, "Dimensions", false, [](const TBGItem& i, const TBGCategories&) { return i.DimText; },
     [](const TBGList& list, const TBGCategories&) {
       return KeyRanks(list, [](const TBGItem& i) { return std::make_pair(i.Width, i.Height); });
     }},
    {ColumnKind::Size, "Size", true, [](const TBGItem& i, const TBGCategories&) { return i.SizeText; },
     [](const TBGList& list, const TBGCategories&) { return KeyRanks(list, [](const TBGItem& i) { return i.FileSize; }); }},
    {ColumnKind::Category, "Category", false,
     [](const TBGItem& i, const TBGCategories& c) { return CategoryName(c, i.Category); }, CategoryRanks},
    {ColumnKind::Position, "Position", false, PositionText,
     [](const TBGList& list, const TBGCategories&) { return KeyRanks(list, [](const TBGItem& i) { return i.Position; }); }},
    {ColumnKind::FileName, "File Name", false, [](const TBGItem& i, const TBGCategories&) { return i.FileName; },
     FileNameRanks},
}};

// A kind's row is found by its number.
constexpr bool InKindOrder() {
  for (size_t i = 0; i < kColumns.size(); ++i)
    if (static_cast<size_t>(kColumns[i].Kind) != i) return false;
  return true;
}
static_assert(InKindOrder(), "the rows follow ColumnKind");

}  // namespace

ColumnKind ColumnKindOf(std::string_view caption) {
  for (const LibraryColumn& column : kColumns)
    if (column.Caption == caption) return column.Kind;
  return ColumnKind::FileName;
}

const LibraryColumn& LibraryColumnOf(ColumnKind kind) { return kColumns[static_cast<size_t>(kind)]; }

}  // namespace tap
