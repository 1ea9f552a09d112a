// "Backgrounds Batch Rename", for the library window's selected backgrounds.
#pragma once

#include <windows.h>

#include <string>

#include "win/Dialog.h"

namespace tap {

// "Backgrounds Batch Rename": true on OK with the trimmed base, the start and the digits.
class TFrmRename : public win::Dialog {
 public:
  bool Execute(HWND owner, int files, std::string& base, int& start, int& digits);
  void NameChange();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void BtnRenameClick();
  int SpinValue(int spinId) const;
  std::string BaseText() const;
  int files_ = 0;
  std::string base_;
  int start_ = 1, digits_ = 1;
  bool filling_ = false;
};

}  // namespace tap
