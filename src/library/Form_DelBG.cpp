/*
 * Asks before a deletion and returns the answer as a number. Execute sets up the prompt and the
 * result, and the buttons replace that result before closing.
 */
#include "library/Form_DelBG.h"

#include "model/Text.h"
#include "resources/resource.h"
#include "win/Dialog.h"

namespace tap {

int TFrmDelBG::Execute(HWND owner, const std::string& subject) {
  prompt_ = Format("Are you sure you want to delete %s?", subject.c_str());
  // Set before the dialog runs, so one that does not open counts as cancelled.
  result_ = 2;
  RunModal(IDD_DELBG, owner);
  return result_;
}

bool TFrmDelBG::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    win::SetItemText(Handle(), IDC_DEL_PROMPT, prompt_);
    CheckDlgButton(Handle(), IDC_DEL_LIB, BST_CHECKED);
    SendDlgItemMessageW(Handle(), IDC_DEL_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION))), 0);
    SetFocus(GetDlgItem(Handle(), IDYES));
    result = FALSE;  // the focus is set
    return true;
  }
  return false;
}

bool TFrmDelBG::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDYES:
      // The box starts ticked, so a plain Yes gives 0; only unticking it gives 1, the computer
      // too.
      result_ = IsDlgButtonChecked(Handle(), IDC_DEL_LIB) == BST_CHECKED ? 0 : 1;
      EndModal(IDYES);
      return true;
    case IDNO:
    case IDCANCEL:
      result_ = 2;
      EndModal(IDNO);
      return true;
  }
  return false;
}

}  // namespace tap
