/*
 * Asks for a base name, a start number and a digit count for a batch of files, and previews the
 * resulting names as they are typed. Execute hands in the file count and the first base, the edit
 * boxes' change messages rebuild the preview, and the Rename button checks and stores the answers.
 * The caller's variables are written only after the dialog ended with OK; the renaming itself is
 * left to the caller.
 */
#include "library/Form_Rename.h"

#include <commctrl.h>

#include "library/LibraryLogic.h"
#include "model/Text.h"
#include "resources/resource.h"
#include "win/Dialog.h"
#include "win/MessageBoxes.h"
#include "win/SpinBox.h"

namespace tap {

namespace {
HICON SmallSystemIcon(LPCSTR id) {
  // LR_SHARED leaves the icon with the system, so it must not be destroyed here.
  return static_cast<HICON>(
      LoadImageA(nullptr, id, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}
}  // namespace

bool TFrmRename::Execute(HWND owner, int files, std::string& base, int& start, int& digits) {
  files_ = files;
  base_ = base;
  if (RunModal(IDD_RENAME, owner) != IDOK) return false;
  base = base_;
  start = start_;
  digits = digits_;
  return true;
}

int TFrmRename::SpinValue(int spinId) const { return win::SpinBoxValue(GetDlgItem(Handle(), spinId)); }

std::string TFrmRename::BaseText() const { return win::WindowText(GetDlgItem(Handle(), IDC_REN_BASE)); }

void TFrmRename::NameChange() {
  // Changes raised while WM_INITDIALOG sets up the spin boxes are ignored, as their values are not
  // complete yet.
  if (filling_) return;
  HWND list = GetDlgItem(Handle(), IDC_REN_PREVIEW);
  const std::string base(TrimBlanks(BaseText()));
  const int start = SpinValue(IDC_REN_START_SPIN), digits = SpinValue(IDC_REN_DIGITS_SPIN);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Start 5 with three files numbers them 5, 6 and 7; the sum is made in 64 bits so that it cannot
  // overflow an int.
  for (int i = 0; i < files_; ++i)
    SendMessageW(list, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(win::ToWide(NumberedName(int64_t{start} + i, digits, base)).c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void TFrmRename::BtnRenameClick() {
  const std::string text = BaseText();
  // A refused base, or a No to the question below, leaves the dialog open with what was typed.
  if (const auto problem = BatchBaseProblem(text)) {
    win::ShowError("%s", problem->c_str());
    return;
  }
  if (!win::AskConfirm("Are you sure you want to rename these files?\rThis operation is irreversible.")) return;
  base_ = std::string(TrimBlanks(text));
  start_ = SpinValue(IDC_REN_START_SPIN);
  digits_ = SpinValue(IDC_REN_DIGITS_SPIN);
  EndModal(IDOK);
}

bool TFrmRename::OnCommand(int id, int code) {
  switch (id) {
    case IDOK: BtnRenameClick(); return true;
    case IDC_REN_BASE:
    case IDC_REN_START:
    case IDC_REN_DIGITS:
      if (code == EN_CHANGE) NameChange();
      return true;
  }
  return false;
}

bool TFrmRename::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      filling_ = true;
      SendDlgItemMessageW(Handle(), IDC_REN_START_SPIN, UDM_SETRANGE32, 0, 10000);
      SendDlgItemMessageW(Handle(), IDC_REN_START_SPIN, UDM_SETPOS32, 0, 1);
      SendDlgItemMessageW(Handle(), IDC_REN_DIGITS_SPIN, UDM_SETRANGE32, 1, 10);
      SendDlgItemMessageW(Handle(), IDC_REN_DIGITS_SPIN, UDM_SETPOS32, 0, 1);
      SendDlgItemMessageW(Handle(), IDC_REN_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(SmallSystemIcon(reinterpret_cast<LPCSTR>(IDI_INFORMATION))), 0);
      filling_ = false;
      win::SetItemText(Handle(), IDC_REN_BASE, base_);  // fills the preview
      // Called directly as well, so that the preview does not depend on the text above having
      // raised EN_CHANGE.
      NameChange();
      result = TRUE;
      return true;
  }
  return false;
}

}  // namespace tap
