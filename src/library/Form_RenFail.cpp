/*
 * Joins the file names into one text, a CRLF after each, before the modal loop starts, because the
 * control that shows them exists only from WM_INITDIALOG on.
 */
#include "library/Form_RenFail.h"

#include "resources/resource.h"
#include "win/Dialog.h"

namespace tap {

void TFrmRenFail::Execute(HWND owner, const std::vector<std::string>& files) {
  text_.clear();
  for (const std::string& f : files) text_ += f + "\r\n";
  MessageBeep(MB_ICONERROR);
  RunModal(IDD_RENFAIL, owner);
}

bool TFrmRenFail::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    win::SetItemText(Handle(), IDC_RENFAIL_LIST, text_);
    SetFocus(GetDlgItem(Handle(), IDOK));
    result = FALSE;  // the focus is set
    return true;
  }
  return false;
}

bool TFrmRenFail::OnCommand(int id, int /*code*/) {
  // Esc arrives as IDCANCEL and ends the dialog just as OK does.
  if (id != IDOK && id != IDCANCEL) return false;
  EndModal(IDOK);
  return true;
}

}  // namespace tap
