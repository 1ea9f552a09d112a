/*
 * Shows the library's small modal dialogs and brings back what the user chose. Execute puts the
 * caller's values into members and runs the dialog. HandleMessage fills the controls from those
 * members at WM_INITDIALOG and, on OK, reads the controls back before EndModal, while the window
 * still exists. The dialogs for category, position and batch rename write to the caller's
 * variables only after IDOK, so cancelling leaves them as they were. The delete dialog returns a
 * number instead, and the list of renaming failures returns nothing.
 */
#include "library/LibraryDialogs.h"

#include <algorithm>

#include "library/LibraryLogic.h"
#include "model/BGInfo.h"
#include "model/RecordFiles.h"
#include "model/Text.h"
#include "resources/resource.h"
#include "win/Anchors.h"
#include "win/MessageBoxes.h"

namespace tap {

namespace {
// LR_SHARED leaves the icon in the system's care, so the handle must not be destroyed by whoever
// uses it.
HICON SmallSystemIcon(LPCSTR id) {
  return static_cast<HICON>(LoadImageA(nullptr, id, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                       GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}
}  // namespace

void FillCategoryBox(HWND comboEx, const TBGCategories& categories, bool extras, HIMAGELIST images) {
  const CategoryComboModel model = FillCategoryCombo(categories, extras);
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& e : model.Entries) entries.emplace_back(e.Text, e.Image);
  win::FillImageCombo(comboEx, images, entries, model.Selected);
}

// The row number doubles as the position's value, so kBGPosNames must stay in the order of those
// values. Clamping keeps a row selected even for a value out of range, as CB_SETCURSEL would
// otherwise clear the selection.
void FillBGPosCombo(HWND combo, int selected) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const char* name : kBGPosNames) win::AddComboText(combo, name);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(selected, 0, kBGPosCount - 1)), 0);
}

// --- Delete ---

int TFrmDelBG::Execute(HWND owner, const std::string& subject) {
  prompt_ = Format("Are you sure you want to delete %s?", subject.c_str());
  // Starts as cancelled, so an end that sets no answer deletes nothing.
  result_ = 2;
  RunModal(IDD_DELBG, owner);
  return result_;
}

bool TFrmDelBG::HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    win::SetItemText(Handle(), IDC_DEL_PROMPT, prompt_);
    CheckDlgButton(Handle(), IDC_DEL_LIB, BST_CHECKED);
    SendDlgItemMessageW(Handle(), IDC_DEL_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION))), 0);
    // Yes gets the focus here; returning TRUE would let Windows move it to the dialog's default
    // control.
    SetFocus(GetDlgItem(Handle(), IDYES));
    result = FALSE;  // the focus is set
    return true;
  }
  if (msg != WM_COMMAND) return false;
  switch (LOWORD(wParam)) {
    case IDYES:
      // The ticked box means library only (0) and a cleared one adds the files (1). It is ticked
      // at the start, so pressing Yes straight away leaves the files on the disk.
      result_ = IsDlgButtonChecked(Handle(), IDC_DEL_LIB) == BST_CHECKED ? 0 : 1;
      EndModal(IDYES);
      return true;
    case IDNO:
    // The Esc key arrives as IDCANCEL, so it counts as No.
    case IDCANCEL:
      result_ = 2;
      EndModal(IDNO);
      return true;
  }
  return false;
}

// --- Change category ---

bool TFrmChgCateg::Execute(HWND owner, int32_t& category, bool& switchTo) {
  // The member carries the category in and out. The caller's switchTo is not read, only set on OK.
  category_ = category;
  if (RunModal(IDD_CHGCATEG, owner) != IDOK) return false;
  category = category_;
  switchTo = switch_;
  return true;
}

bool TFrmChgCateg::HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    HWND box = GetDlgItem(Handle(), IDC_CHG_CATEG);
    FillCategoryBox(box, categories_, false, images_);
    // Replaces the selection made by FillCategoryBox with the record's category. With four
    // categories, a stored 9 selects row 3. Taking Count as at least 1 keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(category_, 0, std::max(categories_.Count, 1) - 1)), 0);
    result = TRUE;
    return true;
  }
  if (msg != WM_COMMAND) return false;
  switch (LOWORD(wParam)) {
    case IDOK:
      // CB_GETCURSEL gives -1 when no row is selected, which becomes category 0. The row number is
      // used directly as the category, so the box is filled without the extras, whose rows would
      // not stand for categories.
      category_ = static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_CHG_CATEG, CB_GETCURSEL, 0, 0)));
      switch_ = IsDlgButtonChecked(Handle(), IDC_CHG_SWITCH) == BST_CHECKED;
      EndModal(IDOK);
      return true;
  }
  return false;
}

