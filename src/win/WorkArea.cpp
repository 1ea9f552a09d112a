/*
 * WorkAreaOf supplies the part of a monitor left free by the taskbar, and the size and position
 * functions clamp against it in pixels. When the monitor or window cannot be queried, sizes come
 * back unchanged and windows stay where they are.
 */
#include "win/WorkArea.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tap::win {

namespace {
// The work area of the monitor the window is mostly on (the nearest one, if none).
std::optional<RECT> WorkAreaOf(HWND hwnd) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return std::nullopt;
  return mi.rcWork;
}
}  // namespace

POINT HeldToWorkArea(HWND hwnd, SIZE size) {
  const auto w = WorkAreaOf(hwnd);
  if (!w) return {size.cx, size.cy};
  // Each side is cut on its own: 800 x 900 on a 1920 x 860 work area gives 800 x 860.
  return {std::min<LONG>(size.cx, w->right - w->left), std::min<LONG>(size.cy, w->bottom - w->top)};
}

SIZE TemplateClientSize(HWND dialog, int templateId) {
  RECT client;
  GetClientRect(dialog, &client);
  // DLGTEMPLATEEX: version, signature, help id, extended style, style, item count, x, y, cx, cy.
  struct Head {
    // Each field falls on its natural alignment, so the struct matches the resource's layout
    // without packing: Cx is at byte 22, Cy at 24.
    WORD Version, Signature;
    DWORD HelpId, ExStyle, Style;
    WORD Items;
    short X, Y, Cx, Cy;
  };
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || SizeofResource(module, found) < sizeof(Head)) return {client.right, client.bottom};
  Head head;
  memcpy(&head, data, sizeof head);
  // A plain DLGTEMPLATE starts with its style instead and keeps its size at other offsets.
  if (head.Version != 1 || head.Signature != 0xFFFF) return {client.right, client.bottom};
  RECT size{0, 0, head.Cx, head.Cy};
  // The template's size is in dialog units, which depend on the dialog's font, hence the live
  // dialog.
  MapDialogRect(dialog, &size);
  return {std::max(client.right, size.right), std::max(client.bottom, size.bottom)};
}

void KeepOnWorkArea(HWND hwnd) {
  RECT r;
  const auto area = WorkAreaOf(hwnd);
  if (!GetWindowRect(hwnd, &r) || !area) return;
  const RECT& w = *area;
  // The left edge is applied last, so it wins: 1000 wide at 500 in a work area from 0 to 800 gives
  // min(500, -200) = -200, then 0.
  const LONG x = std::max(w.left, std::min(r.left, w.right - (r.right - r.left)));
  const LONG y = std::max(w.top, std::min(r.top, w.bottom - (r.bottom - r.top)));
  if (x != r.left || y != r.top) SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tap::win
