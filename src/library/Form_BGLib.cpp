#include "library/Form_BGLib.h"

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
#include "win/Win32Util.h"

namespace tap {

namespace {
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT kPreviewDelayMs = 60;  // arrowing through the list decodes only where it stops

// Columns to the right of the list keep their distance to the window's right edge.
constexpr int kRightColumn[] = {IDC_LIB_FIND_LABEL, IDC_LIB_FIND,   IDC_LIB_FIND_NOW, IDC_LIB_CATEG,
                                IDC_LIB_PREVIEW,    IDC_LIB_MANCATEG, IDC_LIB_ADD,    IDC_LIB_DELETE,
                                IDC_LIB_SEARCH,     IDC_LIB_OPTIONS, IDC_LIB_WATCH,  IDC_LIB_THUMBS};
// Thumbnails' largest side at 96 dpi, and the decoded ones memory keeps (some screens' worth).
constexpr int kThumbnailEdge = 128;
constexpr size_t kThumbnailMemory = 48u << 20;
}  // namespace

TFrmBGLib::TFrmBGLib(LibraryEnv env) : env_(std::move(env)) { win::RegisterPicturePreview(); }

TFrmBGLib::~TFrmBGLib() { Close(); }

bool TFrmBGLib::Show() {
  if (!CreateModeless(IDD_BGLIB, nullptr)) return false;
  ShowWindow(Handle(), SW_SHOWMAXIMIZED);
  SetForegroundWindow(Handle());
  return true;
}

HWND TFrmBGLib::List() const { return GetDlgItem(Handle(), IDC_LIB_LIST); }

// --- Creation and layout ---

void TFrmBGLib::FormCreate() {
  // The window as its template lays it out (at the dialog font and the display's DPI) is
  // as low as it may get, or the buttons anchored below would run into those above; only
  // the list may give up width, down to a narrow column.
  // A window is made no larger than the screen: on a small screen at a large scale it is
  // smaller than its template, whose controls are still where the template put them. They
  // are anchored as laid out for the template's size, and moved in.
  RECT made, listRect, client;
  GetWindowRect(Handle(), &made);
  GetWindowRect(List(), &listRect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&listRect), 2);
  GetClientRect(Handle(), &client);
  const SIZE laidOut = win::TemplateClientSize(Handle(), IDD_BGLIB);
  const LONG spareWidth = std::max<LONG>(0, listRect.right - listRect.left - MulDiv(200, Dpi(), 96));
  minSize_ = {made.right - made.left + laidOut.cx - client.right - spareWidth,
              made.bottom - made.top + laidOut.cy - client.bottom};
  win::SetAppWindow(Handle());
  HICON icon = LoadIconA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP));
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_LIB_STATUS)), GetModuleHandleW(nullptr),
                            nullptr);
  SetStatusParts();

  HWND list = List();
  const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.Images));

  // The list ends above the status bar, whatever its height.
  RECT bar;
  GetWindowRect(status_, &bar);
  const int bottom = laidOut.cy - (bar.bottom - bar.top) - MulDiv(6, Dpi(), 96);
  SetWindowPos(list, nullptr, 0, 0, listRect.right - listRect.left, bottom - listRect.top, SWP_NOMOVE | SWP_NOZORDER);

  anchors_.Add(list, win::akLeft | win::akTop | win::akRight | win::akBottom, laidOut);
  for (int id : kRightColumn) anchors_.Add(GetDlgItem(Handle(), id), win::akRight | win::akTop, laidOut);
  for (int id : {IDC_LIB_HELP, IDC_LIB_CLOSE})
    anchors_.Add(GetDlgItem(Handle(), id), win::akRight | win::akBottom, laidOut);
  Layout();

  BuildPopup();
  SetupColumns();
  RefreshList();
  FillCategoryBox();
  DragAcceptFiles(Handle(), TRUE);  // pictures and folders dragged from the shell
  idleId_ = win::AddIdleUpdater([this] { UpdateStatus(); });
  if (env_.FileSystem && LoadThumbnailView(*env_.FileSystem, env_.DataPath)) SetThumbnailView(true);
}

// --- Thumbnails ---

