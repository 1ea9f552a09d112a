// The dialogs that run the library's workers and edit its categories: searching the
// computer (TFrmSearchBG), updating backgrounds' information (TFrmUpdateBG) and managing
// categories (TFrmManCateg). Each is modal over the library window and made for one use.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <vector>

#include "library/Workers.h"
#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Mailbox.h"
#include "model/Records.h"
#include "win/Dialog.h"
#include "win/InputBox.h"

namespace tap {

class TFrmSearchBG : public win::Dialog {
 public:
  TFrmSearchBG(TBGList& library, IFileSystem& fs, HWND libraryWindow, TBGPos newPosition = bgpAuto)
      : library_(library), fs_(fs), libraryWindow_(libraryWindow), newPosition_(newPosition) {}
  ~TFrmSearchBG() override;
  // Opens with folder in "Search in:" ("C:\" when empty); with startAtOnce the search
  // begins as soon as the dialog is up.
  void Execute(HWND owner, const std::string& folder = {}, bool startAtOnce = false);

  // Handlers, reachable for tests.
  void BtnSearchClick();
  void BtnStopClick();
  void BtnNewClick();
  bool Searching() const { return searching_; }

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnTimer(UINT_PTR id) override;
  bool OnCommand(int id, int code) override;

 private:
  void ShowPanel(bool panel);
  void ShowProgress();
  void SearchDone(bool completed);
  void StopWorker();
  void BtnBrowseClick();

  TBGList& library_;
  IFileSystem& fs_;
  HWND libraryWindow_;
  TBGPos newPosition_ = bgpAuto;  // offered first
  std::unique_ptr<SearchMonitor> monitor_;
  Mailbox<bool> searchDone_;  // whether the search went through: its worker's last word
  RecordWorker worker_;
  bool searching_ = false;
  std::string initialFolder_;
  bool startAtOnce_ = false;
};

class TFrmUpdateBG : public win::Dialog {
 public:
  explicit TFrmUpdateBG(IFileSystem& fs) : fs_(fs) {}
  ~TFrmUpdateBG() override;
  // Reads the records' facts again on a worker; the dialog shows only when that takes more
  // than half a second. Returns when the run has ended.
  void Run(HWND owner, const std::vector<TBGItem*>& items);
  void BtnStopClick();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnTimer(UINT_PTR id) override;
  bool OnCommand(int id, int code) override;

 private:
  void ShowProgress();
  IFileSystem& fs_;
  UpdateMonitor monitor_;
  RecordWorker worker_;
  std::atomic<bool> done_{false};
};

struct CategoryNaming;

class TFrmManCateg : public win::Dialog {
 public:
  TFrmManCateg(TBGCategories& categories, TBGList& library, HWND libraryWindow, HIMAGELIST images)
      : categories_(categories), library_(library), libraryWindow_(libraryWindow), images_(images) {}
  ~TFrmManCateg() override;
  void Execute(HWND owner);

  void UpdateButtons();
  void BtnCreateClick();
  void BtnDelClick();
  void BtnRenameClick();
  void BtnMoveClick(bool up);
  int Selected() const;
  void Select(int row);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void FillRows();
  void SetRow(int row);
  void SetRow(int row, const std::vector<int>& counts);
  // The name box's checks for category k (-1: a new one); naming holds the outcome at OK.
  win::InputCheck NameCheck(CategoryNaming& naming, int k) const;

  TBGCategories& categories_;
  TBGList& library_;
  HWND libraryWindow_;
  HIMAGELIST images_;
  int idleId_ = 0;
};

}  // namespace tap
