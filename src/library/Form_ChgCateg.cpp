/*
 * Asks for a category in a modal dialog, with a box to tick for switching to it. The choice is
 * held in members and reaches the caller's variables only after OK; otherwise both stay as they
 * were.
 */
#include "library/Form_ChgCateg.h"

#include <algorithm>

#include "library/Form_Boxes.h"
#include "resources/resource.h"

namespace tap {

bool TFrmChgCateg::Execute(HWND owner, int32_t& category, bool& switchTo) {
  category_ = category;
  if (RunModal(IDD_CHGCATEG, owner) != IDOK) return false;
  category = category_;
  switchTo = switch_;
  return true;
}

bool TFrmChgCateg::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    HWND box = GetDlgItem(Handle(), IDC_CHG_CATEG);
    FillCategoryBox(box, categories_, false, images_);
    // With no categories the upper bound is max(0, 1) - 1 = 0, which keeps std::clamp's bounds in
    // order.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(category_, 0, std::max(categories_.Count, 1) - 1)),
                 0);
    result = TRUE;
    return true;
  }
  return false;
}

bool TFrmChgCateg::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDOK:
      category_ =
          static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_CHG_CATEG, CB_GETCURSEL, 0, 0)));
      switch_ = IsDlgButtonChecked(Handle(), IDC_CHG_SWITCH) == BST_CHECKED;
      EndModal(IDOK);
      return true;
  }
  return false;
}

}  // namespace tap
