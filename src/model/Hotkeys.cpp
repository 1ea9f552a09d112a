/*
 * Turns a stored 16-bit hotkey into a key code with modifier bits for registration, and into
 * readable text. The failure message is built from that same text, each failed hotkey passing
 * through FailureLine, ShortCutText and KeyName in turn. Nothing here keeps state or registers a
 * hotkey itself.
 */
#include "model/Hotkeys.h"

#include "model/Text.h"

namespace tap {

const char* const kHotkeyFailureTitle = "Hotkey Registration Failure";

SystemHotkey ToSystemHotkey(uint16_t shortcut) {
  SystemHotkey h;
  // The stored flags sit above the low byte and are renumbered: 0xC041 gives key 0x41 and
  // Modifiers 1 | 2 = 3.
  h.VirtualKey = shortcut & 0xFF;
  if (shortcut & kHotkeyAlt) h.Modifiers |= 1;
  if (shortcut & kHotkeyCtrl) h.Modifiers |= 2;
  return h;
}

namespace {

std::string KeyName(unsigned vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
  // Function keys map by offset: 0x70 gives F1 and 0x87 gives F24, as 0x87 - 0x70 + 1 = 24.
  if (vk >= 0x70 && vk <= 0x87) return Format("F%u", vk - 0x70 + 1);
  if (vk >= 0x60 && vk <= 0x69) return Format("Num %u", vk - 0x60);
  switch (vk) {
    case 0x08: return "BkSp";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x13: return "Pause";
    case 0x1B: return "Esc";
    case 0x20: return "Space";
    case 0x21: return "PgUp";
    case 0x22: return "PgDn";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    case 0x2D: return "Ins";
    case 0x2E: return "Del";
    case 0x6A: return "Num *";
    case 0x6B: return "Num +";
    case 0x6D: return "Num -";
    case 0x6E: return "Num Del";
    case 0x6F: return "Num /";
    case 0xBA: return ";";
    case 0xBB: return "=";
    case 0xBC: return ",";
    case 0xBD: return "-";
    case 0xBE: return ".";
    case 0xBF: return "/";
    case 0xC0: return "`";
    case 0xDB: return "[";
    case 0xDC: return "\\";
    case 0xDD: return "]";
    case 0xDE: return "'";
    default: return Format("Key %02X", vk);
  }
}

std::string FailureLine(const char* label, uint16_t shortcut, bool failed) {
  // A hotkey that registered adds nothing, not even a line break, so the message has no gaps.
  return failed ? Format("%s%s\r", label, ShortCutText(shortcut).c_str()) : std::string();
}

}  // namespace

std::string ShortCutText(uint16_t shortcut) {
  // Zero gives empty text rather than "Key 00".
  if (shortcut == 0) return std::string();
  std::string text;
  if (shortcut & kHotkeyShift) text += "Shift+";
  if (shortcut & kHotkeyCtrl) text += "Ctrl+";
  if (shortcut & kHotkeyAlt) text += "Alt+";
  text += KeyName(shortcut & 0xFF);
  return text;
}

std::string HotkeyFailureText(uint16_t change, bool changeFailed, uint16_t clear, bool clearFailed, uint16_t favorite,
                              bool favoriteFailed, uint16_t previous, bool previousFailed) {
  if (!changeFailed && !clearFailed && !favoriteFailed && !previousFailed) return std::string();
  // The lines come out as change, previous, clear, favorite, which is not the parameter order, so
  // keep each label with its own pair when editing.
  return Format("The following hotkeys are registered by other programs:\r\r%s%s%s%s\rPlease choose a unique one.",
                FailureLine("      Change Background:  ", change, changeFailed).c_str(),
                FailureLine("      Previous Background:  ", previous, previousFailed).c_str(),
                FailureLine("      Clear Background:  ", clear, clearFailed).c_str(),
                FailureLine("      Change to Favorite:  ", favorite, favoriteFailed).c_str());
}

}  // namespace tap
