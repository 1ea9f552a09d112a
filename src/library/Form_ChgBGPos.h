// "Change Background Position", for the library window's selected backgrounds.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "model/Records.h"
#include "win/Dialog.h"

namespace tap {

// "Change Background Position": true on OK with the chosen position.
class TFrmChgBGPos : public win::Dialog {
 public:
  explicit TFrmChgBGPos(std::function<void()> showHelp) : showHelp_(std::move(showHelp)) {}
  bool Execute(HWND owner, TBGPos& position);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnNotify(NMHDR& header, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  std::function<void()> showHelp_;
  TBGPos position_ = 0;
};

}  // namespace tap