// --- Change position ---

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
      // NM_CLICK comes from the mouse and NM_RETURN from the keyboard. The test of showHelp_ is
      // needed because calling an empty std::function throws.
      if (hdr->idFrom == IDC_CHG_POS_INFO && (hdr->code == NM_CLICK || hdr->code == NM_RETURN) && showHelp_) showHelp_();
      return true;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // No selection (-1) becomes position 0; otherwise the row is the position's value, as in
        // FillBGPosCombo.
        position_ = static_cast<TBGPos>(
            std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_CHG_POS, CB_GETCURSEL, 0, 0)));
        EndModal(IDOK);
        return true;
      }
      return false;
  }
  return false;
}

// --- Batch rename ---

bool TFrmRename::Execute(HWND owner, int files, std::string& base, int& start, int& digits) {
  // Only base is taken from the caller. The start and the digits are results: both spin boxes open
  // at 1, whatever the caller's variables hold.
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

// Rebuilds the whole preview, one row per file, from what the controls hold now. With a start of
// 5, the third row is built from number 7. The sum is made in 64 bits, so it cannot overflow an
// int.
void TFrmRename::NameChange() {
  if (filling_) return;
  HWND list = GetDlgItem(Handle(), IDC_REN_PREVIEW);
  const std::string base(TrimBlanks(BaseText()));
  const int start = SpinValue(IDC_REN_START_SPIN), digits = SpinValue(IDC_REN_DIGITS_SPIN);
  // Redrawing is off while the rows are replaced, which avoids flicker and a repaint for each row.
  // Nothing is painted meanwhile, so the list is invalidated once redrawing is on again.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < files_; ++i)
    SendMessageW(list, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(win::ToWide(NumberedName(int64_t{start} + i, digits, base)).c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// A problem with the base or a refused confirmation returns without EndModal, so the dialog stays
// open with the user's entries. The members are set only after both checks pass.
void TFrmRename::BtnRenameClick() {
  const std::string text = BaseText();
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

bool TFrmRename::HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      // Setting the spins can raise EN_CHANGE while others are still unset; the flag makes
      // NameChange ignore these until all values are in place.
      filling_ = true;
      SendDlgItemMessageW(Handle(), IDC_REN_START_SPIN, UDM_SETRANGE32, 0, 10000);
      SendDlgItemMessageW(Handle(), IDC_REN_START_SPIN, UDM_SETPOS32, 0, 1);
      SendDlgItemMessageW(Handle(), IDC_REN_DIGITS_SPIN, UDM_SETRANGE32, 1, 10);
      SendDlgItemMessageW(Handle(), IDC_REN_DIGITS_SPIN, UDM_SETPOS32, 0, 1);
      SendDlgItemMessageW(Handle(), IDC_REN_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(SmallSystemIcon(reinterpret_cast<LPCSTR>(IDI_INFORMATION))), 0);
      filling_ = false;
      win::SetItemText(Handle(), IDC_REN_BASE, base_);  // fills the preview
      // Ensures a preview even when setting the text raises no EN_CHANGE.
      NameChange();
      result = TRUE;
      return true;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          BtnRenameClick();
          return true;
        case IDC_REN_BASE:
        case IDC_REN_START:
        case IDC_REN_DIGITS:
          if (HIWORD(wParam) == EN_CHANGE) NameChange();
          return true;
      }
      return false;
  }
  return false;
}

// --- Renaming failures ---

void TFrmRenFail::Execute(HWND owner, const std::vector<std::string>& files) {
  // The text is complete before RunModal, as WM_INITDIALOG reads it from there. Windows edit
  // controls break lines at a carriage return and line feed pair.
  text_.clear();
  for (const std::string& f : files) text_ += f + "\r\n";
  MessageBeep(MB_ICONERROR);
  RunModal(IDD_RENFAIL, owner);
}

bool TFrmRenFail::HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
  if (msg == WM_INITDIALOG) {
    win::SetItemText(Handle(), IDC_RENFAIL_LIST, text_);
    SetFocus(GetDlgItem(Handle(), IDOK));
    result = FALSE;  // the focus is set
    return true;
  }
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndModal(IDOK);
    return true;
  }
  return false;
}

}  // namespace tap
