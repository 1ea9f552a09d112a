// The library list's columns: one row each (its caption, alignment, cell text and sort
// key). A stored caption is mapped to its kind once, when the columns are set up from the
// options; everything else reads the kind's row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Definitions.h"
#include "model/Records.h"

namespace tap {

struct SortScratch;

enum class ColumnKind : uint8_t { Title, Type, Dimensions, Size, Category, Position, FileName };

struct LibraryColumn {
  ColumnKind Kind;
  std::string_view Caption;  // as liboption.cfg stores it
  bool AlignRight;
  std::string (*Text)(const TBGItem& item, const TBGCategories& categories);
  // Each row's rank by this column's key (equal keys share one) into scratch.Rank, or
  // where no two keys are equal the rows in their keys' order into scratch.Order (Rank
  // left empty); under the records' lock.
  void (*Ranks)(const TBGList& list, const TBGCategories& categories, SortScratch& scratch);
};

// The kind a stored caption names; a caption no column has shows the file name.
ColumnKind ColumnKindOf(std::string_view caption);
const LibraryColumn& LibraryColumnOf(ColumnKind kind);

}  // namespace tap
