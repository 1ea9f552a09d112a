/*
 * Runs a modal wizard that turns picture files into records and lets the user choose a position
 * and category for each. Execute opens the dialog, whose initialization fills the controls and
 * posts a message; Prepare answers it by appending one record per file to the caller's list, then
 * shows the first page. Paging and the combo boxes work directly on those records, and OK passes
 * them to FinishWizard before closing. Pages and files are matched to records by index, so the
 * list is expected to come in empty.
 */
#include "library/Form_AddBG.h"

#include <algorithm>

#include "library/Form_Boxes.h"
#include "library/LibraryLogic.h"
#include "model/BGInfo.h"
#include "model/Text.h"
#include "render/PictureLoader.h"
#include "resources/resource.h"
#include "win/MessageBoxes.h"
#include "win/MessageLoop.h"
#include "win/PicturePreview.h"

namespace tap {

namespace {
constexpr UINT kWmPrepare = WM_APP + 30;  // posted once the wizard is up
}

// The dialog closes first, because its title control uses the bold font until then.
TFrmAddBG::~TFrmAddBG() {
  Close();
  if (bold_) DeleteObject(bold_);
}

// The list stays the caller's and is filled in place: after a cancel the records are still in it,
// and only the result tells that they were not accepted.
bool TFrmAddBG::Execute(HWND owner, const std::vector<std::string>& files, TBGList& working) {
  files_ = files;
  working_ = &working;
  page_ = highest_ = 0;
  prepared_ = false;
  win::RegisterPicturePreview();
  const bool ok = RunModal(IDD_ADDBG, owner) == IDOK;
  // The preparation ran inside the dialog; should it not have, the list still gets a
  // record per file.
  if (!prepared_)
    for (size_t i = static_cast<size_t>(working.Count()); i < files_.size(); ++i) {
      auto* item = new TBGItem;
      ReadBGInfo(*item, files_[i], fs_);
      working.Add(item);
    }
  return ok && prepared_;
}

// With nothing selected the combo box answers CB_ERR, which is -1; the lower bound turns that into
// the first entry.
TBGPos TFrmAddBG::ChosenPosition() const {
  return static_cast<TBGPos>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_ADD_POS, CB_GETCURSEL, 0, 0)));
}

int32_t TFrmAddBG::ChosenCategory() const {
  return static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_ADD_CATEG, CB_GETCURSEL, 0, 0)));
}

// Switches between the progress view and the pages. Two loops run over ranges of control ids, so
// the ids between each pair of ends must stay consecutive in the resource header.
void TFrmAddBG::ShowControls(bool pages) {
  for (int id = IDC_ADD_PREP1; id <= IDC_ADD_PROGRESS; ++id)
    ShowWindow(GetDlgItem(Handle(), id), pages ? SW_HIDE : SW_SHOW);
  for (int id : {IDOK, IDCANCEL}) ShowWindow(GetDlgItem(Handle(), id), pages ? SW_SHOW : SW_HIDE);
  for (int id = IDC_ADD_IMAGE; id <= IDC_ADD_NEXT; ++id)
    ShowWindow(GetDlgItem(Handle(), id), pages ? SW_SHOW : SW_HIDE);
}

void TFrmAddBG::Prepare() {
  if (prepared_) return;
  // Set before the loop, since messages are dispatched inside it: a second prepare message then
  // returns at once, and busy_ makes OK, Cancel and closing do nothing.
  prepared_ = true;
  busy_ = true;
  win::EnableCloseBox(Handle(), false);
  const int total = static_cast<int>(files_.size());
  SendDlgItemMessageW(Handle(), IDC_ADD_PROGRESS, PBM_SETRANGE32, 0, std::max(total, 1));
  SendDlgItemMessageW(Handle(), IDC_ADD_PROGRESS, PBM_SETSTEP, 1, 0);
  win::SetItemText(Handle(), IDC_ADD_TOTAL, std::to_string(total));
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  const TBGPos pos = ChosenPosition();
  const int32_t category = ChosenCategory();
  try {
    for (int i = 0; i < total; ++i) {
      auto* item = new TBGItem;
      ReadBGInfo(*item, files_[static_cast<size_t>(i)], fs_);  // headers only
      item->Position = pos;
      item->Category = category;
      working_->Add(item);
      SendDlgItemMessageW(Handle(), IDC_ADD_PROGRESS, PBM_STEPIT, 0, 0);
      win::SetItemText(Handle(), IDC_ADD_DONE, std::to_string(i + 1));
      // With 8 files, the third one shows 37.5%.
      win::SetItemText(Handle(), IDC_ADD_PERCENT, Format("%.1f%%", (i + 1) * 100.0 / total));
      win::ProcessMessages();
      if (!Handle()) return;  // the program is ending
    }
  } catch (...) {
    // The dialog is unlocked before the exception goes on; records read so far stay in the list,
    // but no first page is shown.
    busy_ = false;
    win::EnableCloseBox(Handle(), true);
    SetCursor(old);
    ShowControls(true);
    throw;
  }
  busy_ = false;
  win::EnableCloseBox(Handle(), true);
  SetCursor(old);
  ShowControls(true);
  ShowPage(0);
}

