// The library window: its thumbnail view.
#include "library/Form_BGLib.h"
#include "library/Form_BGLibShared.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>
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
#include "win/MessageLoop.h"

namespace tap {

using namespace bglib;

// --- Thumbnails ---

void TFrmBGLib::SetThumbnailView(bool on) {
  CheckDlgButton(Handle(), IDC_LIB_THUMBS, on ? BST_CHECKED : BST_UNCHECKED);
  if (on == thumbView_) return;
  SaveColumnWidths();  // those of the view being left
  thumbView_ = on;
  if (on) {
    StartThumbnails();
  } else {
    StopThumbnails();
  }
  // The thumbnails are the rows' pictures: each row as tall as a thumbnail, its details
  // beside it. The list of details costs only the rows in sight, whatever the library's
  // size (an icon view places every item, one by one).
  GiveThumbnailsRoom();
  RestoreColumnWidths();
  HWND list = List();
  // The focused row stays in sight across the change.
  const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (focused >= 0) SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused), FALSE);
  InvalidateRect(list, nullptr, TRUE);
  if (env_.FileSystem) SaveThumbnailView(*env_.FileSystem, env_.DataPath, on);
}

void TFrmBGLib::StartThumbnails() {
  const int edge = MulDiv(kThumbnailEdge, Dpi(), 96), margin = MulDiv(kThumbnailMargin, Dpi(), 96);
  thumbSpace_ = ImageList_Create(edge + 2 * margin, edge + 2 * margin, ILC_COLOR32, 1, 0);
  if (!env_.FileSystem) return;
  thumbs_ =
      std::make_unique<ThumbnailCache>(*env_.FileSystem, env_.DataPath + kThumbnailFileName, edge, kThumbnailMemory);
  // One worker per core, each below the user's work (its reads too); the workers' news is
  // one posted message at a time, however many thumbnails they bring. The workers are
  // stopped and waited for before the window goes (StopThumbnails).
  thumbnailsReady_.Open(win::PostTo(Handle(), kWmThumbnailsReady));
  loader_ = std::make_unique<ThumbnailLoader>(
      *env_.FileSystem, *thumbs_, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
      0xFF000000u | GetSysColor(COLOR_WINDOW),
      [] { SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN); },
      [this] { thumbnailsReady_.Post(true); });
}

void TFrmBGLib::GiveThumbnailsRoom() {
  // The rows' pictures: a row is as tall as its picture's room.
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_SMALL,
               reinterpret_cast<LPARAM>(thumbView_ && thumbSpace_ ? thumbSpace_ : env_.Images));
}

int TFrmBGLib::ThumbnailRoom() const {
  if (!thumbView_ || !thumbSpace_) return 0;
  int thumbW = 0, thumbH = 0, iconW = 0, iconH = 0;
  ImageList_GetIconSize(thumbSpace_, &thumbW, &thumbH);
  if (env_.Images) ImageList_GetIconSize(env_.Images, &iconW, &iconH);
  return thumbW - iconW;
}

void TFrmBGLib::StopThumbnails() {
  if (loader_) loader_->Stop();
  loader_.reset();
  if (thumbs_) SaveLibraryThumbnails(*thumbs_, env_.LibraryList());
  thumbs_.reset();
  SendMessageW(List(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(env_.Images));
  if (thumbSpace_) ImageList_Destroy(thumbSpace_);
  thumbSpace_ = nullptr;
}

void TFrmBGLib::DrawThumbnail(const NMLVCUSTOMDRAW& cd) {
  const int row = static_cast<int>(cd.nmcd.dwItemSpec);
  if (row < 0 || !thumbs_) return;
  std::string path;
  int icon;
  std::optional<uint32_t> colour;
  {
    RecordsLock lock;  // painted while a search or an update rewrites records too
    if (row >= env_.Current->Count()) return;
    const TBGItem& record = *(*env_.Current)[row];
    path = record.FileName;
    icon = FormatIcon(path);
    colour = RowColour(record, row, env_.Options->AltColor);
  }
  RECT box{};
  box.left = LVIR_ICON;
  if (!SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box))) return;
  const int edge = thumbs_->Edge();
  const int x = box.left + (box.right - box.left - edge) / 2, y = box.top + (box.bottom - box.top - edge) / 2;
  HDC dc = cd.nmcd.hdc;
  // On the row's colour, as its text is; a selected row's picture on the selection. (The
  // list is asked: what custom drawing says of the selection differs between versions.)
  const bool selected = SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
  if (colour && !selected && row != dropTarget_) win::FillSolid(dc, box, static_cast<COLORREF>(*colour));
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
}

}  // namespace tap
