/*
 * Holds a menu as a tree of items and turns it into a native popup each time it is shown. Track
 * builds the native menu, waits for the choice, destroys the menu and then runs the chosen item's
 * callback. The numbers given to items during the build lead back from the choice to the item.
 */
#include "win/Menu.h"

#include "win/Win32Util.h"

namespace tap::win {

bool ClickIfEnabled(MenuItem& item) {
  if (!item.Enabled || !item.OnClick) return false;
  item.OnClick();
  return true;
}

// Windows takes a single ampersand as the mark of an access key; doubled, it is shown as itself,
// so "R&D" is passed as "R&&D".
std::string MenuCaptionText(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (char c : caption) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// The returned reference stays good as more items are added, since the vector holds pointers and
// the items themselves do not move.
MenuItem& PopupMenu::Add(std::string caption, std::function<void()> onClick) {
  auto item = std::make_unique<MenuItem>();
  item->Caption = std::move(caption);
  item->OnClick = std::move(onClick);
  items_.push_back(std::move(item));
  return *items_.back();
}

MenuItem& PopupMenu::AddRadio(std::string caption, int group, std::function<void()> onClick) {
  MenuItem& item = Add(std::move(caption), std::move(onClick));
  item.Radio = true;
  item.Group = group;
  return item;
}

PopupMenu& PopupMenu::AddSubmenu(std::string caption) {
  MenuItem& item = Add(std::move(caption));
  item.Submenu = std::make_unique<PopupMenu>();
  return *item.Submenu;
}

MenuItem* PopupMenu::Find(const std::string& caption) {
  for (auto& item : items_)
    if (item->Caption == caption) return item.get();
  return nullptr;
}

MenuItem* PopupMenu::DefaultItem() {
  for (auto& item : items_)
    if (item->Default && item->Visible) return item.get();
  return nullptr;
}

// Only this menu's own items are cleared; items in submenus keep their checks even with the same
// group number.
void PopupMenu::CheckRadio(MenuItem& chosen) {
  for (auto& item : items_)
    if (item.get() != &chosen && item->Radio && item->Group == chosen.Group) item->Checked = false;
  chosen.Checked = true;
}

// The caller owns the returned menu. byId keeps plain pointers, so the items must stay in place
// until the choice has been looked up.
HMENU PopupMenu::Build(std::vector<MenuItem*>& byId) {
  HMENU menu = CreatePopupMenu();
  for (auto& item : items_) {
    if (!item->Visible) continue;
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    std::string caption = MenuCaptionText(item->Caption);
    if (!item->Shortcut.empty()) caption += "\t" + item->Shortcut;
    std::wstring text = ToWide(caption);
    if (item->IsSeparator()) {
      mii.fMask = MIIM_FTYPE;
      mii.fType = MFT_SEPARATOR;
    } else {
      mii.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE | MIIM_ID;
      mii.fType = item->Radio ? MFT_RADIOCHECK : 0;
      mii.dwTypeData = text.data();
      mii.fState = (item->Enabled ? MFS_ENABLED : MFS_DISABLED) | (item->Checked ? MFS_CHECKED : 0) |
                   (item->Default ? MFS_DEFAULT : 0);
      // One list serves the whole tree, which keeps ids unique across submenus. An item, then a
      // submenu holding one item, then a last item get ids 1, 2, 3 and 4. Hidden items and
      // separators take none.
      byId.push_back(item.get());
      mii.wID = static_cast<UINT>(byId.size());  // ids start at 1; 0 means nothing chosen
      if (item->Submenu) {
        mii.fMask |= MIIM_SUBMENU;
        mii.hSubMenu = item->Submenu->Build(byId);
      }
    }
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mii);
  }
  return menu;
}

void PopupMenu::Track(HWND owner, POINT at, const RECT* exclude) {
  // Runs before the build, so changes it makes to the items show in this very menu.
  if (OnPopup) OnPopup();
  std::vector<MenuItem*> byId;
  HMENU menu = Build(byId);
  // The choice comes back as the return value, and the owner gets no menu messages for it.
  UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON |
               (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
  TPMPARAMS params{sizeof params, {}};
  if (exclude) {
    // Above the excluded rectangle when it lies in the lower half of its screen (a taskbar
    // at the bottom), else below it. Placed so by hand too, since not every system honours
    // the exclusion.
    params.rcExclude = *exclude;
    flags |= TPM_VERTICAL;
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    const HMONITOR monitor = MonitorFromRect(exclude, MONITOR_DEFAULTTONEAREST);
    // Comparing the sums of top and bottom compares the middles without halving: a taskbar from
    // 1040 to 1080 on a screen from 0 to 1080 gives 2120 against 1080, so the menu goes above it.
    const bool lower =
        GetMonitorInfoW(monitor, &mi) && exclude->top + exclude->bottom > mi.rcMonitor.top + mi.rcMonitor.bottom;
    if (lower) {
      flags |= TPM_BOTTOMALIGN;
      at.y = exclude->top;
    } else {
      at.y = exclude->bottom;
    }
  }
  const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu, flags, at.x, at.y, owner, exclude ? &params : nullptr));
  DestroyMenu(menu);  // also destroys the submenus
  // Id 0, a menu closed without a choice, runs nothing. The native menu is already gone when the
  // callback starts.
  if (id >= 1 && id <= byId.size()) ClickIfEnabled(*byId[id - 1]);
}

}  // namespace tap::win
