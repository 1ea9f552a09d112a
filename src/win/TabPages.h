// The pages of a tabbed dialog: child dialogs made from templates, laid on a tab control
// (so that Tab walks into them) with the tab's own background, one shown at a time. Their
// controls' messages go to one handler, the owning dialog's.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "win/Dialog.h"

namespace tap::win {

class TabPages {
 public:
  using Handler = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result)>;
  struct Page {
    const char* Caption;
    int TemplateId;
  };
  TabPages();
  ~TabPages();
  void Create(HWND tabs, const std::vector<Page>& pages, Handler handler);
  void Show(int page);
  int Current() const;
  int Count() const { return static_cast<int>(pages_.size()); }
  HWND PageWindow(int page) const;
  // A control of any page by its identifier.
  HWND Control(int id) const;
  // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the one
  // before; true when the message was such a key.
  bool SwitchByKey(const MSG& msg);

 private:
  class PageDialog;
  HWND tabs_ = nullptr;
  Handler handler_;
  std::vector<std::unique_ptr<PageDialog>> pages_;
};

}  // namespace tap::win
