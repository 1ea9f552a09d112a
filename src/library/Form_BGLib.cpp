/*
 * Builds the library window, lays it out and routes its messages to the commands, the preview and
 * the thumbnails. WM_INITDIALOG runs FormCreate, which sets up the status bar and anchors before
 * the first layout, and the menu and columns before the list is filled. The list is virtual, so it
 * holds no text: while painting it asks for a row's text, icon and colour, which are read from the
 * current list under RecordsLock. A selection change starts a short timer, and that timer loads
 * the preview. Keys, double clicks and the popup share the same menu items, with UpdateStatus
 * called first. FormDestroy takes down what FormCreate started and restores the category filter.
 */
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
#include "win/Win32Util.h"
#include "win/WorkArea.h"

namespace tap {

using namespace bglib;

namespace {
constexpr UINT kPreviewDelayMs = 60;  // arrowing through the list decodes only where it stops

// Columns to the right of the list keep their distance to the window's right edge.
constexpr int kRightColumn[] = {IDC_LIB_FIND_LABEL, IDC_LIB_FIND,     IDC_LIB_FIND_NOW, IDC_LIB_CATEG,
                                IDC_LIB_PREVIEW,    IDC_LIB_MANCATEG, IDC_LIB_ADD,      IDC_LIB_DELETE,
                                IDC_LIB_SEARCH,     IDC_LIB_OPTIONS,  IDC_LIB_WATCH,    IDC_LIB_THUMBS};
}  // namespace

// Registered ahead of Show, because a dialog whose template names an unregistered window class
// cannot be created.
TFrmBGLib::TFrmBGLib(LibraryEnv env) : env_(std::move(env)) { win::RegisterPicturePreview(); }

// A window still open is closed here, while this class's members and overrides exist. During the
// base destructor its messages would no longer reach this class's HandleMessage.
TFrmBGLib::~TFrmBGLib() { Close(); }

// FormCreate has already run when CreateModeless returns, as WM_INITDIALOG is sent during
// creation, so the window appears maximized with its list filled. False means that no window was
// made.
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
  // Two points are one RECT: the list's screen corners become client coordinates, which the height
  // worked out for the list further down relies on.
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&listRect), 2);
  GetClientRect(Handle(), &client);
  const SIZE laidOut = win::TemplateClientSize(Handle(), IDD_BGLIB);
  // The width the list can give up before it is 200 wide at 96 DPI: a list of 520 can give 320.
  // One already narrower gives 0, so the least width is not raised by a negative spare.
  const LONG spareWidth = std::max<LONG>(0, listRect.right - listRect.left - MulDiv(200, Dpi(), 96));
  // The made size less its client area is the frame; adding the template's client size gives the
  // whole window as designed. With a window 810 wide, a client area of 800, a template of 1000 and
  // 300 to spare, the least width is 810 + 1000 - 800 - 300 = 710.
  minSize_ = {made.right - made.left + laidOut.cx - client.right - spareWidth,
              made.bottom - made.top + laidOut.cy - client.bottom};
  win::SetAppWindow(Handle());
  HICON icon = LoadIconA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP));
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

  // Zero sizes are enough, since a status bar works out its own height and its place along the
  // bottom of its parent.
  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_LIB_STATUS)), GetModuleHandleW(nullptr),
                            nullptr);
  SetStatusParts();

  HWND list = List();
  // Passed as both mask and value below, so these four styles are turned on and other extended
  // styles stay as they are.
  const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.Images));

  // The list ends above the status bar, whatever its height.
  RECT bar;
  GetWindowRect(status_, &bar);
  // Measured from the template's height and not the present client area, to agree with the laidOut
  // size given to the anchors. A template 600 high with a bar of 22 at 96 DPI puts the list's
  // lower edge at 600 - 22 - 6 = 572.
  const int bottom = laidOut.cy - (bar.bottom - bar.top) - MulDiv(6, Dpi(), 96);
  SetWindowPos(list, nullptr, 0, 0, listRect.right - listRect.left, bottom - listRect.top, SWP_NOMOVE | SWP_NOZORDER);

  // Anchored on all four sides, the list takes up the changes in width and height, while the right
  // column just shifts sideways and the two lower buttons follow the corner.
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
  // The updater holds this, so FormDestroy has to remove it by idleId_ before the object goes
  // away.
  idleId_ = win::AddIdleUpdater([this] { UpdateStatus(); });
  // The stored view is applied last, once the columns and rows exist. Without a file system the
  // window stays with the details.
  if (env_.FileSystem && LoadThumbnailView(*env_.FileSystem, env_.DataPath)) SetThumbnailView(true);
}

