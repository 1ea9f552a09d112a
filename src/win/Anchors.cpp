/*
 * Keeps controls at their distance to chosen edges of a resized parent, and fills picture combo
 * boxes. Add records a control's rectangle with the parent size it belongs to. Apply works from
 * these records, not from where the control stands now, so repeated resizing adds up no rounding
 * error. After a change of scale, Rescale must convert the records before the next Apply, or the
 * old scale's places come back.
 */
#include "win/Anchors.h"

#include <commctrl.h>

#include "win/Win32Util.h"

namespace tap::win {

namespace {
SIZE ClientSize(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return {r.right, r.bottom};
}
}  // namespace

void Anchors::Add(HWND control, unsigned anchors) { Add(control, anchors, ClientSize(GetParent(control))); }

void Anchors::Add(HWND control, unsigned anchors, SIZE laidOutFor) {
  HWND parent = GetParent(control);
  RECT r;
  GetWindowRect(control, &r);
  // From screen to the parent's client coordinates, which DeferWindowPos expects for a child
  // window.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  entries_.push_back({control, anchors, r, laidOutFor});
}

void Anchors::Rescale(int oldDpi, int newDpi) {
  auto scale = [&](LONG& v) { v = MulDiv(v, newDpi, oldDpi); };
  for (Entry& e : entries_) {
    scale(e.Start.left), scale(e.Start.top), scale(e.Start.right), scale(e.Start.bottom);
    scale(e.Parent.cx), scale(e.Parent.cy);
  }
}

void Anchors::Apply() {
  if (entries_.empty()) return;
  HDWP batch = BeginDeferWindowPos(static_cast<int>(entries_.size()));
  for (const Entry& e : entries_) {
    const SIZE now = ClientSize(GetParent(e.Control));
    const int dx = now.cx - e.Parent.cx, dy = now.cy - e.Parent.cy;
    RECT r = e.Start;
    // With a parent grown from 200 to 260 wide, dx is 60: a control at 10 to 110 becomes 10 to 170
    // when anchored left and right, 70 to 170 when anchored right only.
    if (e.Anchors & akRight) {
      r.right += dx;
      if (!(e.Anchors & akLeft)) r.left += dx;
    }
    if (e.Anchors & akBottom) {
      r.bottom += dy;
      if (!(e.Anchors & akTop)) r.top += dy;
    }
    // Painted anew where it lands: bits copied from where each control was, all moved at
    // once, leave pieces of what lay there before (seen as strips after a change of scale).
    if (batch)
      batch = DeferWindowPos(batch, e.Control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  if (batch) EndDeferWindowPos(batch);
}

void FillImageCombo(HWND comboEx, HIMAGELIST images, const std::vector<std::pair<std::string, int>>& entries,
                    int selected) {
  SendMessageW(comboEx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  SendMessageW(comboEx, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::wstring text = ToWide(entries[i].first);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = static_cast<INT_PTR>(i);
    item.pszText = text.data();
    // The same picture whether or not the entry is selected.
    item.iImage = item.iSelectedImage = entries[i].second;
    SendMessageW(comboEx, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(comboEx, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

}  // namespace tap::win
