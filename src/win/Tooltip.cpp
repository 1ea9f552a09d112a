/*
 * Wraps one system tooltip window. Create registers the control as its tool, and SetText finds
 * that tool again by the same pair of dialog and control handles.
 */
#include "win/Tooltip.h"

#include <commctrl.h>

#include "win/Win32Util.h"

namespace tap::win {

void Tooltip::Create(HWND dialog, HWND control) {
  Destroy();
  dialog_ = dialog;
  control_ = control;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                         dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes the id the control's own handle; TTF_SUBCLASS lets the tooltip watch the
  // control's mouse messages itself, so the dialog need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::SetText(const std::string& text) {
  // Kept even without a window, so Text() still answers; a later Create starts with no text all
  // the same.
  text_ = text;
  if (!tip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = dialog_;
  tool.uId = reinterpret_cast<UINT_PTR>(control_);
  std::wstring wide = ToWide(text_);
  tool.lpszText = wide.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::Destroy() {
  if (tip_) DestroyWindow(tip_);
  tip_ = nullptr;
}

}  // namespace tap::win
