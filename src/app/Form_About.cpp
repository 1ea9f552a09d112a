/*
 * Fills the About dialog when it is created, paints it white and answers its link and buttons.
 * Show creates the window, and WM_INITDIALOG then makes the brush, icon and font, which the object
 * keeps until its destructor.
 */
#include "app/Form_About.h"

#include <commctrl.h>

#include "BuildConfig.h"
#include "app/Help.h"
#include "resources/resource.h"
#include "win/Shell.h"

namespace tap {

TFrmAbout::~TFrmAbout() {
  onClosed_ = nullptr;  // the owner is going away too
  Close();
  // The controls use these objects without owning them, so they are freed only after Close.
  if (white_) DeleteObject(white_);
  if (title_) DeleteObject(title_);
  if (logo_) DestroyIcon(logo_);
}

bool TFrmAbout::Show(HWND owner) {
  if (!CreateModeless(IDD_ABOUT, owner)) return false;
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  return true;
}

bool TFrmAbout::OnNotify(NMHDR& header, INT_PTR& /*result*/) {
  const NMHDR* hdr = &header;
  // The link reports a mouse click as NM_CLICK and the Enter key as NM_RETURN.
  if (hdr->idFrom == IDC_ABOUT_URL && (hdr->code == NM_CLICK || hdr->code == NM_RETURN)) {
    OpenLink(kProductHomeUrl);
    return true;
  }
  return false;
}

bool TFrmAbout::OnCommand(int id, int /*code*/) {
  // Esc arrives as IDCANCEL.
  if (id == IDOK || id == IDCANCEL) {
    Close();
    return true;
  }
  return false;
}

bool TFrmAbout::HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) {
  switch (msg) {
    case WM_INITDIALOG: {
      white_ = CreateSolidBrush(RGB(255, 255, 255));
      logo_ =
          static_cast<HICON>(LoadImageA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 48, 48, 0));
      SendDlgItemMessageW(Handle(), IDC_ABOUT_LOGO, STM_SETICON, reinterpret_cast<WPARAM>(logo_), 0);
      win::SetItemText(Handle(), IDC_ABOUT_VERSION, AboutVersionText());
      const std::string link = std::string("<a>") + kProductHomeUrl + "</a>";
      win::SetItemText(Handle(), IDC_ABOUT_URL, link);
      // A replacement must be set before Show to be kept here.
      if (!OpenLink) OpenLink = win::OpenWithShell;
      // The product's name in bold, a little larger than the dialog's font.
      LOGFONTW lf{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
      lf.lfWeight = FW_BOLD;
      // The height keeps its sign, negative for a character height: -12 becomes -15, as the
      // division drops the fraction.
      lf.lfHeight = lf.lfHeight * 13 / 10;
      title_ = CreateFontIndirectW(&lf);
      SendDlgItemMessageW(Handle(), IDC_ABOUT_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(title_), FALSE);
      SetFocus(GetDlgItem(Handle(), IDOK));
      result = FALSE;  // the focus is set
      return true;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // Text is drawn on its own background colour, which has to match the brush returned for the
      // rest of the control.
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      result = reinterpret_cast<INT_PTR>(white_);
      return true;
    default: return false;
  }
}

}  // namespace tap
