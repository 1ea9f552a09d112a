/*
 * Builds one child dialog per tab and switches between them by showing one and hiding the rest.
 * Create comes first, then Show picks the page; the tab control itself holds the current index.
 * Nothing here reacts to a click on a tab, so the owner has to call Show for it. The pages refer
 * to the owner, which must outlive them.
 */
#include "win/TabPages.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>

#include "win/Win32Util.h"

namespace tap::win {

class TabPages::PageDialog : public Dialog {
 public:
  explicit PageDialog(Dialog& owner) : owner_(owner) {}

 protected:
  bool HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) override {
    if (msg == WM_INITDIALOG) {
      EnableThemeDialogTexture(Handle(), ETDT_ENABLETAB);  // the tab's own background
      // FALSE tells the dialog manager not to move the keyboard focus into the page.
      result = FALSE;
      return true;
    }
    return false;
  }
  bool OnCommand(int id, int code) override { return owner_.OnCommand(id, code); }
  bool OnNotify(NMHDR& header, INT_PTR& result) override { return owner_.OnNotify(header, result); }

 private:
  Dialog& owner_;
};

// Defined here because destroying pages_ needs the complete PageDialog, which the header only
// declares.
TabPages::TabPages() = default;
TabPages::~TabPages() = default;

void TabPages::Create(HWND tabs, const std::vector<Page>& pages, Dialog& owner) {
  tabs_ = tabs;
  // The pages are children of the tab control, so they sit on it and Tab walks into them.
  SetWindowLongPtrW(tabs, GWL_EXSTYLE, GetWindowLongPtrW(tabs, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  // Keeps the tab control from painting over its pages.
  SetWindowLongPtrW(tabs, GWL_STYLE, GetWindowLongPtrW(tabs, GWL_STYLE) | WS_CLIPCHILDREN);
  for (size_t i = 0; i < pages.size(); ++i) {
    std::wstring caption = ToWide(pages[i].Caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  RECT area;
  GetClientRect(tabs, &area);
  // Turns the client area into the space left for a page. It comes after the tabs are inserted,
  // since their captions and rows decide how much they take.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (const Page& p : pages) {
    pages_.push_back(std::make_unique<PageDialog>(owner));
    pages_.back()->CreateChild(p.TemplateId, tabs);
    SetWindowPos(pages_.back()->Handle(), nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TabPages::Show(int page) {
  if (pages_.empty()) return;
  page = std::clamp(page, 0, Count() - 1);
  // Setting the selection by message sends no change notification, so the pages are switched here
  // as well.
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  for (int i = 0; i < Count(); ++i) ShowWindow(pages_[static_cast<size_t>(i)]->Handle(), i == page ? SW_SHOW : SW_HIDE);
}

int TabPages::Current() const { return static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)); }

HWND TabPages::PageWindow(int page) const {
  return page >= 0 && page < Count() ? pages_[static_cast<size_t>(page)]->Handle() : nullptr;
}

// The first page that has the identifier wins, so identifiers should be unique across the pages.
HWND TabPages::Control(int id) const {
  for (const auto& page : pages_)
    if (page->Handle())
      if (HWND h = GetDlgItem(page->Handle(), id)) return h;
  return nullptr;
}

bool TabPages::SwitchByKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000) || pages_.empty()) return false;
  int step = 0;
  if (msg.wParam == VK_TAB) step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
  if (msg.wParam == VK_NEXT) step = 1;
  if (msg.wParam == VK_PRIOR) step = -1;
  if (step == 0) return false;
  // Adding Count() keeps the sum from going negative: from page 0 of 4, a step of -1 gives (0 - 1
  // + 4) % 4 = 3, the last page.
  Show((Current() + step + Count()) % Count());
  return true;
}

}  // namespace tap::win
