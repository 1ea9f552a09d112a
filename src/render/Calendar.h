// The desktop calendar: a style's picture with today's day, month and year and a third
// line written on it, blended onto the wallpaper at a chosen place and opacity.
#pragma once

#include <array>
#include <string>

#include "model/DateUtil.h"
#include "model/FileSystem.h"
#include "model/IniFile.h"
#include "model/Records.h"
#include "render/Bitmap.h"

namespace tap {

struct TCalItem {
  int32_t X = 0;
  int32_t Y = 0;
  std::string Font = "Tahoma";
  int32_t Size = 8;  // points
  bool Bold = false;
  bool Italic = false;
  int32_t Color = 0xFFFFFF;  // $00BBGGRR
};

struct CalendarStyle {
  int32_t TransColor = -1;  // $00BBGGRR of the pixels left out, or -1
  std::string AuthorDate = "Unknown author";
  std::array<TCalItem, 3> Items;  // day, date, text
};
CalendarStyle ReadCalendarStyle(const IniFile& ini);

// Writes text onto a bitmap; GDI in the program, a stand-in in tests.
class ITextPainter {
 public:
  virtual ~ITextPainter() = default;
  // Draws text with its top-left corner at (item.X, item.Y), its background left as it is,
  // with fonts sized for 96 dots per inch (the style's own pixels). Text that does not fit
  // between there and (near) the bitmap's right edge is shortened with an ellipsis. Returns the
  // text as drawn.
  virtual std::string WriteText(TBitmap& bitmap, const TCalItem& item, const std::string& text) = 0;
};

// Month and weekday names in the user's language.
struct CalendarNames {
  std::array<std::string, 12> Months;        // January first
  std::array<std::string, 7> ShortWeekdays;  // Sunday first
};
CalendarNames EnglishCalendarNames();

// Everything the calendar needs besides the settings.
struct CalendarEnv {
  std::string AppPath;
  IFileSystem* FileSystem = nullptr;
  ITextPainter* Painter = nullptr;
  CalendarNames Names = EnglishCalendarNames();
  Date Today;
  int Dpi = 96;  // the screen's: the card, laid out at 96, is scaled by Dpi / 96
};

// The first reminder due today, in list order.
bool FindDueReminder(const TBGSetting& settings, const Date& today, std::string& caption);
// The three texts: "dd", "mmmm yyyy (ddd)" and the reminder, title or custom text.
std::array<std::string, 3> CalendarTexts(const TBGSetting& settings, std::string_view title, const CalendarNames& names,
                                         const Date& today);
// Lays the style picture over the target at (Round(tW x calX), Round(tH x calY)). A pixel's
// own alpha (0 see-through, 255 opaque) weighs the opacity, so a card scaled with its
// see-through parts keeps soft, clean edges.
void BlendCalendar(const TBitmap& style, TBitmap& target, double calX, double calY, int alpha, int32_t transColor);

// The card scaled by dpi / 96 with the area filter, its see-through colour becoming alpha 0
// (and partly covered edge pixels partial alpha), so that no see-through colour bleeds in.
TBitmap ScaleCalendarCard(const TBitmap& card, int32_t transColor, int dpi);
// The largest card side a style may have.
constexpr int kMaxCalendarSide = 4096;
// The chosen style made ready to be blended onto a target, a row at a time.
struct PlacedCalendar {
  TBitmap Card;  // empty: nothing shows
  int64_t X = 0, Y = 0;
  int Alpha = 0;
  int32_t TransColor = -1;
  bool Covers(int y) const;
  // Blends the card onto row y of the target, width pixels wide.
  void BlendRow(uint32_t* row, int y, int width) const;
};
// Makes the chosen style ready for a tW x tH target. False when the style picture cannot
// be read; author then stays empty.
bool PlaceCalendar(int tW, int tH, std::string_view title, const TBGSetting& settings, const CalendarEnv& env,
                   std::string& author, PlacedCalendar& placed);
// Draws the chosen style onto the target. False, with the target untouched, when the style
// picture cannot be read; author then stays empty.
bool DrawCalendar(TBitmap& target, std::string_view title, const TBGSetting& settings, const CalendarEnv& env,
                  std::string& author);

}  // namespace tap
