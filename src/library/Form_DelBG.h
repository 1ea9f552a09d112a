// "Delete background", for the library window: the library only, the computer too, or
// nothing.
#pragma once

#include <windows.h>

#include <string>

#include "win/Dialog.h"

namespace tap {

// "Delete background": 0 library only, 1 library and computer, 2 cancelled.
class TFrmDelBG : public win::Dialog {
 public:
  int Execute(HWND owner, const std::string& subject);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  std::string prompt_;
  int result_ = 2;
};

}  // namespace tap
