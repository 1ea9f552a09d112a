// The pages of a tabbed dialog: child dialogs made from templates, laid on a tab control
// (so that Tab walks into them) with the tab's own background, one shown at a time. Their
// controls' commands and notifications are the owning dialog's (its OnCommand, OnNotify).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "win/Dialog.h"

namespace tap::win {

class TabPages {
 public:
  struct Page {
    const char* Caption;
    int TemplateId;
  };
  TabPages();
  ~TabPages();
  void Create(HWND tabs, const std::vector<Page>& pages, Dialog& owner);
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
  std::vector<std::unique_ptr<PageDialog>> pages_;
};

}  // namespace tap::win
