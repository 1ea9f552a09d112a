// Global hotkeys as stored (low byte the virtual-key code, $2000 Shift, $4000 Ctrl, $8000
// Alt), their menu-shortcut text and the text of the registration failure.
#pragma once

#include <cstdint>
#include <string>

namespace tap {

constexpr uint16_t kHotkeyShift = 0x2000, kHotkeyCtrl = 0x4000, kHotkeyAlt = 0x8000;

struct SystemHotkey {
  unsigned VirtualKey = 0;
  unsigned Modifiers = 0;  // MOD_ALT = 1, MOD_CONTROL = 2; Shift is not passed on
};
SystemHotkey ToSystemHotkey(uint16_t shortcut);

// The usual text of a menu shortcut: "Ctrl+Alt+B", "Shift+F5".
std::string ShortCutText(uint16_t shortcut);

// The balloon text naming the hotkeys that could not be registered, or empty when all were.
std::string HotkeyFailureText(uint16_t change, bool changeFailed, uint16_t clear, bool clearFailed, uint16_t favorite,
                              bool favoriteFailed, uint16_t previous = 0, bool previousFailed = false);
extern const char* const kHotkeyFailureTitle;

}  // namespace tap
