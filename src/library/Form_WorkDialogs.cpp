/*
 * Holds three dialogs that work on the library: a search for pictures, an update of chosen
 * records, and the editing of categories. The first two give their job to a worker thread, which
 * reports through a monitor; the window thread reads snapshots of it on a timer, so the worker
 * touches no control. Each of these workers is joined before its dialog object goes, as it uses
 * the object's members and the library. The category dialog runs on the window thread alone and
 * changes the table at once, so closing it undoes nothing.
 */
#include "library/Form_WorkDialogs.h"

#include <shlobj.h>

#include <algorithm>

#include "library/Form_Boxes.h"
#include "library/LibraryLogic.h"
#include "model/AppIds.h"
#include "model/Text.h"
#include "resources/resource.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/InputBox.h"
#include "win/ListView.h"
#include "win/MessageBoxes.h"
#include "win/MessageLoop.h"
#include "win/SpinBox.h"

namespace tap {

namespace {
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressEveryMs = 100;  // the worker's progress reaches the controls this often
// What the category table holds of a name; the name box takes no more.
constexpr size_t kMaxCategoryName = decltype(TBGCategories::Names)::value_type::kCapacity;

HICON SmallIcon(LPCSTR id) {
  // A shared icon belongs to the system and must not be destroyed here.
  return static_cast<HICON>(
      LoadImageA(nullptr, id, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}
}  // namespace

// --- Searching the computer ---

TFrmSearchBG::~TFrmSearchBG() {
  // The worker goes first: it uses the monitor and posts through searchDone_, both members of this
  // object.
  StopWorker();
  Close();
}

void TFrmSearchBG::StopWorker() {
  // The window may go while a search runs (the session ends): the worker stops at its next
  // entry and is waited for, so that it never outlives the library it appends to.
  worker_.StopAndJoin();
}

void TFrmSearchBG::Execute(HWND owner, const std::string& folder, bool startAtOnce) {
  // Where the first start's offer searches too, until a folder is given.
  initialFolder_ = !folder.empty() ? folder : win::PicturesFolder();
  if (initialFolder_.empty()) initialFolder_ = "C:\\";
  startAtOnce_ = startAtOnce;
  RunModal(IDD_SEARCHBG, owner);
}

void TFrmSearchBG::ShowPanel(bool panel) {
  // Both loops rely on the control ids running without a gap between the two named ends; a control
  // whose id falls inside a range is shown and hidden with it.
  for (int id = IDC_SRCH_DIR_LABEL; id <= IDC_SRCH_SEARCH; ++id)
    ShowWindow(GetDlgItem(Handle(), id), panel ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(Handle(), IDCANCEL), panel ? SW_HIDE : SW_SHOW);
  for (int id = IDC_SRCH_STATUS; id <= IDC_SRCH_STOP; ++id)
    ShowWindow(GetDlgItem(Handle(), id), panel ? SW_SHOW : SW_HIDE);
  // Hidden in both views, and after the loops so that these lines have the last word; SearchDone
  // shows them when they are due.
  ShowWindow(GetDlgItem(Handle(), IDC_SRCH_NEW), SW_HIDE);
  ShowWindow(GetDlgItem(Handle(), IDC_SRCH_LEFTOUT), SW_HIDE);
}

void TFrmSearchBG::BtnSearchClick() {
  // Enter, the button and the command posted at the start all lead here, so a second request
  // during a search is dropped.
  if (searching_) return;
  TSearchBGFlags flags;
  flags.Path = NormalizeSearchPath(win::WindowText(GetDlgItem(Handle(), IDC_SRCH_DIR)));
  flags.UpdateExisting = IsDlgButtonChecked(Handle(), IDC_SRCH_UPDATE) == BST_CHECKED;
  flags.SkipSmall = IsDlgButtonChecked(Handle(), IDC_SRCH_SKIP) == BST_CHECKED;
  // The box counts in units of 1024 bytes: its first value, 10, gives 10240.
  flags.MinSize = int64_t{win::SpinBoxValue(GetDlgItem(Handle(), IDC_SRCH_SIZE_SPIN))} * 1024;
  flags.Position =
      static_cast<TBGPos>(std::max<LRESULT>(0, SendDlgItemMessageW(Handle(), IDC_SRCH_POS, CB_GETCURSEL, 0, 0)));
  worker_.Join();  // the last search's worker has ended
  win::EnableCloseBox(Handle(), false);
  ShowPanel(true);
  // A fresh monitor for each search, so that neither counts nor a stop request carry over. The old
  // one may go only now, after the join above, since its worker held a plain pointer to it.
  monitor_ = std::make_unique<SearchMonitor>();
  searching_ = true;
  SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETRANGE32, 0, 1);
  SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETPOS, 0, 0);
  // Opened before the worker starts, so that even a search that ends at once can post its result.
  searchDone_.Open(win::PostTo(Handle(), kWmSearchDone));
  SearchMonitor* monitor = monitor_.get();
  worker_.Start(
      [this, flags, monitor] {
        bool completed = false;
        // An exception leaves completed false, and the result is still posted. Without that
        // message searching_ would stay set and the dialog could not be closed.
        try {
          completed = RunSearch(flags, library_, fs_, *monitor);
        } catch (...) {
        }
        searchDone_.Post(completed);
      },
      [monitor] { monitor->RequestStop(); });
  SetTimer(Handle(), kProgressTimer, kProgressEveryMs, nullptr);
}

void TFrmSearchBG::ShowProgress() {
  if (!monitor_) return;
  const SearchProgress p = monitor_->Snapshot();
  win::SetItemText(Handle(), IDC_SRCH_STATUS, p.Status);
  win::SetItemText(Handle(), IDC_SRCH_TOTAL, std::to_string(p.Total));
  // While the entries are still being counted the total keeps changing, so no percentage is shown
  // yet.
  if (!p.Counting) {
    win::SetItemText(Handle(), IDC_SRCH_PROCESSED, std::to_string(p.Processed));
    // One of three entries gives 33.33...: the text reads 33.3% and the bar stands at 333 of 1000.
    // A total of 0 gives 0 instead of a division by zero.
    const double percent = p.Total > 0 ? p.Processed * 100.0 / static_cast<double>(p.Total) : 0;
    win::SetItemText(Handle(), IDC_SRCH_PERCENT, Format("%.1f%%", percent));
    // The bar counts in thousandths, whatever the number of entries.
    SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETRANGE32, 0, 1000);
    SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent * 10), 0);
  }
  win::SetItemText(Handle(), IDC_SRCH_UPDATED, std::to_string(p.Updated));
  win::SetItemText(Handle(), IDC_SRCH_ADDED, std::to_string(p.Added));
}