void TFrmBGLib::SetThumbnailView(bool on) {
  CheckDlgButton(Handle(), IDC_LIB_THUMBS, on ? BST_CHECKED : BST_UNCHECKED);
  if (on == thumbView_) return;
  SaveColumnWidths();  // those of the list being left
  thumbView_ = on;
  HWND list = List();
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  if (on) {
    StartThumbnails();
  } else {
    StopThumbnails();
  }
  // The room first, so the icon view is laid out with it from the start.
  GiveThumbnailsRoom();
  SetWindowLongPtrW(list, GWL_STYLE, (style & ~LONG_PTR{LVS_TYPEMASK}) | (on ? LVS_ICON : LVS_REPORT));
  GiveThumbnailsRoom();
  if (!on) RestoreColumnWidths();
  SendMessageW(list, LVM_ARRANGE, LVA_DEFAULT, 0);
  // The focused row stays in sight across the change.
  const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (focused >= 0) SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused), FALSE);
  InvalidateRect(list, nullptr, TRUE);
  if (env_.FileSystem) SaveThumbnailView(*env_.FileSystem, env_.DataPath, on);
}

void TFrmBGLib::StartThumbnails() {
  const int edge = MulDiv(kThumbnailEdge, Dpi(), 96);
  thumbSpace_ = ImageList_Create(edge, edge, ILC_COLOR32, 1, 0);
  if (!env_.FileSystem) return;
  thumbs_ = std::make_unique<ThumbnailCache>(*env_.FileSystem, env_.DataPath + kThumbnailFileName, edge,
                                             kThumbnailMemory);
  // One worker per core, each below the user's work (its reads too); a worker's news is
  // one posted message at a time, however many thumbnails it brings. The workers are
  // stopped and waited for before the window goes (StopThumbnails).
  loader_ = std::make_unique<ThumbnailLoader>(
      *env_.FileSystem, *thumbs_, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
      0xFF000000u | GetSysColor(COLOR_WINDOW), [] { SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN); },
      [this] {
        if (!readyPosted_.exchange(true)) PostMessageW(Handle(), kWmThumbnailsReady, 0, 0);
      });
}

void TFrmBGLib::GiveThumbnailsRoom() {
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(thumbSpace_));
  if (!thumbSpace_) return;
  int edge = 0, unused = 0;
  ImageList_GetIconSize(thumbSpace_, &edge, &unused);
  SendMessageW(List(), LVM_SETICONSPACING, 0, MAKELPARAM(edge + MulDiv(24, Dpi(), 96), edge + MulDiv(44, Dpi(), 96)));
}

void TFrmBGLib::StopThumbnails() {
  if (loader_) loader_->Stop();
  loader_.reset();
  if (thumbs_) SaveLibraryThumbnails(*thumbs_, *env_.Library);
  thumbs_.reset();
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
  if (thumbSpace_) ImageList_Destroy(thumbSpace_);
  thumbSpace_ = nullptr;
}

void TFrmBGLib::DrawThumbnail(const NMLVCUSTOMDRAW& cd) {
  const int row = static_cast<int>(cd.nmcd.dwItemSpec);
  if (row < 0 || row >= env_.Current->Count() || !thumbs_) return;
  std::string path;
  int icon;
  {
    auto lock = LockRecords();
    path = (*env_.Current)[row]->FileName;
    icon = FormatIcon(path);
  }
  RECT box{};
  box.left = LVIR_ICON;
  if (!SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box))) return;
  const int edge = thumbs_->Edge();
  const int x = box.left + (box.right - box.left - edge) / 2, y = box.top + (box.bottom - box.top - edge) / 2;
  HDC dc = cd.nmcd.hdc;
  // The list paints the picture's room itself (black, with no picture of its own to put
  // there); the thumbnail and its selection ring replace that.
  RECT ring{x - 3, y - 3, x + edge + 3, y + edge + 3};
  FillRect(dc, &ring, GetSysColorBrush(COLOR_WINDOW));
  const ThumbnailPtr thumb = thumbs_->Find(path);
  if (!thumb) wanted_.push_back(path);
  if (thumb && !thumb->Unreadable) {
    const TBitmap& p = thumb->Picture;
    win::PaintBitmap(dc, p, x + (edge - p.Width) / 2, y + (edge - p.Height) / 2);
  } else {
    // Not made yet, or unreadable: a frame with the picture type's mark; an unreadable one
    // greyed, as its row is marked in the list of details.
    RECT frame{x + edge / 8, y + edge / 8, x + edge - edge / 8, y + edge - edge / 8};
    FillRect(dc, &frame, GetSysColorBrush(thumb ? COLOR_3DSHADOW : COLOR_3DFACE));
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
    int iconW = 0, iconH = 0;
    if (env_.Images && icon >= 0 && ImageList_GetIconSize(env_.Images, &iconW, &iconH))
      ImageList_Draw(env_.Images, icon, dc, x + (edge - iconW) / 2, y + (edge - iconH) / 2, ILD_TRANSPARENT);
  }
  if (cd.nmcd.uItemState & CDIS_SELECTED) {
    HBRUSH b = GetSysColorBrush(COLOR_HIGHLIGHT);
    for (int i = 0; i < 3; ++i, InflateRect(&ring, -1, -1)) FrameRect(dc, &ring, b);
  }
}

