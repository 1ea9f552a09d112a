#include "library/Form_ChgBGPos.h"

#include <commctrl.h>

#include <algorithm>

#include "library/Form_Boxes.h"
#include "resources/resource.h"

namespace tap {

bool TFrmChgBGPos::Execute(HWND owner, TBGPos& position) {
  position_ = position;
  if (RunModal(IDD_CHGBGPOS, owner) != IDOK) return false;
  position = position_;
  return true;
}

bool TFrmChgBGPos::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      FillBGPosCombo(GetDlgItem(Handle(), IDC_CHG_POS), position_);
      result = TRUE;
      return true;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->idFrom == IDC_CHG_POS_INFO && (hdr->code == NM_CLICK || hdr->code == NM_RETURN) && showHelp_) showHelp_();
      return true;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        position_ = static_cast<TBGPos>(
            std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_CHG_POS, CB_GETCURSEL, 0, 0)));
        EndModal(IDOK);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace tap
