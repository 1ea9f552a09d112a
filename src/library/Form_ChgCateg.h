// "Change Category", for the library window's selected backgrounds.
#pragma once

#include <windows.h>

#include <string>

#include <commctrl.h>

#include "model/Records.h"
#include "win/Dialog.h"

namespace tap {

// "Change Category": true on OK with the chosen category and the switch box.
class TFrmChgCateg : public win::Dialog {
 public:
  TFrmChgCateg(const TBGCategories& categories, HIMAGELIST images) : categories_(categories), images_(images) {}
  bool Execute(HWND owner, int32_t& category, bool& switchTo);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  const TBGCategories& categories_;
  HIMAGELIST images_;
  int32_t category_ = 0;
  bool switch_ = false;
};

}  // namespace tap
