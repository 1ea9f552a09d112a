#include "library/LibraryColumns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "library/LibraryLogic.h"
#include "library/Ranks.h"
#include "model/BGInfo.h"

namespace tap {

namespace {

void TitleRanks(const TBGList& list, const TBGCategories&, SortScratch& s) {
  TextRanks(
      list, [](const TBGItem& i) { return i.Title(); }, s);
}

void FileNameRanks(const TBGList& list, const TBGCategories&, SortScratch& s) {
  TextRanks(
      list, [](const TBGItem& i) { return std::string_view(i.FileName); }, s);
}

void TypeRanks(const TBGList& list, const TBGCategories&, SortScratch& s) { FewTextRanks(list, TypeText, s); }

// A signed number as an unsigned one of the same order.
uint64_t Ordered(int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }

// Width first, then height. The pair is numbered within the ranges the library's widths
// and heights span, which keeps it narrow enough to be ranked by a table or packed with
// its row for the radix passes.
void DimensionRanks(const TBGList& list, const TBGCategories&, SortScratch& s) {
  GatherKeys(
      list, [](const TBGItem& i) { return Ordered(i.Width) << 32 | Ordered(i.Height); }, s.Keys);
  if (!s.Keys.empty()) {
    uint64_t wLo = UINT64_MAX, wHi = 0, hLo = UINT64_MAX, hHi = 0;
    for (uint64_t k : s.Keys) {
      wLo = std::min(wLo, k >> 32), wHi = std::max(wHi, k >> 32);
      hLo = std::min(hLo, k & 0xFFFFFFFFu), hHi = std::max(hHi, k & 0xFFFFFFFFu);
    }
    const uint64_t heights = hHi - hLo + 1;
    if (wHi - wLo < UINT64_MAX / heights)
      for (uint64_t& k : s.Keys) k = ((k >> 32) - wLo) * heights + ((k & 0xFFFFFFFFu) - hLo);
  }
  IntegerRanks(s);
}

void SizeRanks(const TBGList& list, const TBGCategories&, SortScratch& s) {
  GatherKeys(
      list, [](const TBGItem& i) { return Ordered(i.FileSize); }, s.Keys);
  IntegerRanks(s);
}

// A position is one byte: gathered as it is (into memory the replay of ties uses next)
// and ranked by a table of all 256, with no wide keys in between.
void PositionRanks(const TBGList& list, const TBGCategories&, SortScratch& s) {
  GatherKeys(
      list, [](const TBGItem& i) { return uint32_t{i.Position}; }, s.Bucket);
  TableRanks(s.Bucket, 0, 255, s);
}

// The category names are ranked once, each record taking its category's rank.
void CategoryRanks(const TBGList& list, const TBGCategories& categories, SortScratch& s) {
  SortScratch names;
  std::vector<std::string> texts(kMaxCategories + 1);  // the last: no such category
  for (int c = 0; c < kMaxCategories; ++c) texts[static_cast<size_t>(c)] = CategoryName(categories, c);
  TextRanks(texts, names);
  GatherKeys(
      list,
      [&names](const TBGItem& item) {
        const bool known = item.Category >= 0 && item.Category < kMaxCategories;
        return names.Rank[static_cast<size_t>(known ? item.Category : kMaxCategories)];
      },
      s.Rank);
}

std::string PositionText(const TBGItem& item, const TBGCategories&) {
  std::string name;
  GetBGPosName(item.Position, name);
  return name;
}

constexpr std::array<LibraryColumn, 7> kColumns{{
    {ColumnKind::Title, "Title", false, [](const TBGItem& i, const TBGCategories&) { return std::string(i.Title()); },
     TitleRanks},
    {ColumnKind::Type, "Type", false, [](const TBGItem& i, const TBGCategories&) { return std::string(TypeText(i)); },
     TypeRanks},
    {ColumnKind::Dimensions, "Dimensions", false, [](const TBGItem& i, const TBGCategories&) { return DimText(i); },
     DimensionRanks},
    {ColumnKind::Size, "Size", true, [](const TBGItem& i, const TBGCategories&) { return SizeText(i); }, SizeRanks},
    {ColumnKind::Category, "Category", false,
     [](const TBGItem& i, const TBGCategories& c) { return CategoryName(c, i.Category); }, CategoryRanks},
    {ColumnKind::Position, "Position", false, PositionText, PositionRanks},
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
