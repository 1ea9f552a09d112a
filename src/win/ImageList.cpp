/*
 * Picks one of three picture strips by dpi and caches the image list made from it.
 */
#include "win/ImageList.h"

#include "resources/resource.h"

namespace tap::win {

HIMAGELIST SharedImageList(int dpi) {
  static HIMAGELIST lists[3] = {};
  const int which = dpi <= 120 ? 0 : dpi <= 168 ? 1 : 2;
  if (lists[which]) return lists[which];
  // For which 0, 1 and 2 this gives 18, 27 and 36.
  const int size = 18 * (which + 2) / 2;
  const int id = IDB_IMGLIST18 + which;
  HBITMAP strip = static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return nullptr;
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 11, 0);
  if (list) ImageList_Add(list, strip, nullptr);
  DeleteObject(strip);
  // A failed creation stores null, so the next call tries again.
  lists[which] = list;
  return list;
}

}  // namespace tap::win
