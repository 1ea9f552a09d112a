/*
 * Lets the user pick a position in a modal dialog. Execute copies the caller's value into
 * position_, WM_INITDIALOG selects it in the drop-down, and OK reads the choice back; without OK
 * the caller's value is untouched.
 */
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

bool TFrmChgBGPos::OnNotify(NMHDR& header, INT_PTR& /*result*/) {
  const NMHDR* hdr = &header;
  if (hdr->idFrom == IDC_CHG_POS_INFO && (hdr->code == NM_CLICK || hdr->code == NM_RETURN) && showHelp_) showHelp_();
  return true;
}

bool TFrmChgBGPos::OnCommand(int id, int /*code*/) {
  if (id == IDOK) {
    // With nothing selected CB_GETCURSEL gives -1, which becomes position 0.
    position_ =
        static_cast<TBGPos>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_CHG_POS, CB_GETCURSEL, 0, 0)));
    EndModal(IDOK);
    return true;
  }
  return false;
}

bool TFrmChgBGPos::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      FillBGPosCombo(GetDlgItem(Handle(), IDC_CHG_POS), position_);
      result = TRUE;
      return true;
  }
  return false;
}

}  // namespace tap
