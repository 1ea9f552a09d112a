// "Renaming Failures": the files a batch rename could not rename.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win/Dialog.h"

namespace tap {

// "Renaming Failures": lists the files that kept their names.
class TFrmRenFail : public win::Dialog {
 public:
  void Execute(HWND owner, const std::vector<std::string>& files);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  std::string text_;
};

}  // namespace tap
