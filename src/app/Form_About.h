// The About box: logo, version, the product site's link and OK. Modeless, with a taskbar
// button of its own.
#pragma once

#include <functional>

#include "win/Dialog.h"

namespace tap {

class TFrmAbout : public win::Dialog {
 public:
  // onClosed runs once the box's window is gone.
  explicit TFrmAbout(std::function<void()> onClosed) : onClosed_(std::move(onClosed)) {}
  ~TFrmAbout() override;
  bool Show(HWND owner);
  // What the link opens; replaceable for tests.
  std::function<void(const std::string&)> OpenLink;

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnNotify(NMHDR& header, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;
  void OnDestroyed() override {
    if (onClosed_) onClosed_();
  }

 private:
  std::function<void()> onClosed_;
  HBRUSH white_ = nullptr;
  HICON logo_ = nullptr;
  HFONT title_ = nullptr;
};

}  // namespace tap
