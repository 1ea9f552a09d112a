/*
 * Edits the list of watched folders on a private copy, which reaches the caller only when the
 * outer dialog ends with OK and the copy differs. Adding and editing open the inner dialog for one
 * folder; it gets its check as a callback, so that it can refuse a folder in view of the whole
 * list without knowing that list. Rows of the list view and entries of folders_ share their index,
 * which is why each change to the entries is followed by Fill.
 */
#include "library/Form_WatchFolders.h"

#include <commctrl.h>

#include <algorithm>

#include "library/Form_Boxes.h"
#include "model/BGInfo.h"
#include "resources/resource.h"
#include "win/ComboBox.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/ListView.h"
#include "win/MessageBoxes.h"
#include "win/Win32Util.h"

namespace tap {

namespace {
std::string YesNo(bool b) { return b ? "Yes" : "No"; }
}  // namespace

// --- The list ---

bool TFrmWatchFolders::Execute(HWND owner, TWatchedFolders& folders) {
  folders_ = folders;
  // An OK without any difference counts as no change, so the caller need not act on it.
  if (RunModal(IDD_WATCHFOLDERS, owner) != IDOK || folders_ == folders) return false;
  folders = folders_;
  return true;
}

int TFrmWatchFolders::Selected() const {
  // The search starts before the first row; -1 comes back when nothing is selected, and the
  // callers test for it.
  return static_cast<int>(
      SendDlgItemMessageW(Handle(), IDC_WF_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TFrmWatchFolders::Fill() {
  HWND list = GetDlgItem(Handle(), IDC_WF_LIST);
  // Read before the rows go, since deleting them loses the selection. No selection (-1) becomes
  // row 0.
  const int keep = std::max(0, Selected());
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < folders_.Folders.size(); ++i) {
    const TWatchedFolder& f = folders_.Folders[i];
    const int row = static_cast<int>(i);
    win::SetListItem(list, row, f.Path);
    // A watched folder stores its category as a name, so the index into the table has to be looked
    // up each time.
    const int32_t category = WatchedCategory(f.Category, categories_);
    win::SetListCell(list, row, 1, categories_.Names[static_cast<size_t>(category)].Text());
    win::SetListCell(list, row, 2, kBGPosNames[f.Position]);
    win::SetListCell(list, row, 3, YesNo(f.Subfolders));
    win::SetListCell(list, row, 4, YesNo(f.RemoveDeleted));
    // The state is asked anew at each fill; without a callback, or with an empty answer, the
    // folder shows as watched.
    std::string state = stateOf_ ? stateOf_(f.Path) : std::string();
    win::SetListCell(list, row, 5, state.empty() ? "watched" : state);
  }
  if (!folders_.Folders.empty()) {
    // Keeps the selection near its old place: after removing row 2 of three, keep is 2 and two
    // entries remain, so row 1 is selected.
    const int row = std::min(keep, static_cast<int>(folders_.Folders.size()) - 1);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  const bool any = !folders_.Folders.empty();
  EnableWindow(GetDlgItem(Handle(), IDC_WF_EDIT), any);
  EnableWindow(GetDlgItem(Handle(), IDC_WF_REMOVE), any);
}

bool TFrmWatchFolders::EditFolder(TWatchedFolder& folder, int index) {
  // The callback reads folders_ as it stands and passes the index of the entry being edited, or -1
  // for a new one. It is used only while the dialog below lives, so holding this is enough.
  TFrmWatchFolder dialog(categories_, [this, index](const TWatchedFolder& f) {
    return WatchProblem(f.Path, f.Subfolders, folders_, dataPath_, index);
  });
  return dialog.Execute(Handle(), folder);
}

void TFrmWatchFolders::AddClick() {
  TWatchedFolder folder;
  folder.Category = categories_.Names[0].Text();
  folder.Position = newPosition_;
  if (!EditFolder(folder, -1)) return;
  folders_.Folders.push_back(folder);
  Fill();
  HWND list = GetDlgItem(Handle(), IDC_WF_LIST);
  const int row = static_cast<int>(folders_.Folders.size()) - 1;
  // Fill has just selected the former row again; index -1 addresses all rows, which clears that
  // before the new last row is selected.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void TFrmWatchFolders::EditClick() {
  const int row = Selected();
  if (row < 0 || row >= static_cast<int>(folders_.Folders.size())) return;
  // Works on a copy, so a cancelled edit leaves the entry as it was.
  TWatchedFolder folder = folders_.Folders[static_cast<size_t>(row)];
  if (!EditFolder(folder, row)) return;
  folders_.Folders[static_cast<size_t>(row)] = folder;
  Fill();
}

void TFrmWatchFolders::RemoveClick() {
  const int row = Selected();
  if (row < 0 || row >= static_cast<int>(folders_.Folders.size())) return;
  folders_.Folders.erase(folders_.Folders.begin() + row);
  Fill();
}

bool TFrmWatchFolders::OnNotify(NMHDR& header, INT_PTR& /*result*/) {
  const NMHDR* hdr = &header;
  // A double click beside the rows may leave nothing selected; EditClick then returns at once.
  if (hdr->idFrom == IDC_WF_LIST && hdr->code == NM_DBLCLK) EditClick();
  return true;
}

bool TFrmWatchFolders::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDC_WF_ADD: AddClick(); return true;
    case IDC_WF_EDIT: EditClick(); return true;
    case IDC_WF_REMOVE: RemoveClick(); return true;
    case IDOK: EndModal(IDOK); return true;
  }
  return false;
}

bool TFrmWatchFolders::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(Handle(), IDC_WF_LIST);
      SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      win::AddListColumns(list, {{"Folder", 160},
                                 {"Category", 76},
                                 {"Position", 64},
                                 {"Subfolders", 78},
                                 {"Remove deleted", 110},
                                 {"State", 150}});
      Fill();
      result = TRUE;
      return true;
    }
  }
  return false;
}