void TFrmSearchBG::SearchDone(bool completed) {
  if (!monitor_ || !searching_) return;
  // Joined before anything is read, so that the snapshots below are final.
  worker_.Join();
  KillTimer(Handle(), kProgressTimer);
  // Shows the last figures, which may have come after the latest timer tick.
  ShowProgress();
  searching_ = false;
  win::EnableCloseBox(Handle(), true);
  ShowWindow(GetDlgItem(Handle(), IDC_SRCH_STOP), SW_HIDE);
  ShowWindow(GetDlgItem(Handle(), IDC_SRCH_NEW), SW_SHOW);
  const SearchProgress p = monitor_->Snapshot();
  win::SetItemText(Handle(), IDC_SRCH_STATUS, completed ? "Search is completed." : "Search is stopped.");
  const std::string lost = NamesLostText(p);
  win::SetItemText(Handle(), IDC_SRCH_LEFTOUT, lost);
  // The note on left-out names appears only when there is something to tell.
  ShowWindow(GetDlgItem(Handle(), IDC_SRCH_LEFTOUT), lost.empty() ? SW_HIDE : SW_SHOW);
  if (completed) {
    win::SetItemText(Handle(), IDC_SRCH_TOTAL, std::to_string(p.Processed));  // entries gone meanwhile
    win::SetItemText(Handle(), IDC_SRCH_PERCENT, "100.0%");
    SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETPOS, 1000, 0);
  }
  if (libraryWindow_) SendMessageW(libraryWindow_, kWmBGLibRefresh, 0, 0);
}

void TFrmSearchBG::BtnStopClick() {
  if (!win::AskConfirm("Are you sure you want to abort the search?")) return;
  // Tested after the question, because the search may have ended while the box was open. This only
  // asks the worker to stop; the controls change once its result arrives in SearchDone.
  if (searching_ && monitor_) monitor_->RequestStop();
}

void TFrmSearchBG::BtnNewClick() {
  // Brings the input controls back with their earlier values and resets the figures for the next
  // search.
  ShowPanel(false);
  win::SetItemText(Handle(), IDC_SRCH_STATUS, "Initializing...");
  for (int id : {IDC_SRCH_TOTAL, IDC_SRCH_PROCESSED, IDC_SRCH_PERCENT, IDC_SRCH_ADDED, IDC_SRCH_UPDATED})
    win::SetItemText(Handle(), id, "0");
  SendDlgItemMessageW(Handle(), IDC_SRCH_PROGRESS, PBM_SETPOS, 0, 0);
}

