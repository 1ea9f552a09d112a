// A tooltip for one control of a dialog, whose text can change (a file name's folder).
#pragma once

#include <windows.h>

#include <string>

namespace tap::win {

class Tooltip {
 public:
  Tooltip() = default;
  ~Tooltip() { Destroy(); }
  Tooltip(const Tooltip&) = delete;
  Tooltip& operator=(const Tooltip&) = delete;

  // Attaches the tooltip to a control of the dialog, with no text yet.
  void Create(HWND dialog, HWND control);
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  void Destroy();

 private:
  HWND tip_ = nullptr;
  HWND dialog_ = nullptr;
  HWND control_ = nullptr;
  std::string text_;
};

}  // namespace tap::win
