// The library window: the list (its columns, rows, selection, sorting and moving rows by dragging).
#include "library/Form_BGLib.h"
#include "library/Form_BGLibShared.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "library/Form_AddBG.h"
#include "library/Form_LibOption.h"
#include "library/Form_WorkDialogs.h"
#include "library/Form_Boxes.h"
#include "library/Form_ChgBGPos.h"
#include "library/Form_ChgCateg.h"
#include "library/Form_DelBG.h"
#include "library/Form_RenFail.h"
#include "library/Form_Rename.h"
#include "library/LibraryLogic.h"
#include "model/AppIds.h"
#include "model/BGInfo.h"
#include "model/Defaults.h"
#include "model/PictureFormats.h"
#include "model/RecordFiles.h"
#include "model/Text.h"
#include "render/PictureLoader.h"
#include "resources/resource.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/InputBox.h"
#include "win/MessageBoxes.h"
#include "win/PicturePreview.h"
#include "win/StatusBar.h"
#include "win/Win32Util.h"

namespace tap {

using namespace bglib;

// --- The list ---

void TFrmBGLib::SetupColumns() {
  HWND list = List();
  columns_.clear();
  int k = 0;
  // Columns already in the control are overwritten in place, missing ones are inserted and surplus
  // ones deleted. With 5 there and 3 now visible, 0 to 2 are set again and 4 and 3 go.
  const int existing = Header_GetItemCount(ListView_GetHeader(list));
  for (const TLibColumn& c : env_.Options->Columns) {
    if (!c.Visible) continue;
    std::string caption = c.Caption.Text();
    std::wstring wide = win::ToWide(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = wide.data();
    // At 144 dpi a stored width of 100 becomes 150 pixels. The first column gets the thumbnails'
    // room on top, which SaveColumnWidths takes off again.
    col.cx = MulDiv(ShownColumnWidth(c), Dpi(), 96) + (k == 0 ? ThumbnailRoom() : 0);  // stored at 96 dpi
    const ColumnKind kind = ColumnKindOf(caption);
    col.fmt = LibraryColumnOf(kind).AlignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (k < existing)
      SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&col));
    else
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&col));
    columns_.push_back(kind);
    ++k;
  }
  // From the last one down, because deleting a column shifts the indexes of those after it.
  for (int i = existing - 1; i >= k; --i) SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
  // The marks go by column index, as columns_ does, so both must have the same length before
  // SortMark or LVColumnClick looks into them.
  sortMark_.assign(columns_.size(), 0);
  HWND header = ListView_GetHeader(list);
  for (int i = 0; i < k; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    // A reused column keeps its header's format, so an arrow from an earlier sort would otherwise
    // stay on a column whose mark is now 0.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

// The widths the user gave the columns; in thumbnail view the first column also holds the
// thumbnails' room, which is not the user's.
namespace {
// Calls f(column, k) for each column the list shows, k its place in the list.
template <class F>
void ForShownColumns(TLibOption& options, int shown, F f) {
  int k = 0;
  for (TLibColumn& c : options.Columns) {
    if (!c.Visible) continue;
    // The options may already show more columns than the list has; f must not be given an index
    // the list lacks.
    if (k >= shown) break;
    f(c, k++);
  }
}
}  // namespace

// ThumbnailRoom answers for the view in force, so this must run before thumbView_ or the
// thumbnails' image list changes; otherwise the first column would be stored too wide or too
// narrow.
void TFrmBGLib::SaveColumnWidths() {
  const int room = ThumbnailRoom();
  ForShownColumns(*env_.Options, ColumnCount(), [&](TLibColumn& c, int k) {
    const int width =
        static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(k), 0)) - (k == 0 ? room : 0);
    // A column dragged shut, or a first column no wider than the room, keeps its stored width. At
    // 144 dpi, 150 pixels are stored as 100.
    if (width > 0) c.Width = MulDiv(width, 96, Dpi());
  });
}