void TFrmSearchBG::BtnBrowseClick() {
  if (const auto folder = win::BrowseForFolder(Handle(), "Browse for search path:"))
    win::SetItemText(Handle(), IDC_SRCH_DIR, *folder);
}

bool TFrmSearchBG::OnTimer(UINT_PTR id) {
  if (id == kProgressTimer) ShowProgress();
  return true;
}

bool TFrmSearchBG::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDC_SRCH_SEARCH: BtnSearchClick(); return true;
    case IDC_SRCH_STOP: BtnStopClick(); return true;
    case IDC_SRCH_NEW: BtnNewClick(); return true;
    case IDC_SRCH_BROWSE: BtnBrowseClick(); return true;
    case IDOK:  // Enter: the visible default
      if (IsWindowVisible(GetDlgItem(Handle(), IDC_SRCH_SEARCH))) BtnSearchClick();
      return true;
    case IDCANCEL:  // Close, and Esc whenever no search runs (as the close box)
      // Ignored during a search; Stop is the way to end one.
      if (!searching_) EndModal(IDCANCEL);
      return true;
  }
  return false;
}

bool TFrmSearchBG::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      win::SetItemText(Handle(), IDC_SRCH_DIR, initialFolder_);
      CheckDlgButton(Handle(), IDC_SRCH_UPDATE, BST_CHECKED);
      CheckDlgButton(Handle(), IDC_SRCH_SKIP, BST_CHECKED);
      SendDlgItemMessageW(Handle(), IDC_SRCH_SIZE_SPIN, UDM_SETRANGE32, 0, 1000);
      SendDlgItemMessageW(Handle(), IDC_SRCH_SIZE_SPIN, UDM_SETPOS32, 0, 10);
      FillBGPosCombo(GetDlgItem(Handle(), IDC_SRCH_POS), newPosition_);
      SendDlgItemMessageW(Handle(), IDC_SRCH_INFO_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(SmallIcon(reinterpret_cast<LPCSTR>(IDI_INFORMATION))), 0);
      if (startAtOnce_) PostMessageW(Handle(), WM_COMMAND, IDC_SRCH_SEARCH, 0);  // once the dialog is up
      result = TRUE;
      return true;
    case kWmSearchDone:
      // An empty result means there is nothing to handle, so SearchDone runs only for a result
      // actually taken.
      if (const std::optional<bool> completed = searchDone_.Take()) SearchDone(*completed);
      return true;
    case WM_CLOSE:
      if (!searching_) EndModal(IDCANCEL);
      return true;
    // False is returned so that the message still gets its usual handling.
    case WM_DESTROY: StopWorker(); return false;
  }
  return false;
}

// --- Updating information ---

TFrmUpdateBG::~TFrmUpdateBG() {
  worker_.StopAndJoin();
  Close();
}

// Short runs finish without a dialog: the worker starts at once, and the window appears only if it
// is still busy after the waiting loop. The list of pointers is copied for the worker, but the
// records themselves must stay in place until this returns.
void TFrmUpdateBG::Run(HWND owner, const std::vector<TBGItem*>& items) {
  // Cleared before the worker starts; set afterwards, it could wipe out the end of a very quick
  // run.
  done_ = false;
  worker_.Start(
      [this, items] {
        RunUpdate(items, fs_, monitor_);
        // Set last, as both the waiting loop and the timer take it as the end of the work.
        done_ = true;
      },
      [this] { monitor_.RequestStop(); });
  // Half a second without the dialog; input to the window below is held off meanwhile.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  // Ten waits of 50 ms at most, left early once the worker is done. Messages are handled in
  // between so that the windows keep painting.
  for (int i = 0; i < 10 && !done_; ++i) {
    Sleep(50);
    win::ProcessMessages();
  }
  // The session may have ended meanwhile (the worker was stopped and waited for then, and
  // the owner is gone): then there is nothing to show, and nothing to wait for.
  const bool ownerThere = !owner || IsWindow(owner);
  if (ownerEnabled && ownerThere) EnableWindow(owner, TRUE);
  // The worker may end between this test and the dialog's opening; the first timer tick then
  // closes it.
  if (!done_ && ownerThere) RunModal(IDD_UPDATEBG, owner);
  worker_.StopAndJoin();  // ended by now, unless the dialog could not be shown
}

