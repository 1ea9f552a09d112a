#include "render/Calendar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "model/Text.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {

CalendarStyle ReadCalendarStyle(const IniFile& ini) {
  CalendarStyle s;
  s.TransColor = ini.ReadInteger("General", "TransColor", -1);
  s.AuthorDate = ini.ReadString("General", "AuthorDate", "Unknown author");
  const char* sections[3] = {"Day Item", "Date Item", "Text Item"};
  for (int i = 0; i < 3; ++i) {
    TCalItem& item = s.Items[static_cast<size_t>(i)];
    item.X = ini.ReadInteger(sections[i], "X", 0);
    item.Y = ini.ReadInteger(sections[i], "Y", 0);
    item.Font = ini.ReadString(sections[i], "Font", "Tahoma").substr(0, 30);
    item.Size = ini.ReadInteger(sections[i], "Size", 8);
    item.Bold = ini.ReadBool(sections[i], "Bold", false);
    item.Italic = ini.ReadBool(sections[i], "Italic", false);
    item.Color = ini.ReadInteger(sections[i], "Color", 0xFFFFFF);
  }
  return s;
}

CalendarNames EnglishCalendarNames() {
  return {{"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
           "December"},
          {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};
}

bool FindDueReminder(const TBGSetting& settings, const Date& today, std::string& caption) {
  const int count = std::clamp(settings.ReminderCount, 0, kMaxReminders);
  for (int i = 0; i < count; ++i) {
    const TReminder& r = settings.Reminders[static_cast<size_t>(i)];
    if (r.Day == today.Day && (r.Month == 0 || r.Month == today.Month) && (r.Year == 0 || r.Year == today.Year)) {
      caption = r.Caption.Text();
      return true;
    }
  }
  return false;
}

std::array<std::string, 3> CalendarTexts(const TBGSetting& settings, std::string_view title, const CalendarNames& names,
                                         const Date& today) {
  const int64_t serial = DateSerial(today.Year, today.Month, today.Day);
  const int weekday = static_cast<int>(((serial - 1) % 7 + 7) % 7);  // serial 1 (31 Dec 1899) was a Sunday
  std::string third;
  if (!FindDueReminder(settings, today, third))
    third = settings.CalTextMode == 0 ? std::string(title) : settings.CalText.Text();
  return {Format("%02d", today.Day),
          Format("%s %04d (%s)", names.Months[static_cast<size_t>(today.Month - 1)].c_str(), today.Year,
                 names.ShortWeekdays[static_cast<size_t>(weekday)].c_str()),
          third};
}

namespace {
// The card's top-left pixel for a place given as fractions of the target; nothing for a
// damaged place far outside any screen.
std::optional<std::pair<int64_t, int64_t>> CardCorner(int tW, int tH, double calX, double calY) {
  const long double fx = static_cast<long double>(tW) * calX;
  const long double fy = static_cast<long double>(tH) * calY;
  if (!(std::fabs(fx) < 1e9L) || !(std::fabs(fy) < 1e9L)) return std::nullopt;
  return std::make_pair(RoundHalfEven(fx), RoundHalfEven(fy));
}

// Blends row y of a target, width pixels wide, with the card whose corner is (x0, y0).
void BlendCardRow(const TBitmap& card, int64_t x0, int64_t y0, int alpha, int32_t transColor, uint32_t* row, int y,
                  int width) {
  if (y < y0 || y >= y0 + card.Height) return;
  // A pixel's colour value ($00BBGGRR) is compared with the whole setting, so a value with
  // a high byte (-1 among them) leaves every pixel in.
  const uint32_t trans = static_cast<uint32_t>(transColor);
  const uint32_t a = static_cast<uint32_t>(alpha);
  const uint32_t* in = card.Row(static_cast<int>(y - y0));
  const int64_t from = std::max<int64_t>(0, -x0), to = std::min<int64_t>(card.Width, width - x0);
  for (int64_t i = from; i < to; ++i) {
    const uint32_t c = in[i];
    if ((PixR(c) | uint32_t{PixG(c)} << 8 | uint32_t{PixB(c)} << 16) == trans || PixA(c) == 0) continue;
    uint32_t& out = row[x0 + i];
    const uint32_t t = out;
    const uint32_t pa = PixA(c) == 255 ? a : a * PixA(c) / 255, pna = 255 - pa;
    out = RGBPixel(static_cast<uint8_t>((pa * PixR(c) + pna * PixR(t)) / 256),
                   static_cast<uint8_t>((pa * PixG(c) + pna * PixG(t)) / 256),
                   static_cast<uint8_t>((pa * PixB(c) + pna * PixB(t)) / 256));
  }
}
}  // namespace

bool PlacedCalendar::Covers(int y) const { return y >= Y && y < Y + Card.Height; }

void PlacedCalendar::BlendRow(uint32_t* row, int y, int width) const {
  BlendCardRow(Card, X, Y, Alpha, TransColor, row, y, width);
}

void BlendCalendar(const TBitmap& style, TBitmap& target, double calX, double calY, int alpha, int32_t transColor) {
  if (const auto corner = CardCorner(target.Width, target.Height, calX, calY))
    for (int y = 0; y < target.Height; ++y)
      BlendCardRow(style, corner->first, corner->second, alpha, transColor, target.Row(y), y, target.Width);
}

bool PlaceCalendar(int tW, int tH, std::string_view title, const TBGSetting& settings, const CalendarEnv& env,
                   std::string& author, PlacedCalendar& placed) {
  author.clear();
  placed = PlacedCalendar{};
  const std::string base = env.AppPath + "calendars\\" + settings.CalStyle.Text();
  // A card is held whole and scaled: one beyond any sensible card (a forged size) is not
  // valid rather than a load on the machine's memory.
  TBitmap style;
  PictureInfo info;
  if (!env.FileSystem || !ReadPictureInfo(*env.FileSystem, base + ".bmp", info) || info.Width > kMaxCalendarSide ||
      info.Height > kMaxCalendarSide || !LoadPicture(*env.FileSystem, base + ".bmp", {}, style))
    return false;
  IniFile ini;
  try {
    if (env.FileSystem->FileExists(base + ".ini")) ini = IniFile(env.FileSystem->ReadFile(base + ".ini"));
  } catch (const EFileError&) {
    // An unreadable description counts as a missing one: every key takes its default.
  }
  const CalendarStyle s = ReadCalendarStyle(ini);
  author = s.AuthorDate;
  const auto texts = CalendarTexts(settings, title, env.Names, env.Today);
  // Laid out in the card's own pixels, then scaled as a whole for the screen, so that text
  // and picture grow together.
  if (env.Painter)
    for (size_t i = 0; i < 3; ++i) env.Painter->WriteText(style, s.Items[i], texts[i]);
  const auto corner = CardCorner(tW, tH, settings.CalX, settings.CalY);
  if (!corner) return true;  // nothing to show
  placed.Alpha = std::clamp(settings.CalAlpha, 0, 100) * 255 / 100;
  if (env.Dpi == 96 || env.Dpi <= 0) {
    placed.X = corner->first;
    placed.Y = corner->second;
    placed.TransColor = s.TransColor;
    placed.Card = std::move(style);
    return true;
  }
  // The place was chosen for the card at its own size: where that card was inside the
  // screen, the larger one is moved in rather than cut off at the edge.
  placed.Card = ScaleCalendarCard(style, s.TransColor, env.Dpi);
  auto keepInside = [](int64_t at, int cardSide, int scaledSide, int screenSide) {
    if (at >= 0 && at + cardSide <= screenSide && at + scaledSide > screenSide)
      return std::max<int64_t>(0, screenSide - scaledSide);
    return at;
  };
  placed.X = keepInside(corner->first, style.Width, placed.Card.Width, tW);
  placed.Y = keepInside(corner->second, style.Height, placed.Card.Height, tH);
  return true;
}

bool DrawCalendar(TBitmap& target, std::string_view title, const TBGSetting& settings, const CalendarEnv& env,
                  std::string& author) {
  PlacedCalendar placed;
  if (!PlaceCalendar(target.Width, target.Height, title, settings, env, author, placed)) return false;
  for (int y = 0; y < target.Height; ++y) placed.BlendRow(target.Row(y), y, target.Width);
  return true;
}

TBitmap ScaleCalendarCard(const TBitmap& card, int32_t transColor, int dpi) {
  const int w = static_cast<int>(RoundHalfEven(static_cast<long double>(card.Width) * dpi / 96));
  const int h = static_cast<int>(RoundHalfEven(static_cast<long double>(card.Height) * dpi / 96));
  // Colour premultiplied by coverage, and the coverage itself, scaled alike.
  const uint32_t trans = static_cast<uint32_t>(transColor);
  TBitmap color = card, cover;
  cover.Resize(card.Width, card.Height, RGBPixel(255, 255, 255));
  for (size_t i = 0; i < color.Pixels.size(); ++i) {
    const uint32_t c = color.Pixels[i];
    if ((PixR(c) | uint32_t{PixG(c)} << 8 | uint32_t{PixB(c)} << 16) == trans) {
      color.Pixels[i] = RGBPixel(0, 0, 0);
      cover.Pixels[i] = RGBPixel(0, 0, 0);
    }
  }
  TBitmap scaledColor, scaledCover;
  scaledColor.Resize(w, h, RGBPixel(0, 0, 0));
  scaledCover.Resize(w, h, RGBPixel(0, 0, 0));
  DrawScaled(color, scaledColor, 0, 0, w, h);
  DrawScaled(cover, scaledCover, 0, 0, w, h);
  for (size_t i = 0; i < scaledColor.Pixels.size(); ++i) {
    const uint32_t k = PixR(scaledCover.Pixels[i]), c = scaledColor.Pixels[i];
    if (k == 0) {
      scaledColor.Pixels[i] = 0;  // see-through
      continue;
    }
    auto un = [k](uint8_t v) { return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255u + k / 2) / k)); };
    scaledColor.Pixels[i] = (k << 24) | (uint32_t{un(PixR(c))} << 16) | (uint32_t{un(PixG(c))} << 8) | un(PixB(c));
  }
  return scaledColor;
}

}  // namespace tap
