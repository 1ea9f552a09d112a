// The program's small pictures, shared by every window (picture types, categories, sort
// marks, reminders), at the size the display's scaling asks for.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace tap::win {

// The pictures' indexes; 0 to 3 are the picture formats', each named by its row in the
// format table (PictureFormat::Icon).
enum SharedImage {
  imgFirstCategory = 4,
  imgAllBackgrounds = 5,
  imgFoundList = 6,
  imgCategory = 7,
  imgSortAscending = 8,
  imgSortDescending = 9,
  imgReminder = 10
};

// The list for a display of dpi dots per inch: 18 pixels at 96, 27 at 144, 36 at 192.
// Made once and kept for the life of the process: every list view given it must have the
// style LVS_SHAREIMAGELISTS, or the first one destroyed would destroy it for all.
HIMAGELIST SharedImageList(int dpi);

}  // namespace tap::win