void TFrmBGLib::SetStatusParts() {
  const int parts[] = {MulDiv(300, Dpi(), 96), MulDiv(600, Dpi(), 96)};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

void TFrmBGLib::OnDpiChanged(int oldDpi, int newDpi) {
  anchors_.Rescale(oldDpi, newDpi);
  minSize_ = {MulDiv(minSize_.cx, newDpi, oldDpi), MulDiv(minSize_.cy, newDpi, oldDpi)};
  SetStatusParts();
  // The pictures of the list, the category box and the dialogs opened from here.
  env_.Images = win::SharedImageList(newDpi);
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.Images));
  SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(env_.Images));
  if (thumbView_) {  // thumbnails of the new size, and their cache
    StopThumbnails();
    StartThumbnails();
    GiveThumbnailsRoom();
  }
  ShowPreview();
}

void TFrmBGLib::Layout() {
  anchors_.Apply();
  SendMessageW(status_, WM_SIZE, 0, 0);
}

void TFrmBGLib::BuildPopup() {
  PopLib.Clear();
  PopLib_SetBG = &PopLib.Add("Set as Background", [this] { PopLib_SetBGClick(); });
  PopLib_SetBG->Shortcut = "F8";
  PopLib.AddSeparator();
  PopLib_ShellOpen = &PopLib.Add("Shell Open", [this] { PopLib_ShellClick("open"); });
  PopLib_ShellOpen->Default = true;
  PopLib_ShellEdit = &PopLib.Add("Shell Edit", [this] { PopLib_ShellClick("edit"); });
  PopLib_Rename = &PopLib.Add("Rename...", [this] { PopLib_RenameClick(); });
  PopLib_Rename->Shortcut = "F2";
  PopLib_Del = &PopLib.Add("Delete...", [this] { BtnDelBGClick(); });
  PopLib_Del->Shortcut = "Del";
  PopLib_Update = &PopLib.Add("Update Backgrounds Info", [this] { PopLib_UpdateClick(); });
  PopLib_Update->Shortcut = "F5";
  PopLib.AddSeparator();
  PopLib_ChgCateg = &PopLib.Add("Change Category", [this] { PopLib_ChgCategClick(); });
  PopLib_ChgBGPos = &PopLib.Add("Change Position", [this] { PopLib_ChgBGPosClick(); });
  PopLib.OnPopup = [this] { UpdateStatus(); };
}

void TFrmBGLib::FillCategoryBox() {
  tap::FillCategoryBox(GetDlgItem(Handle(), IDC_LIB_CATEG), *env_.Categories, true, env_.Images);
}

int TFrmBGLib::CategoryItem() const {
  return static_cast<int>(SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_GETCURSEL, 0, 0));
}

int TFrmBGLib::ColumnCount() const { return static_cast<int>(columns_.size()); }

ColumnKind TFrmBGLib::ColumnKindAt(int column) const {
  return column >= 0 && column < ColumnCount() ? columns_[static_cast<size_t>(column)] : ColumnKind::FileName;
}

// --- The list ---