void TFrmAddBG::ShowPage(int page) {
  const int count = working_->Count();
  if (count == 0) return;
  // Out-of-range pages are pulled back: with 5 records, 5 becomes 4 and -1 becomes 0.
  page_ = std::clamp(page, 0, count - 1);
  // Going back never lowers this; FinishWizard receives it as the furthest page reached.
  highest_ = std::max(highest_, page_);
  const TBGItem& item = *(*working_)[page_];
  win::ShowPictureFile(GetDlgItem(Handle(), IDC_ADD_IMAGE), fs_, item.FileName);  // else "Preview not availble"
  win::SetItemText(Handle(), IDC_ADD_TITLE, Format("Background %d of %d", page_ + 1, count));
  win::SetItemText(Handle(), IDC_ADD_NAME, FileNameOnly(item.FileName));
  folder_ = FileFolder(item.FileName);
  if (folder_.size() > 1 && folder_.back() == '\\') folder_.pop_back();
  tooltip_.SetText(folder_);
  win::SetItemText(Handle(), IDC_ADD_TYPE, TypeText(item));
  win::SetItemText(Handle(), IDC_ADD_DIM, DimText(item));
  win::SetItemText(Handle(), IDC_ADD_SIZE, SizeText(item));
  // Setting a selection from code sends no CBN_SELCHANGE, so merely turning pages does not count
  // as a choice made.
  SendDlgItemMessageW(Handle(), IDC_ADD_POS, CB_SETCURSEL, item.Position, 0);
  SendDlgItemMessageW(Handle(), IDC_ADD_CATEG, CB_SETCURSEL, static_cast<WPARAM>(item.Category), 0);
  EnableWindow(GetDlgItem(Handle(), IDC_ADD_PREV), page_ > 0);
  EnableWindow(GetDlgItem(Handle(), IDC_ADD_NEXT), page_ < count - 1);
}

// Serves both the Cancel button and the close box, and asks only when a combo box was changed by
// the user.
void TFrmAddBG::CancelClick() {
  if (busy_) return;
  if (choicesMade_ && !win::AskConfirm("All your changes will be discarded.\rAre you sure you want to discard them?"))
    return;
  EndModal(IDCANCEL);
}

bool TFrmAddBG::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      if (busy_ || !prepared_) return true;
      FinishWizard(*working_, highest_, ChosenPosition(), ChosenCategory());
      EndModal(IDOK);
      return true;
    case IDCANCEL: CancelClick(); return true;
    case IDC_ADD_PREV: ShowPage(page_ - 1); return true;
    case IDC_ADD_NEXT: ShowPage(page_ + 1); return true;
    case IDC_ADD_POS:
      // The count check matters for an empty list, where page_ is 0 but there is no record to
      // change.
      if (code == CBN_SELCHANGE && page_ < working_->Count()) {
        (*working_)[page_]->Position = ChosenPosition();
        choicesMade_ = true;
      }
      return true;
    case IDC_ADD_CATEG:
      if (code == CBN_SELCHANGE && page_ < working_->Count()) {
        (*working_)[page_]->Category = ChosenCategory();
        choicesMade_ = true;
      }
      return true;
  }
  return false;
}

bool TFrmAddBG::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      FillBGPosCombo(GetDlgItem(Handle(), IDC_ADD_POS), newPosition_);
      FillCategoryBox(GetDlgItem(Handle(), IDC_ADD_CATEG), categories_, false, images_);
      SendDlgItemMessageW(
          Handle(), IDC_ADD_ICON, STM_SETICON,
          reinterpret_cast<WPARAM>(LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
          0);
      LOGFONTW lf{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
      lf.lfWeight = FW_BOLD;
      bold_ = CreateFontIndirectW(&lf);
      SendDlgItemMessageW(Handle(), IDC_ADD_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), FALSE);
      tooltip_.Create(Handle(), GetDlgItem(Handle(), IDC_ADD_NAME));
      ShowControls(false);
      // Posted rather than called, so initialization finishes first. The combo boxes must be
      // filled by then, as Prepare gives their selections to every new record.
      PostMessageW(Handle(), kWmPrepare, 0, 0);
      result = TRUE;
      return true;
    }
    case kWmPrepare: Prepare(); return true;
    case WM_CLOSE: CancelClick(); return true;
    case WM_DESTROY: tooltip_.Destroy(); return false;
  }
  return false;
}

}  // namespace tap