void TFrmUpdateBG::ShowProgress() {
  const UpdateProgress p = monitor_.Snapshot();
  win::SetItemText(Handle(), IDC_UPD_INFO, UpdateInfoText(p));
  // The range ends at 1 or more, so that a count of 0 does not make an empty range.
  SendDlgItemMessageW(Handle(), IDC_UPD_PROGRESS, PBM_SETRANGE32, 0, std::max(p.Count, 1));
  SendDlgItemMessageW(Handle(), IDC_UPD_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(p.Done), 0);
}

void TFrmUpdateBG::BtnStopClick() { monitor_.RequestStop(); }

bool TFrmUpdateBG::OnTimer(UINT_PTR) {
  ShowProgress();
  if (done_) {  // the worker has ended: the dialog closes itself
    KillTimer(Handle(), kProgressTimer);
    EndModal(IDOK);
  }
  return true;
}

bool TFrmUpdateBG::OnCommand(int id, int /*code*/) {
  // Only asks the worker to stop; the dialog stays until the timer finds done_ set.
  if (id == IDCANCEL) {
    BtnStopClick();
    return true;
  }
  return false;
}

bool TFrmUpdateBG::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      win::EnableCloseBox(Handle(), false);
      ShowProgress();
      SetTimer(Handle(), kProgressTimer, kProgressEveryMs, nullptr);
      result = TRUE;
      return true;
    case WM_CLOSE: return true;  // only Stop ends a run
    case WM_DESTROY:
      // The session ends (or the window below goes): the worker stops at its next record
      // and is waited for, so that it never outlives the records it rewrites.
      worker_.StopAndJoin();
      return false;
  }
  return false;
}

// --- Managing categories ---

TFrmManCateg::~TFrmManCateg() {
  // The updater holds this object, so it must not outlive it. After a normal Execute it is already
  // removed and the id is 0.
  win::RemoveIdleUpdater(idleId_);
  Close();
}

void TFrmManCateg::Execute(HWND owner) {
  // Registered before the window exists, hence the test of Handle() in UpdateButtons.
  idleId_ = win::AddIdleUpdater([this] { UpdateButtons(); });
  RunModal(IDD_MANCATEG, owner);
  win::RemoveIdleUpdater(idleId_);
  idleId_ = 0;
}

