// TFrmAddBG: the Add Background Wizard. It reads the chosen files into new records (with a
// progress display), then shows them one page at a time to set each one's position and
// category; Finish gives the backgrounds never shown the choices on screen.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/Records.h"
#include "win/Dialog.h"
#include "win/Tooltip.h"

namespace tap {

class TFrmAddBG : public win::Dialog {
 public:
  // newPosition: the position the wizard offers first.
  TFrmAddBG(IFileSystem& fs, const TBGCategories& categories, HIMAGELIST images, TBGPos newPosition = bgpAuto)
      : fs_(fs), categories_(categories), images_(images), newPosition_(newPosition) {}
  ~TFrmAddBG() override;
  // The working list ends with one record per file, in order, whatever the result; true
  // when the wizard ended with Finish.
  bool Execute(HWND owner, const std::vector<std::string>& files, TBGList& working);

  // For tests: the page shown (from 0) and its navigation.
  int Page() const { return page_; }
  void ShowPage(int page);
  bool Prepared() const { return prepared_; }

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void Prepare();
  void ShowControls(bool pages);
  // Cancel, Esc or the close box: asks first when the user chose anything for a picture.
  void CancelClick();
  TBGPos ChosenPosition() const;
  int32_t ChosenCategory() const;

  IFileSystem& fs_;
  const TBGCategories& categories_;
  HIMAGELIST images_;
  TBGPos newPosition_ = bgpAuto;
  std::vector<std::string> files_;
  TBGList* working_ = nullptr;
  int page_ = 0, highest_ = 0;
  bool prepared_ = false, busy_ = false;
  bool choicesMade_ = false;  // a position or category was chosen for a picture
  HFONT bold_ = nullptr;
  win::Tooltip tooltip_;  // the file name's: its folder
  std::string folder_;
};

}  // namespace tap
