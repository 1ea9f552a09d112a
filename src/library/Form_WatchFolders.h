// The Watched Folders dialog: the folders whose pictures join the library by themselves,
// each with its category, its position for new pictures and its two choices; and the
// small dialog that edits one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "model/Records.h"
#include "model/WatchedFolders.h"
#include "win/Dialog.h"

namespace tap {

class TFrmWatchFolders : public win::Dialog {
 public:
  // stateOf tells why a folder is not watched now ("not available now", "cannot be
  // watched: ..."), empty while it is.
  // newPosition: the position a folder added is offered first.
  TFrmWatchFolders(const TBGCategories& categories, std::string dataPath, TBGPos newPosition,
                   std::function<std::string(const std::string& folder)> stateOf)
      : categories_(categories),
        dataPath_(std::move(dataPath)),
        newPosition_(newPosition),
        stateOf_(std::move(stateOf)) {}
  // True when the dialog ended with OK and the list changed (folders then holds it).
  bool Execute(HWND owner, TWatchedFolders& folders);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnNotify(NMHDR& header, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void Fill();
  void AddClick();
  void EditClick();
  void RemoveClick();
  int Selected() const;
  // Edits one folder (index -1: a new one); false when cancelled.
  bool EditFolder(TWatchedFolder& folder, int index);

  const TBGCategories& categories_;
  std::string dataPath_;
  TBGPos newPosition_;
  std::function<std::string(const std::string&)> stateOf_;
  TWatchedFolders folders_;
};

class TFrmWatchFolder : public win::Dialog {
 public:
  TFrmWatchFolder(const TBGCategories& categories, std::function<std::string(const TWatchedFolder&)> problem)
      : categories_(categories), problem_(std::move(problem)) {}
  bool Execute(HWND owner, TWatchedFolder& folder);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  const TBGCategories& categories_;
  std::function<std::string(const TWatchedFolder&)> problem_;
  TWatchedFolder folder_;
};

}  // namespace tap