int TFrmManCateg::Selected() const {
  return static_cast<int>(
      SendDlgItemMessageW(Handle(), IDC_MAN_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TFrmManCateg::Select(int row) {
  HWND list = GetDlgItem(Handle(), IDC_MAN_LIST);
  // Index -1 clears all rows first, so that the given row ends up as the only selected one.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

// Counts the whole library for a single row; use the overload below with shared counts when
// filling several.
void TFrmManCateg::SetRow(int row) { SetRow(row, CategoryCounts(library_, categories_.Count)); }

// Row and category index are the same here, and counts must reach at least to row.
void TFrmManCateg::SetRow(int row, const std::vector<int>& counts) {
  HWND list = GetDlgItem(Handle(), IDC_MAN_LIST);
  win::SetListItem(list, row, categories_.Names[static_cast<size_t>(row)].Text(),
                   row == 0 ? win::imgFirstCategory : win::imgCategory);
  win::SetListCell(list, row, 1, std::to_string(counts[static_cast<size_t>(row)]));
}

void TFrmManCateg::FillRows() {
  HWND list = GetDlgItem(Handle(), IDC_MAN_LIST);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // The library counted once for all rows, not once a row.
  const std::vector<int> counts = CategoryCounts(library_, categories_.Count);
  for (int i = 0; i < std::clamp(categories_.Count, 0, kMaxCategories); ++i) SetRow(i, counts);
}

void TFrmManCateg::UpdateButtons() {
  if (!Handle()) return;
  const int s = Selected(), n = categories_.Count;
  // Category 0 is fixed: it cannot be deleted, renamed or moved, and nothing moves above row 1.
  // With five categories, Up works on rows 2 to 4 and Down on rows 1 to 3.
  win::SetEnabled(GetDlgItem(Handle(), IDC_MAN_DELETE), s > 0);
  win::SetEnabled(GetDlgItem(Handle(), IDC_MAN_RENAME), s > 0);
  win::SetEnabled(GetDlgItem(Handle(), IDC_MAN_UP), s >= 2 && s <= n - 1);
  win::SetEnabled(GetDlgItem(Handle(), IDC_MAN_DOWN), s >= 1 && s <= n - 2);
}

// Builds the check for the name box; k is the category being renamed, or -1 for a new one. Each
// check writes into naming, so the caller's variable must live as long as the box and holds the
// last verdict afterwards.
win::InputCheck TFrmManCateg::NameCheck(CategoryNaming& naming, int k) const {
  // A name the list cannot take is told over the box, which stays open with it.
  return {CategoryNameNote, [this, &naming, k](const std::string& typed) {
            naming = CheckCategoryName(categories_, typed, k);
            if (naming.Result == CategoryNaming::Refused) win::ShowError("%s", naming.Message.c_str());
            // Only a refusal keeps the box open. Any other result closes it, and the callers go on
            // only with Accepted.
            return naming.Result != CategoryNaming::Refused;
          }};
}

void TFrmManCateg::BtnCreateClick() {
  if (categories_.Count >= kMaxCategories) {
    win::ShowError("Cannot create more than %d categories.", kMaxCategories);
    return;
  }
  std::string name;
  CategoryNaming naming;
  if (!win::InputQuery(Handle(), "Create", "Category name: (max. 30 characters)", name, kMaxCategoryName,
                       NameCheck(naming, -1)))
    return;
  if (naming.Result != CategoryNaming::Accepted) return;
  // The table takes naming.Name, the form the check accepted, rather than the raw text in name.
  CreateCategory(categories_, naming.Name);
  SetRow(categories_.Count - 1);
}

void TFrmManCateg::BtnDelClick() {
  const int k = Selected();
  if (k < 1) return;
  const std::string name = categories_.Names[static_cast<size_t>(k)].Text();
  if (!win::AskConfirm("All the backgrounds in \"%s\" will be put into the Generic category.\rContinue anyway?",
                       name.c_str()))
    return;
  DeleteCategory(categories_, library_, k);
  // Every row is rebuilt, since later categories take new indexes and the Generic count may grow.
  // The selection goes with the old rows, so Delete and Rename are disabled until a row is chosen.
  FillRows();
  if (libraryWindow_) SendMessageW(libraryWindow_, kWmBGLibRefresh, 1, 0);
}

void TFrmManCateg::BtnRenameClick() {
  const int k = Selected();
  if (k < 1) return;
  const std::string old = categories_.Names[static_cast<size_t>(k)].Text();
  std::string name = old;
  CategoryNaming naming;
  if (!win::InputQuery(Handle(), "Rename", "New name: (max. 30 characters)", name, kMaxCategoryName,
                       NameCheck(naming, k)))
    return;
  if (naming.Result != CategoryNaming::Accepted) return;
  // Just the name changes; the category keeps its index, so the library's records are left alone.
  categories_.Names[static_cast<size_t>(k)] = naming.Name;
  SetRow(k);
  if (libraryWindow_) SendMessageW(libraryWindow_, kWmBGLibRefresh, 1, 0);
}

void TFrmManCateg::BtnMoveClick(bool up) {
  const int a = Selected(), b = up ? a - 1 : a + 1;
  // Checked here again, independent of the buttons' state: moving row 1 up gives b = 0, the fixed
  // category, and is refused, as is a move past the last row.
  if (a < 1 || b < 1 || b >= categories_.Count) return;
  // The library goes along with the table, so that the backgrounds can follow their category to
  // its new index.
  ExchangeCategories(categories_, library_, a, b);
  SetRow(a);
  SetRow(b);
  // The selection follows the moved category, so repeated clicks carry it on.
  Select(b);
}

bool TFrmManCateg::OnCommand(int id, int /*code*/) {
  switch (id) {
    case IDOK:
    // Both end alike, because each change was applied when it was made and there is nothing to
    // cancel.
    case IDCANCEL: EndModal(IDOK); return true;
    case IDC_MAN_CREATE: BtnCreateClick(); return true;
    case IDC_MAN_DELETE: BtnDelClick(); return true;
    case IDC_MAN_RENAME: BtnRenameClick(); return true;
    case IDC_MAN_UP:
    case IDC_MAN_DOWN: BtnMoveClick(id == IDC_MAN_UP); return true;
  }
  return false;
}

bool TFrmManCateg::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(Handle(), IDC_MAN_LIST);
      SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                   LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
      win::AddListColumns(list, {{"Category", 140}, {"Backgrounds Count", 120}});
      SendDlgItemMessageW(Handle(), IDC_MAN_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(SmallIcon(reinterpret_cast<LPCSTR>(IDI_WARNING))), 0);
      FillRows();
      // The last column takes the rest of the list's width (beside a scroll bar, once the
      // rows are in), and never less than its caption.
      SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
      // Sets the buttons now, without waiting for the first idle moment.
      UpdateButtons();
      result = TRUE;
      return true;
    }
  }
  return false;
}

}  // namespace tap
