/*
 * Pins the byte layout of the three configuration records, since files already on disk are read by
 * it. Fields are set to recognisable values, turned into bytes and looked up at fixed offsets;
 * random images are then read and written back to show that nothing is lost. The rest covers
 * length-prefixed short strings, the contents of the default records and the width shown for a
 * column. A changed offset or size here means that existing files no longer read correctly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "model/Defaults.h"
#include "model/Records.h"

namespace tap {
namespace {

// Reads four bytes with the lowest first, starting from the highest: 04 03 02 01 gives 0x01020304.
// The cast to uint8_t keeps a byte above 0x7F from being sign-extended into the bits above it. The
// caller must leave four bytes from off on.
uint32_t U32At(const std::string& b, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[off + i]);
  return v;
}

TEST(Records, SizesMatchTheFiles) {
  EXPECT_EQ(RecordToBytes(TBGSetting{}).size(), 5328u);
  // 100 names of 31 bytes (a length and 30 characters) make 3100, and the two 32-bit numbers after
  // them bring it to 3108.
  EXPECT_EQ(RecordToBytes(TBGCategories{}).size(), 3108u);
  EXPECT_EQ(RecordToBytes(TLibOption{}).size(), 116u);
}

TEST(Records, SettingFieldsSitAtTheirOffsets) {
  TBGSetting s;
  s.ChangerMode = 3;
  s.Sequence = -2;
  // Four different bytes, so a wrong byte order cannot go unnoticed.
  s.Interval = 0x01020304;
  s.DayInterval = 7;
  s.AutoStart = true;
  s.AutoExit = true;
  s.LastChangeDate = 1.5;
  s.FavFile = "C:\\a.jpg";
  s.FavPos = 6;
  s.CalOn = true;
  s.CalStyle = "Slate";
  s.CalX = 0.25;
  s.CalY = -1;
  s.CalTextMode = 9;
  s.CalText = "hi";
  s.CalAlpha = 75;
  s.ReminderCount = 2;
  s.AutoDelReminders = true;
  s.Reminders[1].Caption = "Tea";
  s.Reminders[1].Year = 2026;
  s.Reminders[1].Month = 12;
  s.Reminders[1].Day = 5;
  s.Reminders[99].Day = 31;
  s.HotKeyBG = 0xC042;
  s.HotKeyFav = 0x2046;
  s.HotKeyClear = 0x8058;
  s.AutoUpdate = true;
  s.LastCheckTime = 2.0;
  s.LastCheckOutcome = "ok";
  s.LastCheckURL = "nil";
  const std::string b = RecordToBytes(s);

  // Joins two 32-bit halves, the low one first, and copies the bits into a double, so the check
  // does not depend on the byte order of the machine.
  auto dbl = [&](size_t off) {
    double d;
    uint64_t bits = U32At(b, off) | (uint64_t{U32At(b, off + 4)} << 32);
    std::memcpy(&d, &bits, 8);
    return d;
  };
  EXPECT_EQ(U32At(b, 0), 3u);
  EXPECT_EQ(U32At(b, 4), 0xFFFFFFFEu);
  EXPECT_EQ(b.substr(8, 4), std::string("\x04\x03\x02\x01", 4));  // little-endian
  EXPECT_EQ(U32At(b, 12), 7u);
  EXPECT_EQ(b[16], 1);
  EXPECT_EQ(b[17], 1);
  // The flags end at byte 17, and the double starts at the next multiple of 8, leaving bytes 18 to
  // 23 as padding.
  EXPECT_EQ(dbl(24), 1.5);
  EXPECT_EQ(b.substr(32, 9), std::string("\x08"
                                         "C:\\a.jpg"));
  EXPECT_EQ(b[288], 6);
  EXPECT_EQ(b[296], 1);
  EXPECT_EQ(b.substr(297, 6), std::string("\x05"
                                          "Slate"));
  EXPECT_EQ(dbl(328), 0.25);
  EXPECT_EQ(dbl(336), -1.0);
  EXPECT_EQ(U32At(b, 344), 9u);
  EXPECT_EQ(b.substr(348, 3), std::string("\x02"
                                          "hi"));
  EXPECT_EQ(U32At(b, 380), 75u);
  EXPECT_EQ(U32At(b, 384), 2u);
  EXPECT_EQ(b[388], 1);
  // Reminders start at 392 and take 44 bytes each: the caption first, then year, month and day at
  // 32, 36 and 40. The day of the last one is at 392 + 44 * 99 + 40 = 4788, so it ends at 4792,
  // where the hotkeys begin.
  EXPECT_EQ(b.substr(392 + 44, 4), std::string("\x03"
                                               "Tea"));
  EXPECT_EQ(U32At(b, 392 + 44 + 32), 2026u);
  EXPECT_EQ(U32At(b, 392 + 44 + 36), 12u);
  EXPECT_EQ(U32At(b, 392 + 44 + 40), 5u);
  EXPECT_EQ(U32At(b, 392 + 44 * 99 + 40), 31u);
  EXPECT_EQ(b.substr(4792, 6), std::string("\x42\xC0\x46\x20\x58\x80", 6));
  EXPECT_EQ(b[4800], 1);
  EXPECT_EQ(dbl(4808), 2.0);
  EXPECT_EQ(b.substr(4816, 3), std::string("\x02"
                                           "ok"));
  EXPECT_EQ(b.substr(5072, 4), std::string("\x03"
                                           "nil"));
}

TEST(Records, CategoryAndColumnFieldsSitAtTheirOffsets) {
  TBGCategories c;
  c.Names[0] = "Generic";
  c.Names[99] = "Last";
  c.Count = 100;
  c.Current = -1;
  const std::string cb = RecordToBytes(c);
  EXPECT_EQ(cb.substr(0, 8), std::string("\x07"
                                         "Generic"));
  // The names are packed without gaps, so name 99 starts at 3069 and the count follows the table
  // at 3100.
  EXPECT_EQ(cb.substr(31 * 99, 5), std::string("\x04"
                                               "Last"));
  EXPECT_EQ(U32At(cb, 3100), 100u);
  EXPECT_EQ(U32At(cb, 3104), 0xFFFFFFFFu);

  TLibOption o;
  o.Columns[6].Visible = true;
  o.Columns[6].Caption = "File Name";
  o.Columns[6].Width = 320;
  o.AltColor = true;
  const std::string ob = RecordToBytes(o);
  // A column takes 16 bytes, so column 6 starts at 96: its flag there, its caption's length at 97
  // and its width at 108. AltColor follows the seven columns at 112.
  EXPECT_EQ(ob[96], 1);
  EXPECT_EQ(ob.substr(97, 10), std::string("\x09"
                                           "File Name"));
  EXPECT_EQ(U32At(ob, 108), 320u);
  EXPECT_EQ(ob[112], 1);
}

// Any image whose booleans are 0 or 1 must come back byte for byte, padding and the bytes
// after each text's length included.
template <class T>
void ExpectRoundTrip(const std::vector<size_t>& booleanOffsets) {
  // The fixed seed gives the same images on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    std::string image(T::kSize, '\0');
    for (char& c : image) c = static_cast<char>(rng());
    // Flag bytes are cut to 0 or 1 because a record keeps just true or false: a 7 would be written
    // back as 1 and fail the comparison.
    for (size_t off : booleanOffsets) image[off] = static_cast<char>(rng() & 1);
    T r;
    RecordFromBytes(image, r);
    ASSERT_EQ(RecordToBytes(r), image);
  }
}

TEST(Records, ImagesComeBackUnchanged) {
  ExpectRoundTrip<TBGSetting>({16, 17, 296, 388, 4800});
  ExpectRoundTrip<TBGCategories>({});
  std::vector<size_t> columnFlags;
  // The visible flag is the first byte of each 16-byte column: 0, 16 and so on up to 96.
  for (size_t i = 0; i < 7; ++i) columnFlags.push_back(16 * i);
  columnFlags.push_back(112);
  ExpectRoundTrip<TLibOption>(columnFlags);
}

TEST(Records, BooleansReadAnyNonZeroAsTrueAndWriteOne) {
  std::string image(TBGSetting::kSize, '\0');
  image[16] = 7;
  TBGSetting s;
  RecordFromBytes(image, s);
  EXPECT_TRUE(s.AutoStart);
  EXPECT_EQ(RecordToBytes(s)[16], 1);
}

TEST(Records, ReadingIgnoresBytesPastTheRecord) {
  std::string image = RecordToBytes(MakeDefaultCategories()) + "trailing garbage";
  TBGCategories c;
  RecordFromBytes(image, c);
  EXPECT_EQ(c, MakeDefaultCategories());
}

TEST(ShortStrings, OverlongLengthReadsAsCapacityAndTextIsCut) {
  ShortString<10> s;
  // A length of 200 in a field of 10 stands for a damaged file. Text has to stop at the capacity
  // rather than read on past the field.
  s.Bytes[0] = 200;
  for (size_t i = 1; i <= 10; ++i) s.Bytes[i] = static_cast<uint8_t>('a' + i - 1);
  EXPECT_EQ(s.Text(), "abcdefghij");

  s.Assign("0123456789ABC");
  EXPECT_EQ(s.Bytes[0], 10);
  EXPECT_EQ(s.Text(), "0123456789");

  s.Assign("xy");  // only the length and the new characters change
  EXPECT_EQ(s.Text(), "xy");
  // Byte 3 holds the third character of the earlier "0123456789". Leaving such leftovers alone is
  // what lets a record come back byte for byte.
  EXPECT_EQ(s.Bytes[3], '2');
}

TEST(Defaults, HoldWhatTheProgramReliesOn) {
  const TBGCategories c = MakeDefaultCategories();
  EXPECT_EQ(c.Names[0].Text(), "Generic");
  EXPECT_GE(c.Count, 1);
  // -1 is allowed beside the real indexes; any other value has to name a category below the count.
  EXPECT_TRUE(c.Current >= -1 && c.Current < c.Count);

  const TBGSetting s = MakeDefaultSetting();
  EXPECT_EQ(s.FavFile.Text(), "nil");
  EXPECT_EQ(s.LastCheckURL.Text(), "nil");
  EXPECT_EQ(s.CalStyle.Text(), kDefaultCalendarStyle);

  const TLibOption o = MakeDefaultLibOption();
  std::vector<std::string> captions;
  for (const auto& col : o.Columns) captions.push_back(col.Caption.Text());
  // Looks for the captions in any order. Six of the seven columns are named here, so the caption
  // of the remaining one is not checked.
  for (const char* want : {"Title", "Type", "Dimensions", "Size", "Category", "Position"})
    EXPECT_NE(std::find(captions.begin(), captions.end(), want), captions.end()) << want;
  EXPECT_EQ(captions.size(), 7u);
}

// A column width of 0 (a list once saved while it showed thumbnails, which have no
// columns) or less is shown at the column's default, never as an invisible column.
TEST(Defaults, AColumnWithoutAWidthIsShownAtItsDefault) {
  TLibColumn c;
  const struct {
    const char* caption;
    int32_t stored;
    int shown;
  } cases[] = {{"Title", 0, 180}, {"Size", 0, 70}, {"Size", -5, 70}, {"Size", 33, 33}, {"Unknown", 0, 100}};
  // The default width is looked up by caption: 180 for "Title", 70 for "Size", and 100 for a
  // caption that is not known. A positive width such as 33 is used as stored.
  for (const auto& k : cases) {
    c.Caption = k.caption;
    c.Width = k.stored;
    EXPECT_EQ(ShownColumnWidth(c), k.shown) << k.caption << " " << k.stored;
  }
}

}  // namespace
}  // namespace tap
