#include "win/GdiTextPainter.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include "win/Win32Util.h"

namespace tap::win {

std::string GdiTextPainter::WriteText(TBitmap& bitmap, const TCalItem& item, const std::string& text) {
  if (bitmap.Width <= 0 || bitmap.Height <= 0 || text.empty()) return std::string();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bitmap.Width;
  bi.bmiHeader.biHeight = -bitmap.Height;  // top-down, as TBitmap keeps its rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !dib || !bits) {
    if (dib) DeleteObject(dib);
    if (dc) DeleteDC(dc);
    return std::string();
  }
  const size_t bytes = bitmap.Pixels.size() * 4;
  std::memcpy(bits, bitmap.Pixels.data(), bytes);
  HGDIOBJ oldBitmap = SelectObject(dc, dib);

  // Sized in the card's own pixels (96 dots per inch); the whole card is scaled for the
  // screen afterwards.
  HFONT font = CreateFontW(-MulDiv(item.Size, 96, 72), 0, 0, 0, item.Bold ? FW_BOLD : FW_NORMAL, item.Italic, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, ToWide(item.Font).c_str());
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(item.Color & 0xFFFFFF));
  // What does not fit before the card's right edge (less a small margin, clear of a rounded
  // border) ends in an ellipsis, never mid-letter.
  constexpr int kRightMargin = 6;
  RECT room{item.X, item.Y, std::max(item.X, bitmap.Width - kRightMargin), bitmap.Height};
  const std::wstring wide = ToWide(text);
  std::wstring drawn = wide + std::wstring(4, L'\0');  // room for the ellipsis
  DrawTextW(dc, drawn.data(), static_cast<int>(wide.size()), &room,
            DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  drawn.resize(std::wcslen(drawn.c_str()));
  GdiFlush();

  // GDI leaves the alpha byte of what it drew as 0; every picture here is opaque.
  const auto* px = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) bitmap.Pixels[i] = px[i] | 0xFF000000u;
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(dib);
  DeleteDC(dc);
  return FromWide(drawn);
}

CalendarNames LocaleCalendarNames() {
  CalendarNames names = EnglishCalendarNames();
  wchar_t buf[80];
  for (int m = 0; m < 12; ++m)
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + m, buf, 80) > 1)
      names.Months[static_cast<size_t>(m)] = FromWide(buf);
  // The system lists Monday first; ours start on Sunday.
  for (int d = 0; d < 7; ++d)
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + (d + 6) % 7, buf, 80) > 1)
      names.ShortWeekdays[static_cast<size_t>(d)] = FromWide(buf);
  return names;
}

}  // namespace tap::win
