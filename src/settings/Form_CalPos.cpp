#include "settings/Form_CalPos.h"

#include <windowsx.h>

#include "resources/resource.h"
#include "win/ControlState.h"
#include "win/PicturePreview.h"

namespace tap {

namespace {

// The picture standing for the desktop: a dark blue area with a taskbar strip. A press
// on it moves the mark there.
LRESULT CALLBACK ScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      const int h = r.bottom - r.top;
      for (int y = 0; y < h; ++y)  // a gentle vertical gradient
        win::FillSolid(dc, {r.left, y, r.right, y + 1}, RGB(16, 40 + 30 * y / (h ? h : 1), 110 + 40 * y / (h ? h : 1)));
      win::FillSolid(dc, {r.left, r.bottom - h / 14, r.right, r.bottom}, RGB(24, 28, 40));  // the taskbar
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      SendMessageW(GetParent(hwnd), WM_APP + 1, 0, MAKELPARAM(p.x, p.y));
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The red mark: pressing it starts the system's move of its window, as when a window is
// dragged by its caption.
LRESULT CALLBACK MarkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      win::FillSolid(dc, r, RGB(220, 30, 30));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST: return HTCAPTION;
    case WM_MOVE: InvalidateRect(GetParent(hwnd), nullptr, FALSE); return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClasses() {
  win::RegisterControlClass("TapestrelCalScreen", &ScreenProc);
  win::RegisterControlClass("TapestrelCalMark", &MarkProc, reinterpret_cast<LPCSTR>(IDC_SIZEALL));
}

}  // namespace

bool TFrmCalPos::Execute(HWND owner, double& x, double& y) {
  RegisterClasses();
  x_ = x, y_ = y;
  if (RunModal(IDD_CALPOS, owner) != IDOK) return false;
  x = x_, y = y_;
  return true;
}

int TFrmCalPos::Scaled(int pixels) const { return MulDiv(pixels, Dpi(), 96); }
int TFrmCalPos::Unscaled(int pixels) const {
  // Rounded to the nearest, alike on both sides of the picture's edge.
  const long long v = static_cast<long long>(pixels) * 96;
  return static_cast<int>(v >= 0 ? (v + Dpi() / 2) / Dpi() : -((-v + Dpi() / 2) / Dpi()));
}

void TFrmCalPos::Layout() {
  // The picture is 359 x 269 of its own pixels, grown with the display's scaling; the
  // rest of the dialog follows below it.
  HWND screen = GetDlgItem(Handle(), IDC_CALPOS_SCREEN);
  RECT r;
  GetWindowRect(screen, &r);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
  screenOrigin_ = {r.left, r.top};
  const int w = Scaled(kCalPosPictureWidth), h = Scaled(kCalPosPictureHeight);
  SetWindowPos(screen, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  const int shift = (r.top + h) - r.bottom, margin = r.left;
  for (int id : {IDC_CALPOS_TEXT, IDC_CALPOS_INFO_ICON, IDC_CALPOS_INFO, IDOK, IDCANCEL}) {
    HWND c = GetDlgItem(Handle(), id);
    RECT cr;
    GetWindowRect(c, &cr);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&cr), 2);
    int left = cr.left, width = cr.right - cr.left;
    if (id == IDC_CALPOS_TEXT || id == IDC_CALPOS_INFO) width = w;
    if (id == IDOK || id == IDCANCEL) left += (margin + w) - (r.right);
    SetWindowPos(c, nullptr, left, cr.top + shift, width, cr.bottom - cr.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client;
  GetClientRect(Handle(), &client);
  RECT window;
  GetWindowRect(Handle(), &window);
  const int frameW = (window.right - window.left) - client.right, frameH = (window.bottom - window.top) - client.bottom;
  const int cw = margin + w + margin;
  const int ch = client.bottom + shift;
  SetWindowPos(Handle(), nullptr, 0, 0, cw + frameW, ch + frameH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const HANDLE info = LoadImageA(nullptr, MAKEINTRESOURCEA(32516) /* IDI_INFORMATION */, IMAGE_ICON,
                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  SendDlgItemMessageW(Handle(), IDC_CALPOS_INFO_ICON, STM_SETICON, reinterpret_cast<WPARAM>(info), 0);
}

void TFrmCalPos::PlaceMark(const MarkPlace& mark) {
  // The mark comes first among the dialog's controls, so it stays above the picture.
  SetWindowPos(GetDlgItem(Handle(), IDC_CALPOS_MARK), nullptr, screenOrigin_.x + Scaled(mark.Left),
               screenOrigin_.y + Scaled(mark.Top), Scaled(kCalPosMarkWidth), Scaled(kCalPosMarkHeight),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

MarkPlace TFrmCalPos::Mark() const {
  RECT r;
  GetWindowRect(GetDlgItem(Handle(), IDC_CALPOS_MARK), &r);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
  return {Unscaled(r.left - screenOrigin_.x), Unscaled(r.top - screenOrigin_.y)};
}

void TFrmCalPos::OnDpiChanged(int oldDpi, int newDpi) {
  screenOrigin_ = {MulDiv(screenOrigin_.x, newDpi, oldDpi), MulDiv(screenOrigin_.y, newDpi, oldDpi)};
  PlaceMark(Mark());  // on the picture's own pixels again, free of rounding
}

void TFrmCalPos::ImgScreenMouseDown(int x, int y) { PlaceMark(CenterMarkOn(x, y)); }

bool TFrmCalPos::OnCommand(int id, int /*code*/) {
  if (id == IDOK) {
    MarkToCalPos(Mark(), x_, y_);
    EndModal(IDOK);
    return true;
  }
  return false;
}

bool TFrmCalPos::HandleMessage(UINT msg, WPARAM, LPARAM lParam, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG:
      Layout();
      PlaceMark(CalPosToMark(x_, y_));
      result = TRUE;
      return true;
    case WM_APP + 1:  // a press on the picture, in screen pixels of the picture
      ImgScreenMouseDown(Unscaled(GET_X_LPARAM(lParam)), Unscaled(GET_Y_LPARAM(lParam)));
      return true;
    default: return false;
  }
}

}  // namespace tap