void TFrmBGLib::SetupColumns() {
  HWND list = List();
  columns_.clear();
  int k = 0;
  const int existing = Header_GetItemCount(ListView_GetHeader(list));
  for (const TLibColumn& c : env_.Options->Columns) {
    if (!c.Visible) continue;
    std::string caption = c.Caption.Text();
    std::wstring wide = win::ToWide(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = wide.data();
    col.cx = MulDiv(ShownColumnWidth(c), Dpi(), 96);  // stored at 96 dpi, shown at the screen's
    const ColumnKind kind = ColumnKindOf(caption);
    col.fmt = LibraryColumnOf(kind).AlignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (k < existing)
      SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&col));
    else
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&col));
    columns_.push_back(kind);
    ++k;
  }
  for (int i = existing - 1; i >= k; --i) SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
  sortMark_.assign(columns_.size(), 0);
  HWND header = ListView_GetHeader(list);
  for (int i = 0; i < k; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

// The widths the user gave the columns of the list of details. The thumbnail view has no
// columns to read (the list says 0 for each): the widths stay those of the last list.
namespace {
// Calls f(column, k) for each column the list shows, k its place in the list.
template <class F>
void ForShownColumns(TLibOption& options, int shown, F f) {
  int k = 0;
  for (TLibColumn& c : options.Columns) {
    if (!c.Visible) continue;
    if (k >= shown) break;
    f(c, k++);
  }
}
}  // namespace

void TFrmBGLib::SaveColumnWidths() {
  if (thumbView_) return;
  ForShownColumns(*env_.Options, ColumnCount(), [&](TLibColumn& c, int k) {
    const int width = static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(k), 0));
    if (width > 0) c.Width = MulDiv(width, 96, Dpi());
  });
}

void TFrmBGLib::RestoreColumnWidths() {
  ForShownColumns(*env_.Options, ColumnCount(), [&](const TLibColumn& c, int k) {
    SendMessageW(List(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(k), MulDiv(ShownColumnWidth(c), Dpi(), 96));
  });
}

void TFrmBGLib::RefreshList() {
  HWND list = List();
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(env_.Current->Count()), LVSICF_NOSCROLL);
  InvalidateRect(list, nullptr, FALSE);
  UpdateStatus();
}

void TFrmBGLib::EmptyList() {
  // The rows go without a word to the preview: an owner-data list tells of no change.
  SendMessageW(List(), LVM_SETITEMCOUNT, 0, 0);
  KillTimer(Handle(), kPreviewTimer);
  ClearPreview();
}

void TFrmBGLib::RebuildCurrentList() {
  EmptyList();
  const int found = env_.Categories->Count + 1;
  if (CategoryItem() == found) {
    Find();
    return;
  }
  FilterByCategory(*env_.Library, *env_.Current, env_.Categories->Current);
  RefreshList();
}

void TFrmBGLib::Find() {
  SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(env_.Categories->Count + 1), 0);
  EmptyList();
  FindBackgrounds(*env_.Library, *env_.Categories, win::ItemText(Handle(), IDC_LIB_FIND), *env_.Current);
  RefreshList();
}

void TFrmBGLib::ChooseCategoryItem(int item) {
  SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  const int n = env_.Categories->Count;
  if (item == n + 1) {
    Find();  // "Find Now" is always enabled
    return;
  }
  env_.Categories->Current = item >= 0 && item < n ? item : -1;
  RebuildCurrentList();
}

void TFrmBGLib::UpdateStatus() {
  if (!Handle()) return;
  const int selected = static_cast<int>(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0));
  int total = 0;
  {
    auto lock = LockRecords();  // a search may be appending
    total = env_.Library->Count();
  }
  const LibraryStatus s = StatusFor(total, env_.Current->Count(), selected);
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
  for (int i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  return rows;
}

void TFrmBGLib::SelectRows(const std::vector<int>& rows) {
  HWND list = List();
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

std::string TFrmBGLib::CellText(int row, int column) const {
  if (row < 0 || row >= env_.Current->Count()) return {};
  auto lock = LockRecords();
  return ColumnText(*(*env_.Current)[row], ColumnKindAt(column), *env_.Categories);
}

std::string TFrmBGLib::StatusText(int panel) const {
  char text[256] = {};
  SendMessageW(status_, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text));
  return text;
}

const TBitmap* TFrmBGLib::Preview() const { return win::PreviewPicture(GetDlgItem(Handle(), IDC_LIB_PREVIEW)); }

// --- Preview ---

void TFrmBGLib::SelectionChanged(bool becameSelected) {
  if (suppressPreview_) return;
  if (becameSelected && SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0) == 1) {
    SetTimer(Handle(), kPreviewTimer, kPreviewDelayMs, nullptr);
    return;
  }
  KillTimer(Handle(), kPreviewTimer);
  ClearPreview();
}

void TFrmBGLib::ClearPreview() {
  HWND preview = GetDlgItem(Handle(), IDC_LIB_PREVIEW);
  SetWindowTextW(preview, L"");
  win::SetPreviewPicture(preview, TBitmap());
}