void TFrmBGLib::RestoreColumnWidths() {
  const int room = ThumbnailRoom();
  ForShownColumns(*env_.Options, ColumnCount(), [&](const TLibColumn& c, int k) {
    SendMessageW(List(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(k),
                 MulDiv(ShownColumnWidth(c), Dpi(), 96) + (k == 0 ? room : 0));
  });
}

void TFrmBGLib::RefreshList() {
  HWND list = List();
  // The list's item count must equal CurrentList's, as rows are used as indexes into it. The flag
  // keeps the scroll position.
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(env_.CurrentList().Count()), LVSICF_NOSCROLL);
  // A new order with the same count changes nothing the control can notice, so the rows in sight
  // are painted again from the records.
  InvalidateRect(list, nullptr, FALSE);
  UpdateStatus();
}

void TFrmBGLib::EmptyList() {
  // The rows go without a word to the preview: an owner-data list tells of no change.
  SendMessageW(List(), LVM_SETITEMCOUNT, 0, 0);
  // A preview still waiting for its timer would otherwise come up for a row that is gone.
  KillTimer(Handle(), kPreviewTimer);
  ClearPreview();
}

void TFrmBGLib::RebuildCurrentList() {
  // The control is emptied first, so it asks for no row while the current list is being filled
  // again.
  EmptyList();
  // The box holds the categories, then one more item, then the find results. With 5 categories, 0
  // to 4 are categories and 6 is the find results.
  const int found = env_.Categories->Count + 1;
  if (CategoryItem() == found) {
    Find();
    return;
  }
  FilterByCategory(env_.LibraryList(), env_.CurrentList(), env_.Categories->Current);
  RefreshList();
}

void TFrmBGLib::Find() {
  // CB_SETCURSEL sends no selection-change notification, so setting the box here does not start
  // another rebuild.
  SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(env_.Categories->Count + 1), 0);
  EmptyList();
  FindBackgrounds(env_.LibraryList(), *env_.Categories, win::ItemText(Handle(), IDC_LIB_FIND), env_.CurrentList());
  RefreshList();
}

void TFrmBGLib::ChooseCategoryItem(int item) {
  SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  const int n = env_.Categories->Count;
  if (item == n + 1) {
    Find();  // "Find Now" is always enabled
    return;
  }
  // The item just after the categories, and a box with no selection (-1), both give -1: no single
  // category.
  env_.Categories->Current = item >= 0 && item < n ? item : -1;
  RebuildCurrentList();
}

void TFrmBGLib::UpdateStatus() {
  // Without a window there are no status panels or buttons to fill.
  if (!Handle()) return;
  const int selected = static_cast<int>(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0));
  int total = 0;
  {
    // The lock covers the count alone and is released before any window is sent a message.
    RecordsLock lock;  // a search may be appending
    total = env_.Library->Count();
  }
  const LibraryStatus s = StatusFor(total, env_.CurrentList().Count(), selected);
  win::SetStatusText(status_, 0, s.Totals);
  win::SetStatusText(status_, 1, s.Selection);
  win::SetEnabled(GetDlgItem(Handle(), IDC_LIB_DELETE), s.Delete);
  PopLib_SetBG->Enabled = PopLib_ShellOpen->Enabled = PopLib_ShellEdit->Enabled = s.SetBG;
  PopLib_ChgCateg->Enabled = s.ChangeCategory;
  PopLib_ChgBGPos->Enabled = s.ChangePosition;
  PopLib_Rename->Caption = s.RenameCaption;
  PopLib_Rename->Enabled = s.Rename;
  PopLib_Del->Enabled = s.Delete;
  PopLib_Update->Enabled = s.Update;
}

