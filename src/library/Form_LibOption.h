// TFrmLibOption: the Background Library Options dialog. "Customize" chooses the columns and
// their order and the alternate row colours (applied on OK only); "Utilities" reverses,
// shuffles or refreshes the backgrounds at once; "Statistics" shows the overview table or
// a pie chart of one view.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <random>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Records.h"
#include "win/Dialog.h"
#include "win/TabPages.h"

namespace tap {

class TFrmLibOption : public win::Dialog {
 public:
  // newPosition, when given, is shown and set by "Position for new backgrounds".
  TFrmLibOption(TLibOption& options, const TBGCategories& categories, HWND libraryWindow, TBGList& current,
                TBGList& library, IFileSystem& fs, HIMAGELIST images, TBGPos* newPosition = nullptr);
  ~TFrmLibOption() override;
  // True when the dialog ended with OK (the column settings then written).
  bool Run(HWND owner);

  enum Page { pgCustomize, pgUtilities, pgStatistics };
  void ShowPage(int page);
  HWND Control(int id) const;
  void UpdateButtons();
  void BtnMoveClick(bool up);
  void BtnReverseClick();
  void BtnRandomizeClick();
  void BtnUpdateClick();
  void UpdateStats();
  bool PreTranslate(MSG* msg) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnNotify(NMHDR& header, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void FillColumns();
  void SetColumnRow(int row, const std::string& caption, bool ticked);
  int SelectedColumn() const;
  bool RowTicked(int row) const;
  std::string RowCaption(int row) const;
  void Refresh();

  TLibOption& options_;
  const TBGCategories& categories_;
  HWND libraryWindow_;
  TBGList& current_;
  TBGList& library_;
  IFileSystem& fs_;
  HIMAGELIST images_;
  TBGPos* newPosition_ = nullptr;
  win::TabPages pages_;
  std::array<int32_t, kLibColumnCount> widths_{};
  bool statsShown_ = false;
  bool filling_ = false;
  int idleId_ = 0;
  std::mt19937 random_;
};

}  // namespace tap
