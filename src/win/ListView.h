// Report lists: columns scaled to the window, cells written and read as UTF-8.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tap::win {

// Report-list columns of widths given at 96 dpi, shown at the window's.
void AddListColumns(HWND list, const std::vector<std::pair<const char*, int>>& columns);

// A report list's first cell of a row (and its image), the row added when it lies past the
// end; another cell of the row; and a cell's text.
void SetListItem(HWND list, int row, std::string_view text, std::optional<int> image = std::nullopt);
void SetListCell(HWND list, int row, int column, std::string_view text);
std::string ListCellText(HWND list, int row, int column);

}  // namespace tap::win