std::vector<int> TFrmBGLib::SelectedRows() const {
  std::vector<int> rows;
  HWND list = List();
  // The search begins after the row given, so -1 includes row 0. The rows come out in ascending
  // order, and -1 ends the loop.
  for (int i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  return rows;
}

void TFrmBGLib::SelectRows(const std::vector<int>& rows) {
  HWND list = List();
  // Index -1 stands for all the rows: the old selection goes first, so that exactly the given rows
  // end up selected.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

std::string TFrmBGLib::CellText(int row, int column) const {
  // Held over both the range check and the reading, so the row cannot vanish between them. The
  // text is returned by value and needs no lock afterwards.
  RecordsLock lock;
  if (row < 0 || row >= env_.Current->Count()) return {};
  return ColumnText(*(*env_.Current)[row], ColumnKindAt(column), *env_.Categories);
}

std::string TFrmBGLib::StatusText(int panel) const {
  char text[256] = {};
  SendMessageW(status_, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text));
  return text;
}

const TBitmap* TFrmBGLib::Preview() const { return win::PreviewPicture(GetDlgItem(Handle(), IDC_LIB_PREVIEW)); }

// --- Sorting and moving ---

int TFrmBGLib::SortMark(int column) const {
  return column >= 0 && column < ColumnCount() ? sortMark_[static_cast<size_t>(column)] : 0;
}

void TFrmBGLib::LVColumnClick(int column) {
  if (env_.CurrentList().Count() == 0 || column < 0 || column >= ColumnCount()) return;
  HWND list = List();
  // An owner-data list keeps its selection by row number, so after the sort it would lie on other
  // backgrounds.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  int& mark = sortMark_[static_cast<size_t>(column)];
  // At most one column has a mark. A column that has one needs no clearing of the others, as they
  // are 0 already.
  if (mark == 0) std::fill(sortMark_.begin(), sortMark_.end(), 0);
  // Clicks on one column give 1, 2, 1, 2 and so on; 1 is the up arrow and the first order, 2 the
  // reverse. Coming back from another column starts at 1 again.
  mark = mark == 1 ? 2 : 1;
  HWND header = ListView_GetHeader(list);
  for (int i = 0; i < ColumnCount(); ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (sortMark_[static_cast<size_t>(i)] == 1) item.fmt |= HDF_SORTUP;
    if (sortMark_[static_cast<size_t>(i)] == 2) item.fmt |= HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ApplyOrder(env_.LibraryList(), env_.CurrentList(),
             sorter_.Order(env_.CurrentList(), ColumnKindAt(column), *env_.Categories, mark == 1));
  RefreshList();
}

bool TFrmBGLib::LVDragDrop(int target) {
  const int n = env_.CurrentList().Count();
  // Sized by the current list, which the control's row count matches, so each selected row has its
  // place here.
  std::vector<bool> selected(static_cast<size_t>(n));
  for (int row : SelectedRows()) selected[static_cast<size_t>(row)] = true;
  // Refuses a drop outside the rows, where RowUnder gives -1, and one on a row that is itself
  // being moved.
  if (target < 0 || target >= n || selected[static_cast<size_t>(target)]) return false;
  const DropResult drop = DropOrder(selected, target);
  const int moved = static_cast<int>(std::count(selected.begin(), selected.end(), true));
  ApplyOrder(env_.LibraryList(), env_.CurrentList(), drop.Order);
  // The moved rows stay selected; their preview and record check do not run for that.
  suppressPreview_ = true;
  // The moved rows lie together from FirstMoved on: with two moved and FirstMoved 3, rows 3 and 4
  // are selected.
  std::vector<int> rows;
  for (int i = 0; i < moved; ++i) rows.push_back(drop.FirstMoved + i);
  SelectRows(rows);
  // The list sends its state changes while SelectRows is still running, so the flag has to last
  // until it returns.
  suppressPreview_ = false;
  RefreshList();
  return true;
}

int TFrmBGLib::RowUnder(POINT screen) const {
  HWND list = List();
  LVHITTESTINFO hit{};
  hit.pt = screen;
  // The hit test takes client coordinates, while the drag gives screen ones.
  ScreenToClient(list, &hit.pt);
  const int row = static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

void TFrmBGLib::DragMove(POINT screen) {
  const int row = RowUnder(screen);
  const bool accepted =
      row >= 0 && !(SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED);
  const int target = accepted ? row : -1;
  // Repaints only when the marked row changes, not at each mouse move; -1 means that no row is
  // marked.
  if (target != dropTarget_) {
    dropTarget_ = target;
    InvalidateRect(List(), nullptr, FALSE);
  }
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(accepted ? IDC_ARROW : IDC_NO)));
}

void TFrmBGLib::EndDrag(bool drop, POINT screen) {
  if (!dragging_) return;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and a
  // call that came back here from it would return at the check above.
  dragging_ = false;
  // Taken afresh from the drop point, not from dropTarget_; LVDragDrop makes its own check of the
  // row.
  const int target = RowUnder(screen);
  dropTarget_ = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  InvalidateRect(List(), nullptr, FALSE);
  if (drop) LVDragDrop(target);
}

}  // namespace tap