void TFrmBGLib::ShowPreview() {
  KillTimer(Handle(), kPreviewTimer);
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1 || rows[0] >= env_.Current->Count()) {
    ClearPreview();
    return;
  }
  TBGItem& item = *(*env_.Current)[rows[0]];
  HWND preview = GetDlgItem(Handle(), IDC_LIB_PREVIEW);
  RECT box;
  GetClientRect(preview, &box);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  TBitmap picture;
  const bool loaded = LoadPictureFitted(*env_.FileSystem, item.FileName, box.right, box.bottom,
                                        RGBPixel(GetRValue(face), GetGValue(face), GetBValue(face)), picture);
  // A picture that cannot be read is told of where it would show.
  SetWindowTextW(preview, loaded ? L"" : L"Picture damaged or missing");
  win::SetPreviewPicture(preview, std::move(picture));
  if (ApplyPreviewOutcome(item, loaded, *env_.FileSystem)) RefreshList();
}

// --- Sorting and moving ---

int TFrmBGLib::SortMark(int column) const {
  return column >= 0 && column < ColumnCount() ? sortMark_[static_cast<size_t>(column)] : 0;
}

void TFrmBGLib::LVColumnClick(int column) {
  if (env_.Current->Count() == 0 || column < 0 || column >= ColumnCount()) return;
  HWND list = List();
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  int& mark = sortMark_[static_cast<size_t>(column)];
  if (mark == 0) std::fill(sortMark_.begin(), sortMark_.end(), 0);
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
  ApplyOrder(*env_.Library, *env_.Current,
             SortOrder(*env_.Current, ColumnKindAt(column), *env_.Categories, mark == 1));
  RefreshList();
}

bool TFrmBGLib::LVDragDrop(int target) {
  const int n = env_.Current->Count();
  std::vector<bool> selected(static_cast<size_t>(n));
  for (int row : SelectedRows()) selected[static_cast<size_t>(row)] = true;
  if (target < 0 || target >= n || selected[static_cast<size_t>(target)]) return false;
  const DropResult drop = DropOrder(selected, target);
  const int moved = static_cast<int>(std::count(selected.begin(), selected.end(), true));
  ApplyOrder(*env_.Library, *env_.Current, drop.Order);
  // The moved rows stay selected; their preview and record check do not run for that.
  suppressPreview_ = true;
  std::vector<int> rows;
  for (int i = 0; i < moved; ++i) rows.push_back(drop.FirstMoved + i);
  SelectRows(rows);
  suppressPreview_ = false;
  RefreshList();
  return true;
}

int TFrmBGLib::RowUnder(POINT screen) const {
  HWND list = List();
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(list, &hit.pt);
  const int row = static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

void TFrmBGLib::DragMove(POINT screen) {
  const int row = RowUnder(screen);
  const bool accepted =
      row >= 0 && !(SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED);
  const int target = accepted ? row : -1;
  if (target != dropTarget_) {
    dropTarget_ = target;
    InvalidateRect(List(), nullptr, FALSE);
  }
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(accepted ? IDC_ARROW : IDC_NO)));
}

void TFrmBGLib::EndDrag(bool drop, POINT screen) {
  if (!dragging_) return;
  dragging_ = false;
  const int target = RowUnder(screen);
  dropTarget_ = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  InvalidateRect(List(), nullptr, FALSE);
  if (drop) LVDragDrop(target);
}

// --- Commands ---

void TFrmBGLib::BtnAddBGClick() {
  AddFiles(win::OpenPictureFiles(Handle(), true));
}

void TFrmBGLib::DropFiles(HDROP drop) {
  // A drop while a dialog of the window is up is not taken (the window is disabled then).
  if (!IsWindowEnabled(Handle())) {
    DragFinish(drop);
    return;
  }
  std::vector<std::string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring name(static_cast<size_t>(DragQueryFileW(drop, i, nullptr, 0)) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    names.push_back(win::FromWide(name));
  }
  DragFinish(drop);
  TakeDropped(names);
}

std::optional<int> TFrmBGLib::TakeDropped(const std::vector<std::string>& names) {
  if (!IsWindowEnabled(Handle())) return std::nullopt;  // a dialog of the window is up
  std::vector<DroppedItem> items;
  for (const std::string& name : names) {
    const DWORD attributes = GetFileAttributesW(win::LongPath(name).c_str());
    items.push_back({name, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)});
  }
  const DroppedItems d = SortDropped(items);
  const int added = AddFiles(d.Pictures);
  if (const std::string text = IgnoredDropText(d.Ignored); !text.empty()) win::ShowInfo("%s", text.c_str());
  for (const std::string& folder : d.Folders)
    if (Handle()) SearchIn(folder, true);
  return added;
}

