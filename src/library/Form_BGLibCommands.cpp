// The library window: its commands (add, delete, change category or position, rename, the other dialogs).
#include "library/Form_BGLib.h"
#include "library/Form_BGLibShared.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "library/Form_AddBG.h"
#include "library/Form_LibOption.h"
#include "library/Form_WorkDialogs.h"
#include "library/Form_Boxes.h"
#include "library/Form_ChgBGPos.h"
#include "library/Form_ChgCateg.h"
#include "library/Form_DelBG.h"
#include "library/Form_RenFail.h"
#include "library/Form_Rename.h"
#include "library/LibraryLogic.h"
#include "model/AppIds.h"
#include "model/BGInfo.h"
#include "model/Defaults.h"
#include "model/PictureFormats.h"
#include "model/RecordFiles.h"
#include "model/Text.h"
#include "render/PictureLoader.h"
#include "resources/resource.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/InputBox.h"
#include "win/MessageBoxes.h"
#include "win/PicturePreview.h"
#include "win/Win32Util.h"

namespace tap {

using namespace bglib;

// --- Commands ---

void TFrmBGLib::BtnAddBGClick() { AddFiles(win::OpenPictureFiles(Handle(), true)); }

void TFrmBGLib::DropFiles(HDROP drop) {
  // A drop while a dialog of the window is up is not taken (the window is disabled then).
  if (!IsWindowEnabled(Handle())) {
    // The receiver of WM_DROPFILES has to free the handle, so a refused drop is finished as well.
    DragFinish(drop);
    return;
  }
  std::vector<std::string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The first call returns the length without the NUL, the second fills the buffer, and its
    // count trims the NUL off again: a name of 8 characters gets a buffer of 9 and ends at 8.
    std::wstring name(static_cast<size_t>(DragQueryFileW(drop, i, nullptr, 0)) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    names.push_back(win::FromWide(name));
  }
  // The names are copied by now, so the handle is freed before the wizard and the searches, which
  // can stay open for long.
  DragFinish(drop);
  TakeDropped(names);
}

// An empty result means the names were refused, while 0 means they were taken but no picture was
// added, for instance when the wizard was cancelled. The window's state is tested here too,
// because callers other than DropFiles may hand in names.
std::optional<int> TFrmBGLib::TakeDropped(const std::vector<std::string>& names) {
  if (!IsWindowEnabled(Handle())) return std::nullopt;  // a dialog of the window is up
  std::vector<DroppedItem> items;
  for (const std::string& name : names) {
    const DWORD attributes = GetFileAttributesW(win::LongPath(name).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass for a folder without the first test.
    // A name that cannot be looked up goes on as a file.
    items.push_back({name, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)});
  }
  const DroppedItems d = SortDropped(items);
  const int added = AddFiles(d.Pictures);
  if (const std::string text = IgnoredDropText(d.Ignored); !text.empty()) win::ShowInfo("%s", text.c_str());
  // The folders are searched one after another, after the pictures. The handle is tested before
  // each one, since the window may have been closed during the dialogs before it.
  for (const std::string& folder : d.Folders)
    if (Handle()) SearchIn(folder, true);
  return added;
}

int TFrmBGLib::AddFiles(const std::vector<std::string>& files) {
  if (files.empty()) return 0;
  TBGList working(TBGList::Ownership::Owns);
  TFrmAddBG wizard(*env_.FileSystem, *env_.Categories, env_.Images, NewPosition());
  // The wizard leaves a record per file even when cancelled; those are freed here and the library
  // stays untouched.
  if (!wizard.Execute(Handle(), files, working)) {
    FreeBGList(working);
    return 0;
  }
  // Counted while the working list still holds the new records, ahead of the merge.
  const int added = working.Count();
  MergeAdded(env_.LibraryList(), working);
  RebuildCurrentList();
  return added;
}

void TFrmBGLib::BtnDelBGClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const std::string subject = rows.size() == 1
                                  ? Format("\"%s\"", FileNameOnly(env_.CurrentList()[rows[0]]->FileName).c_str())
                                  : Format("the %d selected backgrounds", static_cast<int>(rows.size()));
  TFrmDelBG dialog;
  const int answer = dialog.Execute(Handle(), subject);
  // Answer 2 leaves everything as it is, 1 removes the records and hands their files to
  // DeleteFiles, and any other answer removes just the records.
  if (answer == 2) return;
  // A pending preview is dropped, as its row may be about to go.
  KillTimer(Handle(), kPreviewTimer);
  // The list view's count is lowered before the records go, so that a repaint in between does not
  // ask for rows past the end: 50 rows with 3 selected become 47. The selection is cleared as
  // well, because the old row numbers would then mean other records; rows already holds its own
  // copy.
  SendMessageW(List(), LVM_SETITEMCOUNT,
               static_cast<WPARAM>(env_.CurrentList().Count() - static_cast<int>(rows.size())), 0);
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  std::string files = DeleteSelected(env_.LibraryList(), env_.CurrentList(), rows, answer == 1);
  if (answer == 1 && env_.DeleteFiles) env_.DeleteFiles(std::move(files));
  ClearPreview();
  RefreshList();
}

