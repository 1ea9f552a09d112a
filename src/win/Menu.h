// Popup menus kept as data and turned into a system menu each time they open, so items,
// check marks and enabled states are always those of the data. Captions show exactly as
// written: an "&" is not taken as an accelerator mark.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tap::win {

class PopupMenu;

struct MenuItem {
  std::string Caption;   // "-" makes a separator
  std::string Shortcut;  // shown at the right ("F8"); the window handles the key itself
  std::function<void()> OnClick;
  bool Enabled = true;
  bool Checked = false;
  bool Default = false;  // drawn bold; a double click on a tray icon runs it
  int Group = 0;         // radio items: checking one unchecks the others of its group
  bool Radio = false;
  bool Visible = true;  // a hidden item is left out of the menu when it opens
  std::unique_ptr<PopupMenu> Submenu;

  bool IsSeparator() const { return Caption == "-"; }
};

// Runs the item's click only when it is enabled. Keys, hotkeys, timers and double clicks
// start their commands through it.
bool ClickIfEnabled(MenuItem& item);

class PopupMenu {
 public:
  std::function<void()> OnPopup;  // runs each time the menu opens

  MenuItem& Add(std::string caption, std::function<void()> onClick = nullptr);
  MenuItem& AddSeparator() { return Add("-"); }
  MenuItem& AddRadio(std::string caption, int group, std::function<void()> onClick);
  PopupMenu& AddSubmenu(std::string caption);
  void Clear() { items_.clear(); }

  int Count() const { return static_cast<int>(items_.size()); }
  MenuItem& Item(int index) { return *items_[static_cast<size_t>(index)]; }
  const MenuItem& Item(int index) const { return *items_[static_cast<size_t>(index)]; }
  MenuItem* Find(const std::string& caption);
  MenuItem* DefaultItem();
  // Checks one item and unchecks every other item of its group.
  void CheckRadio(MenuItem& item);

  // Shows the menu at a screen point for owner (which must be the foreground window) and
  // runs the chosen item. Returns when the menu has closed. The menu never covers exclude
  // (the tray icon that opened it), so a second click cannot land on an item.
  void Track(HWND owner, POINT at, const RECT* exclude = nullptr);

 private:
  HMENU Build(std::vector<MenuItem*>& byId);
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// "&" doubled so that the system shows it as typed.
std::string MenuCaptionText(const std::string& caption);

}  // namespace tap::win