int TFrmBGLib::AddFiles(const std::vector<std::string>& files) {
  if (files.empty()) return 0;
  TBGList working(TBGList::Ownership::Owns);
  TFrmAddBG wizard(*env_.FileSystem, *env_.Categories, env_.Images, NewPosition());
  if (!wizard.Execute(Handle(), files, working)) {
    FreeBGList(working);
    return 0;
  }
  const int added = working.Count();
  MergeAdded(*env_.Library, working);
  RebuildCurrentList();
  return added;
}

void TFrmBGLib::BtnDelBGClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const std::string subject =
      rows.size() == 1 ? Format("\"%s\"", FileNameOnly((*env_.Current)[rows[0]]->FileName).c_str())
                       : Format("the %d selected backgrounds", static_cast<int>(rows.size()));
  TFrmDelBG dialog;
  const int answer = dialog.Execute(Handle(), subject);
  if (answer == 2) return;
  KillTimer(Handle(), kPreviewTimer);
  SendMessageW(List(), LVM_SETITEMCOUNT, static_cast<WPARAM>(env_.Current->Count() - static_cast<int>(rows.size())), 0);
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  std::string files = DeleteSelected(*env_.Library, *env_.Current, rows, answer == 1);
  if (answer == 1 && env_.DeleteFiles) env_.DeleteFiles(std::move(files));
  ClearPreview();
  RefreshList();
}

void TFrmBGLib::PopLib_ChgCategClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  int32_t category = (*env_.Current)[rows[0]]->Category;
  bool switchTo = false;
  TFrmChgCateg dialog(*env_.Categories, env_.Images);
  if (!dialog.Execute(Handle(), category, switchTo)) return;
  {
    auto lock = LockRecords();
    for (int row : rows) (*env_.Current)[row]->Category = category;
  }
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  if (switchTo) {
    env_.Categories->Current = category;
    SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(category), 0);
  }
  RebuildCurrentList();
}

void TFrmBGLib::PopLib_ChgBGPosClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  TBGPos position = (*env_.Current)[rows[0]]->Position;
  TFrmChgBGPos dialog([this] {
    if (env_.ShowHelpTopic) env_.ShowHelpTopic("::/faqs.htm#bg_pos");
  });
  if (dialog.Execute(Handle(), position)) {
    auto lock = LockRecords();
    for (int row : rows) (*env_.Current)[row]->Position = position;
  }
  RefreshList();
}

void TFrmBGLib::PopLib_ShellClick(const char* verb) {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty() && env_.ShellRun) env_.ShellRun(verb, (*env_.Current)[rows[0]]->FileName);
}

void TFrmBGLib::PopLib_SetBGClick() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty() && env_.SetAsBackground) env_.SetAsBackground(*(*env_.Current)[rows[0]]);
}

void TFrmBGLib::PopLib_UpdateClick() {
  std::vector<TBGItem*> items;
  for (int row : SelectedRows()) items.push_back((*env_.Current)[row]);
  {
    TFrmUpdateBG dialog(*env_.FileSystem);
    dialog.Run(Handle(), items);
  }
  RefreshList();
}

void TFrmBGLib::BtnManCategClick() {
  {
    TFrmManCateg dialog(*env_.Categories, *env_.Library, Handle(), env_.Images);
    dialog.Execute(Handle());
  }
  FillCategoryBox();
  RebuildCurrentList();
}

void TFrmBGLib::BtnLibOptionClick() {
  SaveColumnWidths();
  TFrmLibOption dialog(*env_.Options, *env_.Categories, Handle(), *env_.Current, *env_.Library, *env_.FileSystem,
                       env_.Images, env_.NewPosition);
  if (dialog.Run(Handle())) {
    SetupColumns();
    RefreshList();
  }
}

void TFrmBGLib::BtnSearchClick() { SearchIn({}); }

void TFrmBGLib::SearchIn(const std::string& folder, bool startAtOnce) {
  TFrmSearchBG dialog(*env_.Library, *env_.FileSystem, Handle(), NewPosition());
  dialog.Execute(Handle(), folder, startAtOnce);
}

