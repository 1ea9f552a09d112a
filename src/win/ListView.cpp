/*
 * Fills and reads report lists through list-view messages, converting between UTF-8 and the
 * control's wide text. A row must first exist through SetListItem before SetListCell can write its
 * other columns.
 */
#include "win/ListView.h"

#include <commctrl.h>

#include <algorithm>

#include "win/Dialog.h"
#include "win/Win32Util.h"

namespace tap::win {

void AddListColumns(HWND list, const std::vector<std::pair<const char*, int>>& columns) {
  const int dpi = WindowDpi(list);
  for (size_t i = 0; i < columns.size(); ++i) {
    std::wstring text = ToWide(columns[i].first);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text.data();
    // A width of 100 becomes 150 at 144 dpi.
    col.cx = MulDiv(columns[i].second, dpi, 96);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }
}

void SetListItem(HWND list, int row, std::string_view text, std::optional<int> image) {
  std::wstring wide = ToWide(text);
  LVITEMW item{};
  // Without an image the mask leaves LVIF_IMAGE out, so a row that already has a picture keeps it.
  item.mask = LVIF_TEXT | (image ? LVIF_IMAGE : 0);
  item.iItem = row;
  item.iImage = image.value_or(0);
  item.pszText = wide.data();
  // With three rows, row 2 is rewritten and row 3 is inserted as a new last one.
  const bool add = row >= static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  SendMessageW(list, add ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SetListCell(HWND list, int row, int column, std::string_view text) {
  std::wstring wide = ToWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string ListCellText(HWND list, int row, int column) {
  // The control copies as much as fits and says how much that was; a cut copy asks again.
  for (size_t room = 256;; room *= 4) {
    std::wstring text(room, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(room);
    const size_t n = static_cast<size_t>(
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    // A copy that fills the buffer may have been cut: 255 characters in a room of 256 lead to
    // another try with 1024. At 65536 the loop stops and accepts what it got, at most 65535
    // characters.
    if (n + 1 < room || room >= 65536) return FromWide(std::wstring_view(text.c_str(), std::min(n, room - 1)));
  }
}

}  // namespace tap::win