void TFrmBGLib::PopLib_ChgCategClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  int32_t category = env_.CurrentList()[rows[0]]->Category;
  bool switchTo = false;
  TFrmChgCateg dialog(*env_.Categories, env_.Images);
  if (!dialog.Execute(Handle(), category, switchTo)) return;
  {
    // The lock is taken after the dialog has closed, so a worker rewriting records does not wait
    // while the user decides.
    RecordsLock lock;
    for (int row : rows) (*env_.Current)[row]->Category = category;
  }
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  if (switchTo) {
    // CB_SETCURSEL sends no CBN_SELCHANGE, so Current is set by hand and the rebuild below brings
    // in the rows of the new category.
    env_.Categories->Current = category;
    SendDlgItemMessageW(Handle(), IDC_LIB_CATEG, CB_SETCURSEL, static_cast<WPARAM>(category), 0);
  }
  RebuildCurrentList();
}

void TFrmBGLib::PopLib_ChgBGPosClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // The first selected row supplies the position offered; the one chosen then goes to all the
  // selected rows.
  TBGPos position = env_.CurrentList()[rows[0]]->Position;
  TFrmChgBGPos dialog([this] {
    if (env_.ShowHelpTopic) env_.ShowHelpTopic("::/faqs.htm#bg_pos");
  });
  if (dialog.Execute(Handle(), position)) {
    RecordsLock lock;
    for (int row : rows) (*env_.Current)[row]->Position = position;
  }
  RefreshList();
}

void TFrmBGLib::PopLib_ShellClick(const char* verb) {
  const std::vector<int> rows = SelectedRows();
  // With several rows selected, the verb runs on the first one alone.
  if (!rows.empty() && env_.ShellRun) env_.ShellRun(verb, env_.CurrentList()[rows[0]]->FileName);
}

void TFrmBGLib::PopLib_SetBGClick() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty() && env_.SetAsBackground) env_.SetAsBackground(*env_.CurrentList()[rows[0]]);
}

void TFrmBGLib::PopLib_UpdateClick() {
  std::vector<TBGItem*> items;
  // The records are gathered before the dialog opens, so it works on pointers and not on row
  // numbers.
  for (int row : SelectedRows()) items.push_back(env_.CurrentList()[row]);
  {
    TFrmUpdateBG dialog(*env_.FileSystem);
    dialog.Run(Handle(), items);
  }
  RefreshList();
}

void TFrmBGLib::BtnManCategClick() {
  {
    TFrmManCateg dialog(*env_.Categories, env_.LibraryList(), Handle(), env_.Images);
    dialog.Execute(Handle());
  }
  // The box is filled again before the list is rebuilt, as the dialog may have changed the
  // categories that both show.
  FillCategoryBox();
  RebuildCurrentList();
}

void TFrmBGLib::BtnLibOptionClick() {
  // Widths the user has dragged are stored before the dialog, because SetupColumns sets the
  // columns up anew after it.
  SaveColumnWidths();
  TFrmLibOption dialog(*env_.Options, *env_.Categories, Handle(), env_.CurrentList(), env_.LibraryList(),
                       *env_.FileSystem, env_.Images, env_.NewPosition);
  if (dialog.Run(Handle())) {
    SetupColumns();
    RefreshList();
  }
}

void TFrmBGLib::BtnSearchClick() { SearchIn({}); }

void TFrmBGLib::SearchIn(const std::string& folder, bool startAtOnce) {
  TFrmSearchBG dialog(env_.LibraryList(), *env_.FileSystem, Handle(), NewPosition());
  dialog.Execute(Handle(), folder, startAtOnce);
}

void TFrmBGLib::PopLib_RenameClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  if (rows.size() == 1) {
    TBGItem& item = *env_.CurrentList()[rows[0]];
    std::string answer(item.Title());
    // The title without its extension is offered for editing, and a cancelled box leaves the file
    // as it is. A rename that fails with an empty error text ends silently.
    if (!win::InputQuery(Handle(), "Rename Backgound File", "Enter a new name: (without extension)", answer)) return;
    std::string error;
    if (RenameBackground(item, answer, *env_.FileSystem, error))
      RefreshList();
    else if (!error.empty())
      win::ShowError("%s", error.c_str());
    return;
  }
  // Several rows share one pattern built on the first row's title: "Beach" is offered as "Beach
  // (#)", starting at 1 with one digit.
  std::string base = std::string(env_.CurrentList()[rows[0]]->Title()) + " (#)";
  int start = 1, digits = 1;
  TFrmRename dialog;
  if (!dialog.Execute(Handle(), static_cast<int>(rows.size()), base, start, digits)) return;
  std::vector<TBGItem*> items;
  for (int row : rows) items.push_back(env_.CurrentList()[row]);
  const std::vector<std::string> failed = BatchRename(items, base, start, digits, *env_.FileSystem);
  // Refreshed even if some renames failed, since others may have succeeded; the list behind the
  // failure dialog then shows the names as they now are.
  RefreshList();
  if (!failed.empty()) {
    TFrmRenFail failures;
    failures.Execute(Handle(), failed);
  }
}

}  // namespace tap
