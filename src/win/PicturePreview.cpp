#include "win/PicturePreview.h"

#include <string>

namespace tap::win {

namespace {
constexpr const char* kClassName = "TapestrelPicture";

struct PreviewState {
  TBitmap Picture;
  HFONT Font = nullptr;
};

PreviewState* StateOf(HWND hwnd) { return reinterpret_cast<PreviewState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  const PreviewState* state = StateOf(hwnd);
  if (state && state->Picture.Width > 0) {
    const TBitmap& bmp = state->Picture;
    PaintBitmap(dc, bmp, (rc.right - bmp.Width) / 2, (rc.bottom - bmp.Height) / 2);
  } else {
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    HGDIOBJ old = state && state->Font ? SelectObject(dc, state->Font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PreviewState));
      break;
    case WM_NCDESTROY:
      delete StateOf(hwnd);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_SETFONT:
      if (PreviewState* s = StateOf(hwnd)) s->Font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(StateOf(hwnd) ? StateOf(hwnd)->Font : nullptr);
    case WM_SETTEXT:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT:
      Paint(hwnd);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
}  // namespace

void RegisterPicturePreview() {
  WNDCLASSA wc{};
  if (GetClassInfoA(GetModuleHandleA(nullptr), kClassName, &wc)) return;
  wc.lpfnWndProc = PreviewProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);
}

void SetPreviewPicture(HWND control, TBitmap picture) {
  if (PreviewState* s = StateOf(control)) {
    s->Picture = std::move(picture);
    InvalidateRect(control, nullptr, TRUE);
  }
}

bool PreviewHasPicture(HWND control) {
  const PreviewState* s = StateOf(control);
  return s && s->Picture.Width > 0;
}

const TBitmap* PreviewPicture(HWND control) {
  const PreviewState* s = StateOf(control);
  return s ? &s->Picture : nullptr;
}

void PaintBitmap(HDC dc, const TBitmap& bmp, int x, int y) {
  if (bmp.Width <= 0 || bmp.Height <= 0) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bmp.Width;
  bi.bmiHeader.biHeight = -bmp.Height;  // rows from the top
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(bmp.Width), static_cast<DWORD>(bmp.Height), 0, 0, 0,
                    static_cast<UINT>(bmp.Height), bmp.Pixels.data(), &bi, DIB_RGB_COLORS);
}

}  // namespace tap::win