// --- One folder ---

bool TFrmWatchFolder::Execute(HWND owner, TWatchedFolder& folder) {
  // The window does not exist yet: WM_INITDIALOG fills the controls from folder_, and OK replaces
  // it.
  folder_ = folder;
  if (RunModal(IDD_WATCHFOLDER, owner) != IDOK) return false;
  folder = folder_;
  return true;
}

bool TFrmWatchFolder::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDC_WF_BROWSE:
      if (const auto chosen = win::BrowseForFolder(Handle(), "Choose a folder to watch:"))
        win::SetItemText(Handle(), IDC_WF_PATH, *chosen);
      return true;
    case IDOK: {
      TWatchedFolder f;
      f.Path = NormalizeFolder(win::ItemText(Handle(), IDC_WF_PATH));
      const auto category = SendDlgItemMessageW(Handle(), IDC_WF_CATEG, CB_GETCURSEL, 0, 0);
      // The combo box was filled in table order, so its index is the category's index. With
      // nothing chosen CB_GETCURSEL gives -1, which the clamp turns into 0, the first category.
      f.Category = categories_.Names[static_cast<size_t>(std::clamp<LRESULT>(category, 0, kMaxCategories - 1))].Text();
      f.Position = static_cast<TBGPos>(
          std::clamp<LRESULT>(SendDlgItemMessageW(Handle(), IDC_WF_POS, CB_GETCURSEL, 0, 0), 0, kBGPosCount - 1));
      f.Subfolders = IsDlgButtonChecked(Handle(), IDC_WF_SUB) == BST_CHECKED;
      f.RemoveDeleted = IsDlgButtonChecked(Handle(), IDC_WF_REMOVEDEL) == BST_CHECKED;
      // The check sees the normalized path, not the text as typed. Any reason it returns is shown,
      // and the dialog stays open with the focus on the path.
      if (const std::string why = problem_ ? problem_(f) : std::string(); !why.empty()) {
        win::ShowError("%s", why.c_str());
        SetFocus(GetDlgItem(Handle(), IDC_WF_PATH));
        return true;
      }
      // Stored only after the check, so that folder_ never takes a refused entry.
      folder_ = f;
      EndModal(IDOK);
      return true;
    }
  }
  return false;
}

bool TFrmWatchFolder::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      win::SetItemText(Handle(), IDC_WF_PATH, folder_.Path);
      HWND categories = GetDlgItem(Handle(), IDC_WF_CATEG);
      // Entries go in by index; the OK branch and the selection below both rely on the box keeping
      // this order.
      for (int32_t i = 0; i < categories_.Count && i < kMaxCategories; ++i)
        win::AddComboText(categories, categories_.Names[static_cast<size_t>(i)].Text());
      SendMessageW(categories, CB_SETCURSEL, static_cast<WPARAM>(WatchedCategory(folder_.Category, categories_)), 0);
      FillBGPosCombo(GetDlgItem(Handle(), IDC_WF_POS), folder_.Position);
      CheckDlgButton(Handle(), IDC_WF_SUB, folder_.Subfolders ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(Handle(), IDC_WF_REMOVEDEL, folder_.RemoveDeleted ? BST_CHECKED : BST_UNCHECKED);
      result = TRUE;
      return true;
    }
  }
  return false;
}

}  // namespace tap
