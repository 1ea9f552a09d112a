#include "win/Tooltip.h"

#include <commctrl.h>

namespace tap::win {

void Tooltip::Create(HWND dialog, HWND control) {
  Destroy();
  dialog_ = dialog;
  control_ = control;
  tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                         dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>("");
  SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::SetText(const std::string& text) {
  text_ = text;
  if (!tip_) return;
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = dialog_;
  tool.uId = reinterpret_cast<UINT_PTR>(control_);
  tool.lpszText = text_.data();
  SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::Destroy() {
  if (tip_) DestroyWindow(tip_);
  tip_ = nullptr;
}

}  // namespace tap::win
