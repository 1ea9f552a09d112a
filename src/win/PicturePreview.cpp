/*
 * Paints either a centred bitmap or the window's own text, from a PreviewState kept with each
 * control. The setters change that state and invalidate the control; the drawing itself waits for
 * WM_PAINT. RegisterPicturePreview has to run before a window of the class is created. PaintBitmap
 * and FillSolid need no control and work on whatever device context they are given.
 */
#include "win/PicturePreview.h"

#include "render/PictureLoader.h"

#include <string>

#include "win/ControlState.h"

namespace tap::win {

namespace {
constexpr const char* kClassName = "TapestrelPicture";

struct PreviewState {
  TBitmap Picture;
  HFONT Font = nullptr;
};

PreviewState* StateOf(HWND hwnd) { return ControlState<PreviewState>(hwnd); }

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  const PreviewState* state = StateOf(hwnd);
  if (state && state->Picture.Width > 0) {
    const TBitmap& bmp = state->Picture;
    // A 120 pixel wide picture in a 200 pixel wide control starts at (200 - 120) / 2 = 40. A
    // larger picture gets a negative start and loses the same amount at both edges.
    PaintBitmap(dc, bmp, (rc.right - bmp.Width) / 2, (rc.bottom - bmp.Height) / 2);
  } else {
    wchar_t text[128] = {};
    GetWindowTextW(hwnd, text, 128);
    // The control's font is selected only for this text and put back before EndPaint; without one
    // the device context's own font serves.
    HGDIOBJ old = state && state->Font ? SelectObject(dc, state->Font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleControlState<PreviewState>(hwnd, msg, wParam, lParam, result)) return result;
  switch (msg) {
    // The new text or state is stored by DefWindowProcW below. Invalidating before that is enough,
    // since the paint comes as a later message and reads the new values.
    case WM_SETTEXT:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: Paint(hwnd); return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

void RegisterPicturePreview() { RegisterControlClass(kClassName, PreviewProc); }

void SetPreviewPicture(HWND control, TBitmap picture) {
  if (PreviewState* s = StateOf(control)) {
    s->Picture = std::move(picture);
    InvalidateRect(control, nullptr, TRUE);
  }
}

bool ShowPictureFile(HWND control, IFileSystem& fs, const std::string& fileName) {
  RECT box{};
  GetClientRect(control, &box);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  TBitmap picture;
  const bool loaded = LoadPictureFitted(fs, fileName, box.right, box.bottom,
                                        RGBPixel(GetRValue(face), GetGValue(face), GetBValue(face)), picture);
  // Set after a failed load too, so that the previous file's picture does not stay on show.
  SetPreviewPicture(control, std::move(picture));
  return loaded;
}

bool PreviewHasPicture(HWND control) {
  const PreviewState* s = StateOf(control);
  return s && s->Picture.Width > 0;
}

// Null only when the control has no state. The pointer leads into that state, so the next
// SetPreviewPicture changes what it shows.
const TBitmap* PreviewPicture(HWND control) {
  const PreviewState* s = StateOf(control);
  return s ? &s->Picture : nullptr;
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void PaintBitmap(HDC dc, const TBitmap& bmp, int x, int y) {
  if (bmp.Width <= 0 || bmp.Height <= 0) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bmp.Width;
  bi.bmiHeader.biHeight = -bmp.Height;  // rows from the top
  bi.bmiHeader.biPlanes = 1;
  // Rows of 32-bit pixels always end on a four-byte boundary, as a DIB demands, so Pixels needs no
  // padding.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(bmp.Width), static_cast<DWORD>(bmp.Height), 0, 0, 0,
                    static_cast<UINT>(bmp.Height), bmp.Pixels.data(), &bi, DIB_RGB_COLORS);
}

}  // namespace tap::win
