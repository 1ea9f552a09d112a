/*
 * Checks the calendar from its parts up to the whole: the reminder due on a day, the three texts,
 * the style read from an INI file, then blending and scaling of the card. The last test runs
 * DrawCalendar over an in-memory file system, with a painter that records texts instead of drawing
 * them, so the pixels it checks come from the card alone. Full opacity turns white into 254, not
 * 255, which is why that value recurs in the expectations.
 */
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "model/Defaults.h"
#include "Pictures.h"
#include "render/Calendar.h"
#include "render/PictureLoader.h"

namespace tap {
namespace {

// A zero year or month matches any: (0, 12, 5) falls due on each 5 December, (0, 0, 5) on the
// fifth of each month.
TReminder Rem(const char* caption, int y, int m, int d) {
  TReminder r;
  r.Caption = caption;
  r.Year = y, r.Month = m, r.Day = d;
  return r;
}

// List order decides between reminders due on the same day, not how exact they are: on 5 March
// 2026 the monthly entry wins over the one made for that very date.
TEST(Reminders, WhichIsDue) {
  TBGSetting s;
  s.Reminders[0] = Rem("every 5 December", 0, 12, 5);
  s.Reminders[1] = Rem("the 5th of every month", 0, 0, 5);
  s.Reminders[2] = Rem("once", 2026, 3, 5);
  s.ReminderCount = 3;
  std::string caption;
  struct Case {
    Date day;
    const char* want;
  } cases[] = {
      {{2031, 12, 5}, "every 5 December"},  // the earlier of two due
      {{2026, 3, 5}, "the 5th of every month"},
      {{2026, 7, 5}, "the 5th of every month"},
      {{2026, 12, 6}, nullptr},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so the one with nothing due also shows that the caption is left
    // untouched.
    caption = "unchanged";
    EXPECT_EQ(FindDueReminder(s, c.day, caption), c.want != nullptr);
    EXPECT_EQ(caption, c.want ? c.want : "unchanged");
  }
  // The two entries still in the array would both match 5 March 2026; only the count keeps them
  // out.
  s.ReminderCount = 1;  // entries past the count do not count
  EXPECT_FALSE(FindDueReminder(s, {2026, 3, 5}, caption));
}

TEST(Calendar, TheThreeTexts) {
  TBGSetting s;
  const CalendarNames names = EnglishCalendarNames();
  auto t = CalendarTexts(s, "Sunset", names, {2026, 12, 5});
  EXPECT_EQ(t[0], "05");
  EXPECT_EQ(t[1], "December 2026 (Sat)");
  EXPECT_EQ(t[2], "Sunset");
  s.CalTextMode = 1;  // the custom text, even an empty one
  EXPECT_EQ(CalendarTexts(s, "Sunset", names, {2026, 12, 5})[2], "");
  // A due reminder takes the place of the third text even in custom text mode.
  s.Reminders[0] = Rem("Tea", 0, 0, 5);
  s.ReminderCount = 1;
  EXPECT_EQ(CalendarTexts(s, "Sunset", names, {2026, 12, 5})[2], "Tea");
  EXPECT_EQ(CalendarTexts(s, "x", names, {2000, 1, 1})[1], "January 2000 (Sat)");
}

// The text has no [Day Item], so Items[0] is all defaults, while [Date Item] fills Items[1]. It
// also mixes line endings, gives a font name of 40 characters that is cut to 30, and sets Bold to
// 2, which counts as true.
TEST(Calendar, MissingSectionsTakeTheDefaults) {
  const CalendarStyle s = ReadCalendarStyle(
      IniFile("[General]\r\nTransColor=abc\r\n[Date Item]\nX=7\nFont=" + std::string(40, 'F') + "\nBold=2\n"));
  EXPECT_EQ(s.TransColor, -1);  // not an integer: the default
  EXPECT_EQ(s.AuthorDate, "Unknown author");
  const TCalItem& day = s.Items[0];
  EXPECT_EQ(std::tie(day.X, day.Y, day.Font, day.Size, day.Bold, day.Italic, day.Color),
            std::make_tuple(0, 0, std::string("Tahoma"), 8, false, false, 0xFFFFFF));
  EXPECT_EQ(s.Items[1].X, 7);
  EXPECT_EQ(s.Items[1].Font, std::string(30, 'F'));
  EXPECT_TRUE(s.Items[1].Bold);
}

TBitmap Solid(int w, int h, uint32_t c) {
  TBitmap b;
  b.Resize(w, h, c);
  return b;
}

// The two weights add up to 255 but the sum is divided by 256, so a covered pixel darkens slightly
// at any opacity. White over white is 255 * 255 / 256 = 254, even at 0 %.
TEST(Calendar, BlendArithmetic) {
  const uint32_t white = RGBPixel(255, 255, 255);
  struct Case {
    int percent;
    uint8_t expect;  // white style over a white target
  } cases[] = {{100, 254}, {75, 254}, {0, 254}};
  for (const Case& c : cases) {
    TBitmap target = Solid(4, 4, white);
    BlendCalendar(Solid(2, 2, white), target, 0, 0, c.percent * 255 / 100, -1);
    EXPECT_EQ(PixR(target.At(0, 0)), c.expect) << c.percent;
    EXPECT_EQ(target.At(3, 3), white);  // not covered
  }
  TBitmap target = Solid(2, 1, RGBPixel(100, 0, 0));
  BlendCalendar(Solid(2, 1, RGBPixel(200, 0, 0)), target, 0, 0, 191, -1);  // 75 %
  // (38200 + 6400) / 256 gives 174, a little under the exact three-quarter mix of 175.
  EXPECT_EQ(PixR(target.At(0, 0)), (191 * 200 + 64 * 100) / 256);

  // The see-through colour ($00BBGGRR) is left out exactly.
  TBitmap style = Solid(2, 1, RGBPixel(255, 0, 255));
  // One step of red away from the see-through colour is enough for the pixel to be drawn.
  style.Row(0)[1] = RGBPixel(254, 0, 255);
  target = Solid(2, 1, RGBPixel(0, 0, 0));
  BlendCalendar(style, target, 0, 0, 255, 0xFF00FF);
  EXPECT_EQ(target.At(0, 0), RGBPixel(0, 0, 0));
  EXPECT_NE(target.At(1, 0), RGBPixel(0, 0, 0));
  // ... as the whole 32-bit value: a high byte makes nothing see-through.
  target = Solid(2, 1, RGBPixel(0, 0, 0));
  BlendCalendar(Solid(2, 1, RGBPixel(255, 255, 255)), target, 0, 0, 255, 0x01FFFFFF);
  EXPECT_EQ(target.At(0, 0), RGBPixel(254, 254, 254));
}

// Numbers may be hexadecimal with 0x or $, so $10 is 16, and the space before it is dropped. A
// matching pair of single or double quotes is removed, but a lone opening quote stays part of the
// name.
TEST(Calendar, StyleValuesAsWindowsReadsThem) {
  const CalendarStyle s = ReadCalendarStyle(
      IniFile("[General]\nTransColor=0xFF00FF\n[Day Item]\nFont=\"Segoe UI\"\nSize= $10\n[Date Item]\nFont='Arial'\n"
              "[Text Item]\nFont=\"Half quoted\n"));
  EXPECT_EQ(s.TransColor, 0xFF00FF);
  EXPECT_EQ(s.Items[0].Font, "Segoe UI");
  EXPECT_EQ(s.Items[0].Size, 16);
  EXPECT_EQ(s.Items[1].Font, "Arial");
  EXPECT_EQ(s.Items[2].Font, "\"Half quoted");
}

TEST(Calendar, ClippedAtTheEdges) {
  TBitmap target = Solid(1024, 10, RGBPixel(0, 0, 0));
  TBitmap style = Solid(405, 2, RGBPixel(255, 255, 255));
  BlendCalendar(style, target, 0.9, 0, 255, -1);  // x0 = Round(921.6) = 922: 102 columns show
  EXPECT_EQ(target.At(921, 0), RGBPixel(0, 0, 0));
  EXPECT_EQ(target.At(922, 0), RGBPixel(254, 254, 254));
  EXPECT_EQ(target.At(1023, 1), RGBPixel(254, 254, 254));
  TBitmap small = Solid(10, 10, RGBPixel(0, 0, 0));
  // The 4 x 4 card covers -2 to 1 both ways, so just its last two rows and columns land on the
  // target.
  BlendCalendar(Solid(4, 4, RGBPixel(255, 255, 255)), small, -0.2, -0.2, 255, -1);  // starts at (-2, -2)
  EXPECT_EQ(small.At(1, 1), RGBPixel(254, 254, 254));
  EXPECT_EQ(small.At(2, 2), RGBPixel(0, 0, 0));
  const TBitmap before = small;
  BlendCalendar(Solid(4, 4, RGBPixel(255, 255, 255)), small, 5.0, 0, 255, -1);  // wholly outside
  EXPECT_EQ(small.Pixels, before.Pixels);
}

// At display scaling above 100 % the card is laid out in its own pixels and then scaled as
// a whole, so text and picture grow together; its see-through parts stay see-through.
TEST(Calendar, CardIsScaledForTheScreen) {
  const uint32_t magenta = RGBPixel(255, 0, 255), white = RGBPixel(255, 255, 255), black = RGBPixel(0, 0, 0);
  TBitmap card = Solid(8, 4, white);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) card.Row(y)[x] = magenta;  // the left half is see-through
  struct Case {
    int dpi, w, h;
  } cases[] = {{96, 8, 4}, {120, 10, 5}, {144, 12, 6}, {192, 16, 8}};
  for (const Case& c : cases) {
    const TBitmap scaled = ScaleCalendarCard(card, 0xFF00FF, c.dpi);
    ASSERT_EQ(std::make_pair(scaled.Width, scaled.Height), std::make_pair(c.w, c.h)) << c.dpi;
    TBitmap target = Solid(20, 10, black);
    // No see-through colour is passed here, so the scaled card itself must carry what is
    // see-through.
    BlendCalendar(scaled, target, 0, 0, 255, -1);
    for (int y = 0; y < target.Height; ++y)
      for (int x = 0; x < target.Width; ++x) {
        const uint32_t px = target.At(x, y);
        // Catches a magenta fringe from mixing the hidden colour into the edge: (128, 0, 128)
        // fails, while a gray (128, 128, 128) passes.
        EXPECT_FALSE(PixR(px) > 40 && PixB(px) > 40 && PixG(px) < PixR(px) / 2)
            << c.dpi << ": magenta at " << x << "," << y;
        // Columns w / 2 - 1 and w / 2 are the seam, where scaling may mix the halves, so they get
        // only the fringe check. At 120 dpi, columns 0 to 3 must be black, 6 to 9 white, and 4 and
        // 5 are left open.
        if (x >= c.w || y >= c.h || x < c.w / 2 - 1) {
          EXPECT_EQ(px, black) << c.dpi << " at " << x << "," << y;
        } else if (x > c.w / 2) {
          EXPECT_EQ(px, RGBPixel(254, 254, 254)) << c.dpi << " at " << x << "," << y;
        }
      }
  }
}

// Records what the calendar writes.
struct RecordingPainter : ITextPainter {
  std::vector<std::pair<std::string, std::string>> written;  // font, text
  std::string WriteText(TBitmap&, const TCalItem& item, const std::string& text) override {
    written.push_back({item.Font, text});
    return text;
  }
};

// The steps share one setting, environment and target, so a step that changes the place, scaling
// or style has to put it back, and the target is filled anew before a drawing is checked.
TEST(Calendar, DrawsAStyleOrFailsLeavingTheTargetAlone) {
  test::MemoryFileSystem fs;
  RecordingPainter painter;
  CalendarEnv env;
  env.AppPath = "C:\\T\\";
  env.FileSystem = &fs;
  env.Painter = &painter;
  env.Today = {2026, 12, 15};
  TBGSetting s = MakeDefaultSetting();
  s.CalStyle = "Plain";
  s.CalX = s.CalY = 0;
  s.CalAlpha = 100;
  TBitmap target = Solid(8, 8, RGBPixel(0, 0, 0));
  std::string author = "stale";

  EXPECT_FALSE(DrawCalendar(target, "T", s, env, author));  // no picture
  // The old author is cleared even when drawing fails, so a caller cannot show a stale name.
  EXPECT_EQ(author, "");
  EXPECT_EQ(target.Pixels, Solid(8, 8, RGBPixel(0, 0, 0)).Pixels);

  fs.Put("C:\\T\\calendars\\Plain.bmp", EncodeBmp(Solid(2, 2, RGBPixel(255, 255, 255))));
  EXPECT_TRUE(DrawCalendar(target, "Title", s, env, author));  // no description: defaults
  EXPECT_EQ(author, "Unknown author");
  ASSERT_EQ(painter.written.size(), 3u);
  EXPECT_EQ(painter.written[0], std::make_pair(std::string("Tahoma"), std::string("15")));
  EXPECT_EQ(painter.written[1].second, "December 2026 (Tue)");
  EXPECT_EQ(painter.written[2].second, "Title");
  EXPECT_EQ(target.At(1, 1), RGBPixel(254, 254, 254));
  EXPECT_EQ(target.At(2, 2), RGBPixel(0, 0, 0));

  env.Dpi = 144;  // at 150 % the 2 x 2 card covers 3 x 3
  target = Solid(8, 8, RGBPixel(0, 0, 0));
  EXPECT_TRUE(DrawCalendar(target, "Title", s, env, author));
  EXPECT_EQ(target.At(2, 2), RGBPixel(254, 254, 254));
  EXPECT_EQ(target.At(3, 3), RGBPixel(0, 0, 0));
  // A card placed against the bottom-right corner stays whole there, moved in by the pixels
  // it grew.
  s.CalX = s.CalY = 0.75;
  target = Solid(8, 8, RGBPixel(0, 0, 0));
  EXPECT_TRUE(DrawCalendar(target, "Title", s, env, author));
  EXPECT_EQ(target.At(4, 4), RGBPixel(0, 0, 0));
  // 0.75 * 8 puts the corner at 6, where a 2 x 2 card just fits. Grown to 3 x 3 it would reach
  // column 8, so it moves back to 5 and covers 5 to 7.
  EXPECT_EQ(target.At(5, 5), RGBPixel(254, 254, 254));
  EXPECT_EQ(target.At(7, 7), RGBPixel(254, 254, 254));
  s.CalX = s.CalY = 0;
  env.Dpi = 96;

  // A style that declares an absurd size (a few bytes of runs) is not valid.
  std::string forged("BM", 2);  // run-length coded, 5000 x 5000, nothing but the end
  // Appends the low byte first: 5000 goes out as 88 13 00 00 in hexadecimal.
  auto u32 = [&forged](uint32_t v) {
    for (int i = 0; i < 4; ++i) forged += static_cast<char>(v >> (8 * i));
  };
  // 54 + 4 is where the pixel data starts, after the headers and one palette colour. 1 | 8 << 16
  // holds two 16-bit fields, one plane and 8 bits per pixel.
  u32(0), u32(0), u32(54 + 4), u32(40), u32(5000), u32(5000), u32(1 | 8 << 16), u32(1);
  u32(0), u32(2835), u32(2835), u32(1), u32(0), u32(0xFFFFFF);
  // The explicit length is needed because the literal begins with a zero byte and would otherwise
  // give an empty string.
  forged += std::string("\x00\x01", 2);
  fs.Put("C:\\T\\calendars\\Forged.bmp", forged);
  PictureInfo info;
  // Shows that the header can be read, so the failure below does not come from a file that is no
  // picture.
  ASSERT_TRUE(ReadPictureInfo(fs, "C:\\T\\calendars\\Forged.bmp", info));  // a picture, but no card
  s.CalStyle = "Forged";
  EXPECT_FALSE(DrawCalendar(target, "Title", s, env, author));
  s.CalStyle = "Plain";

  s.CalAlpha = 500;  // a damaged opacity is held at 100 %
  target = Solid(8, 8, RGBPixel(0, 0, 0));
  EXPECT_TRUE(DrawCalendar(target, "Title", s, env, author));
  EXPECT_EQ(target.At(0, 0), RGBPixel(254, 254, 254));
}

}  // namespace
}  // namespace tap