void TFrmBGLib::SetStatusParts() {
  // SB_SETPARTS takes right edges and not widths: at 144 DPI these are 450 and 900, which makes
  // two panels of 450 each.
  const int parts[] = {MulDiv(300, Dpi(), 96), MulDiv(600, Dpi(), 96)};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

void TFrmBGLib::OnDpiChanged(int oldDpi, int newDpi) {
  anchors_.Rescale(oldDpi, newDpi);
  // Scaled from the old DPI to the new one, not from 96: a least width of 710 at 96 becomes 1065
  // at 144.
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
    RestoreColumnWidths();
  }
  ShowPreview();
}

void TFrmBGLib::Layout() {
  anchors_.Apply();
  // The bar ignores the size in this message and measures its parent again, hence the zeros.
  SendMessageW(status_, WM_SIZE, 0, 0);
}

// Fills the popup and keeps a pointer to each command. The key, Enter and double click handlers
// dereference these pointers without a null test, so this must run before the user can reach the
// list. The key names are set here for the menu, while the keys themselves are acted on in
// ListKeyDown.
void TFrmBGLib::BuildPopup() {
  PopLib.Clear();
  PopLib_SetBG = &PopLib.Add("Set as Background", [this] { PopLib_SetBGClick(); });
  PopLib_SetBG->Shortcut = "F8";
  PopLib.AddSeparator();
  PopLib_ShellOpen = &PopLib.Add("Shell Open", [this] { PopLib_ShellClick("open"); });
  // Shown as the default because Enter and a double click in the list run this same item.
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
  // The tap:: prefix is needed: the member of the same name hides the free function, and it takes
  // no arguments.
  tap::FillCategoryBox(GetDlgItem(Handle(), IDC_LIB_CATEG), *env_.Categories, true, env_.Images);
}

// The result is -1 (CB_ERR) when nothing is chosen in the box.
int TFrmBGLib::CategoryItem() const {
  return static_cast<int>(SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_GETCURSEL, 0, 0));
}

int TFrmBGLib::ColumnCount() const { return static_cast<int>(columns_.size()); }

ColumnKind TFrmBGLib::ColumnKindAt(int column) const {
  // A column number outside the shown ones falls back to the file name instead of indexing past
  // the vector: with 5 columns, both 5 and -1 do so.
  return column >= 0 && column < ColumnCount() ? columns_[static_cast<size_t>(column)] : ColumnKind::FileName;
}

// --- Preview ---

void TFrmBGLib::SelectionChanged(bool becameSelected) {
  if (suppressPreview_) return;
  // Setting a timer that is already running starts its delay again, so holding an arrow key down
  // puts the decoding off until the selection rests. A deselection, or a second selected row,
  // falls through: the pending load is dropped and the pane emptied, as a preview belongs to a
  // single row.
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
  // Win32 timers repeat until killed; without this the same picture would be decoded again at
  // every interval.
  KillTimer(Handle(), kPreviewTimer);
  const std::vector<int> rows = SelectedRows();
  // The row is checked against the count too, since the list view's selection can outlast a
  // shortening of the list behind it.
  if (rows.size() != 1 || rows[0] >= env_.CurrentList().Count()) {
    ClearPreview();
    return;
  }
  TBGItem& item = *env_.CurrentList()[rows[0]];
  HWND preview = GetDlgItem(Handle(), IDC_LIB_PREVIEW);
  const bool loaded = win::ShowPictureFile(preview, *env_.FileSystem, item.FileName);
  // A picture that cannot be read is told of where it would show.
  SetWindowTextW(preview, loaded ? L"" : L"Picture damaged or missing");
  if (ApplyPreviewOutcome(item, loaded, *env_.FileSystem)) RefreshList();
}

// --- Messages ---

void TFrmBGLib::ListKeyDown(WORD key) {
  // Idle updates can lag behind the selection, so the items are brought up to date before
  // ClickIfEnabled relies on their state.
  UpdateStatus();
  const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000, shift = GetKeyState(VK_SHIFT) & 0x8000,
             alt = GetKeyState(VK_MENU) & 0x8000;
  switch (key) {
    case 'A':
      // Index -1 applies the state to all rows in one call. Alt is ruled out because AltGr arrives
      // as Ctrl+Alt on many keyboards.
      if (ctrl && !shift && !alt) ListView_SetItemState(List(), -1, LVIS_SELECTED, LVIS_SELECTED);
      break;
    case VK_F8: win::ClickIfEnabled(*PopLib_SetBG); break;
    case VK_F2: win::ClickIfEnabled(*PopLib_Rename); break;
    case VK_DELETE: win::ClickIfEnabled(*PopLib_Del); break;
    case VK_F5: win::ClickIfEnabled(*PopLib_Update); break;
  }
}

