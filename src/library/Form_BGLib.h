// TFrmBGLib: the Background Library window. It shows one list of backgrounds at a time (a
// category, all of them, or the result of a search by name) in a virtual list, previews
// the selected picture and runs the commands on the selected rows. It works on the main
// form's lists and records and writes no file: the main form saves at the end.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/LibraryColumns.h"
#include "library/LibraryLogic.h"
#include "library/Thumbnails.h"
#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Mailbox.h"
#include "model/Records.h"
#include "render/Bitmap.h"
#include "win/Anchors.h"
#include "win/Dialog.h"
#include "win/Menu.h"

namespace tap {

// What the window works on and needs of the program around it.
struct LibraryEnv {
  HWND MainWindow = nullptr;  // receives WM_BGLIB_CLOSED
  TBGList* Library PT_GUARDED_BY(recordsMutex) = nullptr;
  TBGList* Current PT_GUARDED_BY(recordsMutex) = nullptr;
  // The two lists on the window thread without the lock (the rule beside RecordsLock).
  TBGList& LibraryList() const NO_THREAD_SAFETY_ANALYSIS { return *Library; }
  TBGList& CurrentList() const NO_THREAD_SAFETY_ANALYSIS { return *Current; }
  TBGCategories* Categories = nullptr;
  TLibOption* Options = nullptr;
  TBGPos* NewPosition = nullptr;  // offered first for pictures added; the options dialog sets it
  IFileSystem* FileSystem = nullptr;
  std::string DataPath;  // where the view choice and the thumbnail cache are kept
  HIMAGELIST Images = nullptr;
  // Makes the record the current background and installs it as the wallpaper.
  std::function<void(const TBGItem&)> SetAsBackground;
  // Runs a shell verb ("open", "edit") on a file.
  std::function<void(const std::string& verb, const std::string& file)> ShellRun;
  std::function<void(const std::string&)> ShowHelpTopic;
  // Moves the files of a NUL-separated list to the Recycle Bin, on a worker.
  std::function<void(std::string)> DeleteFiles;
  std::function<void()> OnClosed;                // posted-style notice that the window is gone
  std::function<void(HWND owner)> WatchFolders;  // the Watched Folders dialog
};

class TFrmBGLib : public win::Dialog {
 public:
  explicit TFrmBGLib(LibraryEnv env);
  TBGPos NewPosition() const { return env_.NewPosition ? *env_.NewPosition : TBGPos{bgpAuto}; }
  ~TFrmBGLib() override;

  bool Show();

  // Routines of the window.
  void SetupColumns();
  void SaveColumnWidths();
  void RestoreColumnWidths();
  void RefreshList();
  void RebuildCurrentList();
  void UpdateStatus();
  void Find();

  // The list view's rows: selection and what a row shows (for tests too).
  HWND List() const;
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);
  std::string CellText(int row, int column) const;
  std::string StatusText(int panel) const;
  int CategoryItem() const;
  void ChooseCategoryItem(int item);  // as the user does in the category box
  const TBitmap* Preview() const;

  // Commands.
  win::PopupMenu PopLib;
  win::MenuItem* PopLib_SetBG = nullptr;
  win::MenuItem* PopLib_ShellOpen = nullptr;
  win::MenuItem* PopLib_ShellEdit = nullptr;
  win::MenuItem* PopLib_Rename = nullptr;
  win::MenuItem* PopLib_Del = nullptr;
  win::MenuItem* PopLib_Update = nullptr;
  win::MenuItem* PopLib_ChgCateg = nullptr;
  win::MenuItem* PopLib_ChgBGPos = nullptr;
  void BtnAddBGClick();
  void BtnDelBGClick();
  void PopLib_ChgCategClick();
  void PopLib_ChgBGPosClick();
  void PopLib_ShellClick(const char* verb);
  void PopLib_SetBGClick();
  void PopLib_UpdateClick();
  void PopLib_RenameClick();
  void BtnManCategClick();
  void BtnSearchClick();
  // The search dialog with a folder already in "Search in:", started at once if asked.
  void SearchIn(const std::string& folder, bool startAtOnce = false);
  // Files and folders dropped from the shell: pictures through the wizard, each folder
  // through the search, the rest counted and named in a message.
  void DropFiles(HDROP drop);
  // Files and folders taken as a drop takes them (from Explorer, or a command line): the
  // number of pictures added (those of folders are found later), or none when they cannot
  // be taken now (a dialog of the window is up).
  std::optional<int> TakeDropped(const std::vector<std::string>& names);
  void BtnLibOptionClick();
  void LVColumnClick(int column);
  // Moves the selected rows after the target row; false when the drop is refused.
  bool LVDragDrop(int target);
  // The sort mark of a column: 0 none, 1 ascending, 2 descending.
  int SortMark(int column) const;
  // The list of details or the thumbnails, as the check box on the window chooses.
  void SetThumbnailView(bool on);
  bool ThumbnailView() const { return thumbView_; }
  ThumbnailCache* Thumbnails() const { return thumbs_.get(); }
  ThumbnailLoader* ThumbnailWorkers() const { return loader_.get(); }

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  void OnDpiChanged(int oldDpi, int newDpi) override;

 private:
  void FormCreate();
  int AddFiles(const std::vector<std::string>& files);  // the number added
  void FormDestroy();
  void BuildPopup();
  void FillCategoryBox();
  bool OnCommand(int id, int code) override;
  bool OnNotify(NMHDR& hdr, INT_PTR& result) override;
  bool OnTimer(UINT_PTR id) override;
  void ListKeyDown(WORD key);
  void SelectionChanged(bool becameSelected);
  void ShowPreview();
  void EmptyList();  // before the current list is made anew
  void ClearPreview();
  int ColumnCount() const;
  ColumnKind ColumnKindAt(int column) const;
  int RowUnder(POINT screen) const;
  void DragMove(POINT screen);
  void EndDrag(bool drop, POINT screen);
  void Layout();
  void SetStatusParts();
  void StartThumbnails();
  void StopThumbnails();
  void GiveThumbnailsRoom();
  // What the first column gains in thumbnail view: a thumbnail's room beyond a type icon's.
  int ThumbnailRoom() const;
  void DrawThumbnail(const NMLVCUSTOMDRAW& cd);

  LibraryEnv env_;
  win::Anchors anchors_;
  HWND status_ = nullptr;
  int idleId_ = 0;
  SIZE minSize_{};                   // the window's least size, its template's
  std::vector<int> sortMark_;        // per shown column
  ColumnSorter sorter_;              // its memory kept while the window is open
  std::vector<ColumnKind> columns_;  // per shown column, from its stored caption
  bool suppressPreview_ = false;
  bool dragging_ = false;
  int dropTarget_ = -1;
  std::string renameTitle_;
  bool thumbView_ = false;
  HIMAGELIST thumbSpace_ = nullptr;  // an empty list of the thumbnails' size: their room
  Mailbox<bool> thumbnailsReady_;    // new thumbnails are in memory: the rows are painted again
  std::unique_ptr<ThumbnailCache> thumbs_;
  std::unique_ptr<ThumbnailLoader> loader_;  // after what its workers use, so it stops first
  std::vector<std::string> wanted_;          // missing thumbnails of the rows just painted
};

}  // namespace tap
