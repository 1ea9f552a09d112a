/*
 * Runs a modal options dialog with three pages: the list's columns, actions on the backgrounds,
 * and statistics. Column changes stay in the list control and widths_ until OK writes them to
 * options_, so without OK they are dropped. The Utilities buttons work on the lists at once and
 * then send the library window a refresh message. While the dialog runs, an idle updater keeps the
 * buttons enabled or disabled to suit the selection and the lists.
 */
#include "library/Form_LibOption.h"

#include <chrono>

#include "library/Form_WorkDialogs.h"
#include "library/Form_Boxes.h"
#include "library/LibraryLogic.h"
#include "model/AppIds.h"
#include "resources/resource.h"
#include "win/ComboBox.h"
#include "win/Idle.h"
#include "win/ImageList.h"
#include "win/ListView.h"
#include "win/PieChart.h"

namespace tap {

namespace {
// The order counts: UpdateStats casts the selected index to StatsView, with 0 as the overview.
constexpr const char* kViews[] = {"overview",    "categories",           "dimensions",       "image types",
                                  "image sizes", "background positions", "background titles"};
// Index 1 is the whole library; the code tests for that number.
constexpr const char* kScopes[] = {"backgrounds in the current list", "all backgrounds in the Library"};
}  // namespace

TFrmLibOption::TFrmLibOption(TLibOption& options, const TBGCategories& categories, HWND libraryWindow, TBGList& current,
                             TBGList& library, IFileSystem& fs, HIMAGELIST images, TBGPos* newPosition)
    : options_(options),
      categories_(categories),
      libraryWindow_(libraryWindow),
      current_(current),
      library_(library),
      fs_(fs),
      images_(images),
      newPosition_(newPosition),
      random_(static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  // A window class must be registered before a dialog template can create a control of it.
  win::RegisterPieChart();
}

TFrmLibOption::~TFrmLibOption() {
  // The updater's callback holds this object's address, so it must not outlive the object.
  win::RemoveIdleUpdater(idleId_);
  Close();
}

bool TFrmLibOption::Run(HWND owner) {
  // Each run builds new controls, so the statistics have to be filled again.
  statsShown_ = false;
  idleId_ = win::AddIdleUpdater([this] { UpdateButtons(); });
  const bool ok = RunModal(IDD_LIBOPTION, owner) == IDOK;
  win::RemoveIdleUpdater(idleId_);
  idleId_ = 0;
  return ok;
}

// Looks in the dialog itself first, then in its pages, so callers need not know which page holds a
// control. Null until the window exists.
HWND TFrmLibOption::Control(int id) const {
  if (!Handle()) return nullptr;
  if (HWND h = GetDlgItem(Handle(), id)) return h;
  return pages_.Control(id);
}

void TFrmLibOption::ShowPage(int page) {
  pages_.Show(page);
  if (page == pgStatistics && !statsShown_) {
    statsShown_ = true;
    UpdateStats();
  }
}

// A switch by keyboard goes through ShowPage like one by mouse, so the statistics are filled on
// the first visit either way.
bool TFrmLibOption::PreTranslate(MSG* msg) {
  if (!pages_.SwitchByKey(*msg)) return false;
  ShowPage(pages_.Current());
  return true;
}

// --- Customize ---

void TFrmLibOption::SetColumnRow(int row, const std::string& caption, bool ticked) {
  HWND list = Control(IDC_OPT_COLUMNS);
  win::SetListItem(list, row, caption);
  // ListView_SetCheckState makes the list send LVN_ITEMCHANGING at once, and OnNotify refuses a
  // tick change on the Title row. The flag lets the ticks set here through.
  filling_ = true;
  ListView_SetCheckState(list, row, ticked || ColumnKindOf(caption) == ColumnKind::Title);
  filling_ = false;
}

std::string TFrmLibOption::RowCaption(int row) const { return win::ListCellText(Control(IDC_OPT_COLUMNS), row, 0); }

bool TFrmLibOption::RowTicked(int row) const { return ListView_GetCheckState(Control(IDC_OPT_COLUMNS), row) != 0; }

// Gives -1 when no row is selected; BtnMoveClick and UpdateButtons both rely on that falling
// outside their ranges.
int TFrmLibOption::SelectedColumn() const {
  return static_cast<int>(
      SendMessageW(Control(IDC_OPT_COLUMNS), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TFrmLibOption::FillColumns() {
  HWND list = Control(IDC_OPT_COLUMNS);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT r;
  GetClientRect(list, &r);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  // Leaves room for a vertical scroll bar, so that its appearing does not call up a horizontal
  // one.
  col.cx = r.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < kLibColumnCount; ++i) {
    const TLibColumn& c = options_.Columns[static_cast<size_t>(i)];
    SetColumnRow(i, c.Caption.Text(), c.Visible);
    // The list does not show the widths, so they are kept here by row and must move whenever a row
    // moves.
    widths_[static_cast<size_t>(i)] = c.Width;
  }
}

void TFrmLibOption::BtnMoveClick(bool up) {
  const int a = SelectedColumn(), b = up ? a - 1 : a + 1;
  // Row 0 stays first: moving row 1 up gives b = 0, refused. No selection gives a = -1, refused
  // too, as is moving the last row down.
  if (a < 1 || b < 1 || b >= kLibColumnCount) return;
  // Both rows are read before either is written, as SetColumnRow overwrites the caption and the
  // tick.
  const std::string ca = RowCaption(a), cb = RowCaption(b);
  const bool ta = RowTicked(a), tb = RowTicked(b);
  SetColumnRow(a, cb, tb);
  SetColumnRow(b, ca, ta);
  std::swap(widths_[static_cast<size_t>(a)], widths_[static_cast<size_t>(b)]);
  HWND list = Control(IDC_OPT_COLUMNS);
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// --- Utilities ---

void TFrmLibOption::Refresh() {
  // SendMessageW returns only after the library window has handled the message.
  if (libraryWindow_) SendMessageW(libraryWindow_, kWmBGLibRefresh, 0, 0);
}

void TFrmLibOption::BtnReverseClick() {
  ReverseBackgrounds(library_, current_);
  Refresh();
}

void TFrmLibOption::BtnRandomizeClick() {
  ApplyOrder(library_, current_, ShuffleOrder(current_.Count(), random_));
  Refresh();
}

void TFrmLibOption::BtnUpdateClick() {
  const bool all = SendMessageW(Control(IDC_OPT_APPLY_UTILS), CB_GETCURSEL, 0, 0) == 1;
  const TBGList& list = all ? library_ : current_;
  // The dialog gets a vector of pointers, not copies of the records, so the records must stay
  // alive while it runs.
  const std::vector<TBGItem*> items(list.begin(), list.end());
  {
    TFrmUpdateBG dialog(fs_);
    dialog.Run(Handle(), items);
  }
  Refresh();
}

void TFrmLibOption::UpdateButtons() {
  if (!Handle()) return;
  const int s = SelectedColumn();
  // These limits match BtnMoveClick. Were there 8 columns, row 7 could only go up, row 1 only
  // down, and row 0 neither way.
  win::SetEnabled(Control(IDC_OPT_UP), s >= 2 && s <= kLibColumnCount - 1);
  win::SetEnabled(Control(IDC_OPT_DOWN), s >= 1 && s <= kLibColumnCount - 2);
  win::SetEnabled(Control(IDC_OPT_REVERSE), current_.Count() > 0);
  win::SetEnabled(Control(IDC_OPT_RANDOMIZE), current_.Count() > 0);
  const bool all = SendMessageW(Control(IDC_OPT_APPLY_UTILS), CB_GETCURSEL, 0, 0) == 1;
  win::SetEnabled(Control(IDC_OPT_UPDATE), (all ? library_.Count() : current_.Count()) > 0);
}

// --- Statistics ---

void TFrmLibOption::UpdateStats() {
  const int view = static_cast<int>(SendMessageW(Control(IDC_OPT_VIEW), CB_GETCURSEL, 0, 0));
  HWND table = Control(IDC_OPT_STATS_LIST), pie = Control(IDC_OPT_PIE);
  // Emptied first, so slices from an earlier view do not stay behind.
  win::SetPieSlices(pie, {});
  // Also taken when the box has no selection, as CB_GETCURSEL then gives -1.
  if (view <= 0) {
    // The overview draws on both lists at once, so there is no scope to choose.
    EnableWindow(Control(IDC_OPT_APPLY_STATS), FALSE);
    ShowWindow(pie, SW_HIDE);
    ShowWindow(table, SW_SHOW);
    SendMessageW(table, LVM_DELETEALLITEMS, 0, 0);
    const auto rows = OverviewRows(library_, current_, categories_.Count);
    for (size_t i = 0; i < rows.size(); ++i) {
      // A row without a label gets no picture either.
      win::SetListItem(table, static_cast<int>(i), rows[i].first, rows[i].first.empty() ? -1 : win::imgReminder);
      win::SetListCell(table, static_cast<int>(i), 1, rows[i].second);
    }
    return;
  }
  EnableWindow(Control(IDC_OPT_APPLY_STATS), TRUE);
  ShowWindow(table, SW_HIDE);
  ShowWindow(pie, SW_SHOW);
  const bool all = SendMessageW(Control(IDC_OPT_APPLY_STATS), CB_GETCURSEL, 0, 0) == 1;
  std::vector<win::ChartSlice> slices;
  for (const PieSlice& s : PieSlices(CountByKey(all ? library_ : current_, static_cast<StatsView>(view), categories_)))
    slices.push_back({SliceMark(s), static_cast<double>(s.Value)});
  win::SetPieSlices(pie, std::move(slices));
}

// --- Messages ---

// The pages' commands and notifications come here too.
bool TFrmLibOption::OnNotify(NMHDR& header, INT_PTR& result) {
  if (header.idFrom == IDC_OPT_TABS && header.code == TCN_SELCHANGE) {
    ShowPage(pages_.Current());
    return true;
  }
  // The Title column cannot be hidden: its tick stays.
  if (header.idFrom == IDC_OPT_COLUMNS && header.code == LVN_ITEMCHANGING && !filling_) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // The tick is kept in the state image bits. Unticking goes from 0x2000 to 0x1000, whose XOR is
    // 0x3000, so a change is seen; a mere change of selection or focus leaves these bits equal and
    // passes.
    const bool tickChange =
        (change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK);
    if (tickChange && ColumnKindOf(RowCaption(change.iItem)) == ColumnKind::Title) {
      result = TRUE;  // refused
      return true;
    }
  }
  return false;
}

bool TFrmLibOption::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      // The rows are stored in the order shown, which thus becomes the columns' order. Caption,
      // tick and width are written together so that each width stays with its column.
      for (int i = 0; i < kLibColumnCount; ++i) {
        TLibColumn& c = options_.Columns[static_cast<size_t>(i)];
        c.Caption = RowCaption(i);
        c.Visible = RowTicked(i);
        c.Width = widths_[static_cast<size_t>(i)];
      }
      options_.AltColor = IsDlgButtonChecked(pages_.PageWindow(pgCustomize), IDC_OPT_ALTCOLOR) == BST_CHECKED;
      // Null when the caller has no position to set; the box is then disabled. No selection, -1,
      // is clamped to 0.
      if (newPosition_)
        *newPosition_ = static_cast<TBGPos>(
            std::clamp<LRESULT>(SendMessageW(Control(IDC_OPT_NEWPOS), CB_GETCURSEL, 0, 0), 0, kBGPosCount - 1));
      EndModal(IDOK);
      return true;
    case IDC_OPT_UP:
    case IDC_OPT_DOWN: BtnMoveClick(id == IDC_OPT_UP); return true;
    case IDC_OPT_REVERSE: BtnReverseClick(); return true;
    case IDC_OPT_RANDOMIZE: BtnRandomizeClick(); return true;
    case IDC_OPT_UPDATE: BtnUpdateClick(); return true;
    case IDC_OPT_APPLY_STATS:
    case IDC_OPT_VIEW:
      // The boxes send other codes too, such as on opening; only a new selection calls for a
      // recount.
      if (code == CBN_SELCHANGE) UpdateStats();
      return true;
  }
  return false;
}

bool TFrmLibOption::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      // The pages come first, because Control finds the controls set up below only once their
      // pages exist.
      pages_.Create(GetDlgItem(Handle(), IDC_OPT_TABS),
                    {{"Customize", IDD_OPTPAGE_CUSTOMIZE},
                     {"Utilities", IDD_OPTPAGE_UTILITIES},
                     {"Statistics", IDD_OPTPAGE_STATISTICS}},
                    *this);
      FillColumns();
      CheckDlgButton(pages_.PageWindow(pgCustomize), IDC_OPT_ALTCOLOR, options_.AltColor ? BST_CHECKED : BST_UNCHECKED);
      FillBGPosCombo(Control(IDC_OPT_NEWPOS), newPosition_ ? *newPosition_ : TBGPos{bgpAuto});
      win::SetEnabled(Control(IDC_OPT_NEWPOS), newPosition_ != nullptr);
      for (const char* scope : kScopes) {
        win::AddComboText(Control(IDC_OPT_APPLY_UTILS), scope);
        win::AddComboText(Control(IDC_OPT_APPLY_STATS), scope);
      }
      SendMessageW(Control(IDC_OPT_APPLY_UTILS), CB_SETCURSEL, 0, 0);
      // Statistics start with the whole library, while the utilities start with the current list.
      SendMessageW(Control(IDC_OPT_APPLY_STATS), CB_SETCURSEL, 1, 0);
      for (const char* view : kViews) win::AddComboText(Control(IDC_OPT_VIEW), view);
      SendMessageW(Control(IDC_OPT_VIEW), CB_SETCURSEL, 0, 0);
      HWND table = Control(IDC_OPT_STATS_LIST);
      SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                   LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
      SendMessageW(table, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
      win::AddListColumns(table, {{"Item", 200}, {"Data", 100}});
      SendMessageW(Control(IDC_OPT_PIE), WM_SETFONT, SendMessageW(Handle(), WM_GETFONT, 0, 0), 0);
      ShowPage(pgCustomize);
      // Sets the buttons for the first display without waiting for the idle updater.
      UpdateButtons();
      result = TRUE;
      return true;
    }
  }
  return false;
}

}  // namespace tap