void TFrmBGLib::PopLib_RenameClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  if (rows.size() == 1) {
    TBGItem& item = *(*env_.Current)[rows[0]];
    std::string answer = item.Title;
    if (!win::InputQuery(Handle(), "Rename Backgound File", "Enter a new name: (without extension)", answer)) return;
    std::string error;
    if (RenameBackground(item, answer, *env_.FileSystem, error))
      RefreshList();
    else if (!error.empty())
      win::ShowError("%s", error.c_str());
    return;
  }
  std::string base = (*env_.Current)[rows[0]]->Title + " (#)";
  int start = 1, digits = 1;
  TFrmRename dialog;
  if (!dialog.Execute(Handle(), static_cast<int>(rows.size()), base, start, digits)) return;
  std::vector<TBGItem*> items;
  for (int row : rows) items.push_back((*env_.Current)[row]);
  const std::vector<std::string> failed = BatchRename(items, base, start, digits, *env_.FileSystem);
  RefreshList();
  if (!failed.empty()) {
    TFrmRenFail failures;
    failures.Execute(Handle(), failed);
  }
}

// --- Messages ---

void TFrmBGLib::ListKeyDown(WORD key) {
  UpdateStatus();
  const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000, shift = GetKeyState(VK_SHIFT) & 0x8000,
             alt = GetKeyState(VK_MENU) & 0x8000;
  switch (key) {
    case 'A':
      if (ctrl && !shift && !alt) ListView_SetItemState(List(), -1, LVIS_SELECTED, LVIS_SELECTED);
      break;
    case VK_F8:
      win::ClickIfEnabled(*PopLib_SetBG);
      break;
    case VK_F2:
      win::ClickIfEnabled(*PopLib_Rename);
      break;
    case VK_DELETE:
      win::ClickIfEnabled(*PopLib_Del);
      break;
    case VK_F5:
      win::ClickIfEnabled(*PopLib_Update);
      break;
  }
}

void TFrmBGLib::Command(int id, int code) {
  switch (id) {
    case IDOK:  // Enter: in the search box it searches, in the list it opens
      if (GetFocus() == GetDlgItem(Handle(), IDC_LIB_FIND)) {
        Find();
      } else if (GetFocus() == List()) {
        UpdateStatus();
        win::ClickIfEnabled(*PopLib_ShellOpen);
      }
      return;
    case IDC_LIB_FIND_NOW:
      Find();
      return;
    case IDC_LIB_CATEG:
      if (code == CBN_SELCHANGE) ChooseCategoryItem(CategoryItem());
      return;
    case IDC_LIB_ADD:
      BtnAddBGClick();
      return;
    case IDC_LIB_MANCATEG:
      BtnManCategClick();
      return;
    case IDC_LIB_SEARCH:
      BtnSearchClick();
      return;
    case IDC_LIB_OPTIONS:
      BtnLibOptionClick();
      return;
    case IDC_LIB_WATCH:
      if (env_.WatchFolders) env_.WatchFolders(Handle());
      return;
    case IDC_LIB_DELETE:
      BtnDelBGClick();
      return;
    case IDC_LIB_THUMBS:
      if (code == BN_CLICKED) SetThumbnailView(IsDlgButtonChecked(Handle(), IDC_LIB_THUMBS) == BST_CHECKED);
      return;
    case IDC_LIB_HELP:
      if (env_.ShowHelpTopic) env_.ShowHelpTopic("::/bglib.htm");
      return;
    case IDC_LIB_CLOSE:
    case IDCANCEL:
      if (id == IDC_LIB_CLOSE) Close();
      return;
  }
}