bool TFrmBGLib::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:  // Enter: in the search box it searches, in the list it opens
      if (GetFocus() == GetDlgItem(Handle(), IDC_LIB_FIND)) {
        Find();
      } else if (GetFocus() == List()) {
        UpdateStatus();
        win::ClickIfEnabled(*PopLib_ShellOpen);
      }
      return true;
    case IDC_LIB_FIND_NOW: Find(); return true;
    case IDC_LIB_CATEG:
      // The box sends other notices under this id as well, such as opening and focus changes; just
      // a new choice may switch the list.
      if (code == CBN_SELCHANGE) ChooseCategoryItem(CategoryItem());
      return true;
    case IDC_LIB_ADD: BtnAddBGClick(); return true;
    case IDC_LIB_MANCATEG: BtnManCategClick(); return true;
    case IDC_LIB_SEARCH: BtnSearchClick(); return true;
    case IDC_LIB_OPTIONS: BtnLibOptionClick(); return true;
    case IDC_LIB_WATCH:
      if (env_.WatchFolders) env_.WatchFolders(Handle());
      return true;
    case IDC_LIB_DELETE: BtnDelBGClick(); return true;
    case IDC_LIB_THUMBS:
      if (code == BN_CLICKED) SetThumbnailView(IsDlgButtonChecked(Handle(), IDC_LIB_THUMBS) == BST_CHECKED);
      return true;
    case IDC_LIB_HELP:
      if (env_.ShowHelpTopic) env_.ShowHelpTopic("::/bglib.htm");
      return true;
    case IDC_LIB_CLOSE:
    case IDCANCEL:
      // Esc arrives as IDCANCEL and is swallowed here, so it does not close the window as it would
      // an ordinary dialog.
      if (id == IDC_LIB_CLOSE) Close();
      return true;
  }
  return true;
}

bool TFrmBGLib::OnNotify(NMHDR& header, INT_PTR& result) {
  NMHDR* hdr = &header;
  if (hdr->idFrom != IDC_LIB_LIST) return true;
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      LVITEMW& item = info->item;
      RecordsLock lock;  // rows are painted while a search or an update rewrites records too
      // The list view can still ask for a row of its former count after the list has become
      // shorter; such a row is left without text.
      if (item.iItem < 0 || item.iItem >= env_.Current->Count()) return true;
      const TBGItem& record = *(*env_.Current)[item.iItem];
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const ColumnKind column = ColumnKindAt(item.iSubItem);
        const std::wstring text = win::ToWide(ColumnText(record, column, *env_.Categories));
        // cchTextMax includes the closing NUL: with 260, at most 259 units are copied, or 258 when
        // the last would be the first half of a surrogate pair.
        size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        if (n < text.size() && n > 0 && IS_HIGH_SURROGATE(text[n - 1])) --n;  // not half a character
        std::memcpy(item.pszText, text.data(), n * sizeof(wchar_t));
        item.pszText[n] = L'\0';
      }
      if (item.mask & LVIF_IMAGE)
        item.iImage = thumbView_ || item.iSubItem != 0 ? -1 : FormatIcon(record.FileName);  // thumbnails: drawn here
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
      // A paint runs in stages: this one empties wanted_ and asks for a notice per row,
      // DrawThumbnail follows each row, and the closing stage hands wanted_ to the loader. The
      // stages after painting are sent just when requested, which happens in thumbnail view.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        wanted_.clear();
        result = CDRF_NOTIFYITEMDRAW | (thumbView_ ? CDRF_NOTIFYPOSTPAINT : 0);
        return true;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        DrawThumbnail(*cd);
        result = CDRF_DODEFAULT;
        return true;
      }
      if (cd->nmcd.dwDrawStage == CDDS_POSTPAINT) {
        // The rows in sight that lack their thumbnails, in the order they were painted.
        if (loader_) loader_->Want(wanted_);
        result = CDRF_DODEFAULT;
        return true;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec);
        // The row under a drag takes the system's highlight colours in place of its own RowColour.
        if (row == dropTarget_) {
          cd->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
          cd->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (row >= 0) {
          // The count is tested inside the lock, so that the list cannot change between the test
          // and the reading of the record.
          RecordsLock lock;
          if (row < env_.Current->Count())
            if (const auto colour = RowColour(*(*env_.Current)[row], row, env_.Options->AltColor))
              cd->clrTextBk = static_cast<COLORREF>(*colour);
        }
        result = thumbView_ ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
      }
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
      // The XOR keeps the bits that changed: going from focused (1) to focused and selected (3)
      // gives 2, the selection bit. A mere move of the focus leaves that bit 0 and the preview
      // alone.
      if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
        SelectionChanged((change->uNewState & LVIS_SELECTED) != 0);
      return true;
    }
    // A virtual list reports a range, as from Shift+click, in this one notice instead of an
    // LVN_ITEMCHANGED per row.
    case LVN_ODSTATECHANGED: {
      const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(hdr);
      if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)
        SelectionChanged((change->uNewState & LVIS_SELECTED) != 0);
      return true;
    }
    case LVN_KEYDOWN: ListKeyDown(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey); return true;
    case NM_DBLCLK:
      UpdateStatus();
      win::ClickIfEnabled(*PopLib_ShellOpen);
      return true;
    case LVN_COLUMNCLICK: LVColumnClick(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem); return true;
    case LVN_BEGINDRAG:
      dragging_ = true;
      dropTarget_ = -1;
      // With the capture, mouse moves and the button's release come to this window even outside
      // the list, where HandleMessage passes them to DragMove and EndDrag. Until a target is
      // found, -1 keeps rows from being highlighted.
      SetCapture(Handle());
      return true;
  }
  return true;
}

