// The category and position boxes the library's forms share.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "model/Records.h"

namespace tap {

// The category box of a dialog: the names with their pictures, without the extras.
void FillCategoryBox(HWND comboEx, const TBGCategories& categories, bool extras, HIMAGELIST images);
// The seven position names in a drop-down list, one selected.
void FillBGPosCombo(HWND combo, int selected);

}  // namespace tap