void TFrmBGLib::Notify(NMHDR* hdr, INT_PTR& result) {
  if (hdr->idFrom != IDC_LIB_LIST) return;
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      LVITEMW& item = info->item;
      if (item.iItem < 0 || item.iItem >= env_.Current->Count()) return;
      auto lock = LockRecords();
      const TBGItem& record = *(*env_.Current)[item.iItem];
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // A thumbnail's label is its title, whichever column comes first in the details.
        const ColumnKind column = thumbView_ ? ColumnKind::Title : ColumnKindAt(item.iSubItem);
        const std::wstring text = win::ToWide(ColumnText(record, column, *env_.Categories));
        size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        if (n < text.size() && n > 0 && IS_HIGH_SURROGATE(text[n - 1])) --n;  // not half a character
        std::memcpy(item.pszText, text.data(), n * sizeof(wchar_t));
        item.pszText[n] = L'\0';
      }
      if (item.mask & LVIF_IMAGE)
        item.iImage = thumbView_ ? -1 : item.iSubItem == 0 ? FormatIcon(record.FileName) : -1;  // thumbnails: drawn here
      return;
    }
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        wanted_.clear();
        result = CDRF_NOTIFYITEMDRAW | (thumbView_ ? CDRF_NOTIFYPOSTPAINT : 0);
        return;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        DrawThumbnail(*cd);
        result = CDRF_DODEFAULT;
        return;
      }
      if (cd->nmcd.dwDrawStage == CDDS_POSTPAINT) {
        // The rows in sight that lack their thumbnails, in the order they were painted.
        if (loader_) loader_->Want(wanted_);
        result = CDRF_DODEFAULT;
        return;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec);
        if (row == dropTarget_) {
          cd->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
          cd->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (row >= 0 && row < env_.Current->Count()) {
          auto lock = LockRecords();
          if (const auto colour = RowColour(*(*env_.Current)[row], row, env_.Options->AltColor))
            cd->clrTextBk = static_cast<COLORREF>(*colour);
        }
        result = thumbView_ ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
      }
      return;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
      if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
        SelectionChanged((change->uNewState & LVIS_SELECTED) != 0);
      return;
    }
    case LVN_ODSTATECHANGED: {
      const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(hdr);
      if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)
        SelectionChanged((change->uNewState & LVIS_SELECTED) != 0);
      return;
    }
    case LVN_KEYDOWN:
      ListKeyDown(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey);
      return;
    case NM_DBLCLK:
      UpdateStatus();
      win::ClickIfEnabled(*PopLib_ShellOpen);
      return;
    case LVN_COLUMNCLICK:
      LVColumnClick(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      return;
    case LVN_BEGINDRAG:
      dragging_ = true;
      dropTarget_ = -1;
      SetCapture(Handle());
      return;
  }
}

bool TFrmBGLib::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      FormCreate();
      result = TRUE;
      return true;
    case WM_SIZE:
      Layout();
      return true;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = win::HeldToWorkArea(Handle(), minSize_);
      return true;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return true;
    case WM_NOTIFY:
      Notify(reinterpret_cast<NMHDR*>(lParam), result);
      return true;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == List()) {
        UpdateStatus();
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) {  // from the keyboard: at the focused row
          RECT r{};
          const int row = static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
          r.left = LVIR_BOUNDS;
          if (row < 0 || !SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)))
            GetClientRect(List(), &r);
          at = {r.left, r.bottom};
          ClientToScreen(List(), &at);
        }
        PopLib.Track(Handle(), at);
      }
      return true;
    case WM_MOUSEMOVE:
      if (dragging_) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &p);
        DragMove(p);
      }
      return dragging_;
    case WM_LBUTTONUP:
      if (dragging_) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &p);
        EndDrag(true, p);
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      if (dragging_ && reinterpret_cast<HWND>(lParam) != Handle()) EndDrag(false, {});
      return false;
    case WM_TIMER:
      if (wParam == kPreviewTimer) ShowPreview();
      return true;
    case kWmThumbnailsReady:
      readyPosted_ = false;
      if (thumbView_) InvalidateRect(List(), nullptr, FALSE);
      return true;
    case kWmBGLibRefresh:
      if (wParam) FillCategoryBox();
      RebuildCurrentList();
      return true;
    case WM_CLOSE:
      Close();
      return true;
    case WM_DESTROY:
      FormDestroy();
      return false;
  }
  return false;
}

void TFrmBGLib::FormDestroy() {
  KillTimer(Handle(), kPreviewTimer);
  try {
    StopThumbnails();
  } catch (...) {
  }
  win::RemoveIdleUpdater(idleId_);
  idleId_ = 0;
  // The changer sees its category again, whatever the window showed last; the main form
  // hears of the closing whatever fails before.
  try {
    FilterByCategory(*env_.Library, *env_.Current, env_.Categories->Current);
  } catch (...) {
  }
  try {
    SaveColumnWidths();
  } catch (...) {
  }
  if (env_.MainWindow) SendMessageW(env_.MainWindow, kWmBGLibClosed, 0, 0);
  if (env_.OnClosed) env_.OnClosed();
}

}  // namespace tap