bool TFrmBGLib::OnTimer(UINT_PTR id) {
  if (id == kPreviewTimer) ShowPreview();
  return true;
}

bool TFrmBGLib::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      FormCreate();
      result = TRUE;
      return true;
    case WM_SIZE: Layout(); return true;
    case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(wParam)); return true;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = win::HeldToWorkArea(Handle(), minSize_);
      return true;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == List()) {
        UpdateStatus();
        // The macros keep the sign, which matters on a monitor to the left of or above the primary
        // one, where screen coordinates are negative.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) {  // from the keyboard: at the focused row
          RECT r{};
          const int row =
              static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
          // LVM_GETITEMRECT reads from left which part of the row is wanted, so it must be set
          // before the call. If no row has the focus, the client area stands in and the menu opens
          // at the list's lower left corner.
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
      // Another window took the mouse in mid-drag, so the drag ends without a drop.
      if (dragging_ && reinterpret_cast<HWND>(lParam) != Handle()) EndDrag(false, {});
      return false;
    case kWmThumbnailsReady:
      thumbnailsReady_.Take();
      // The repaint draws the rows again with the thumbnails now in memory, without erasing the
      // background first. A notice that arrives after the view was switched back needs no repaint.
      if (thumbView_) InvalidateRect(List(), nullptr, FALSE);
      return true;
    case kWmBGLibRefresh:
      // A nonzero wParam asks for the category box to be filled again as well, before the list is
      // rebuilt.
      if (wParam) FillCategoryBox();
      RebuildCurrentList();
      return true;
    case WM_CLOSE: Close(); return true;
    // WM_DESTROY reaches the parent before its children are destroyed, so FormDestroy can still
    // read the list's columns. False lets the normal handling go on.
    case WM_DESTROY: FormDestroy(); return false;
  }
  return false;
}

// Each step that may throw has its own try block, so a failure in one does not skip the later
// ones, and no exception leaves through the window procedure.
void TFrmBGLib::FormDestroy() {
  KillTimer(Handle(), kPreviewTimer);
  try {
    SaveColumnWidths();  // while the thumbnails' room is known
  } catch (...) {
  }
  try {
    StopThumbnails();
  } catch (...) {
  }
  win::RemoveIdleUpdater(idleId_);
  idleId_ = 0;
  // The changer sees its category again, whatever the window showed last; the main form
  // hears of the closing whatever fails before.
  try {
    FilterByCategory(env_.LibraryList(), env_.CurrentList(), env_.Categories->Current);
  } catch (...) {
  }
  if (env_.MainWindow) SendMessageW(env_.MainWindow, kWmBGLibClosed, 0, 0);
  if (env_.OnClosed) env_.OnClosed();
}

}  // namespace tap
