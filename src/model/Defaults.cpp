/*
 * Builds the default settings, categories and library columns as plain values, and supplies a
 * width for a column that has none stored. ShownColumnWidth draws on the same column table as
 * MakeDefaultLibOption, so a width changed there applies to both.
 */
#include "model/Defaults.h"

namespace tap {

const char* const kDefaultCalendarStyle = "Slate";

namespace {
// The modifiers occupy high bits, leaving the low byte for the key's letter: Ctrl+Alt+B is 0x4000
// | 0x8000 | 0x42 = 0xC042.
constexpr uint16_t kCtrl = 0x4000, kAlt = 0x8000;
}

TBGSetting MakeDefaultSetting() {
  TBGSetting s;
  s.ChangerMode = cmInterval;
  s.Sequence = 1;  // shuffle
  s.Interval = 30 * 60;
  s.DayInterval = 1;
  s.AutoStart = false;
  s.AutoExit = false;
  s.LastChangeDate = 0;
  s.FavFile = "nil";
  s.FavPos = bgpAuto;
  s.CalOn = false;
  s.CalStyle = kDefaultCalendarStyle;
  s.CalX = 0.7;
  s.CalY = 0.05;
  s.CalTextMode = 0;
  s.CalText = "";
  s.CalAlpha = 85;
  s.ReminderCount = 0;
  s.AutoDelReminders = true;
  s.HotKeyBG = kCtrl | kAlt | 'B';
  s.HotKeyFav = kCtrl | kAlt | 'F';
  s.HotKeyClear = kCtrl | kAlt | 'X';
  s.AutoUpdate = false;
  s.LastCheckTime = 0;
  s.LastCheckOutcome = "";
  s.LastCheckURL = "nil";
  return s;
}

TBGCategories MakeDefaultCategories() {
  TBGCategories c;
  // The one name sits at index 0, which is also the Category a new TBGItem starts with.
  c.Names[0] = "Generic";
  c.Count = 1;
  c.Current = 0;
  return c;
}

TLibOption MakeDefaultLibOption() {
  TLibOption o;
  // A row's place here is its column's index in Columns, so reordering rows reorders the columns.
  const struct {
    const char* caption;
    int width;
    bool visible;
  } columns[kLibColumnCount] = {
      // Wide enough for each caption with the sort mark beside it.
      {"Title", 180, true},    {"Type", 60, true},     {"Dimensions", 105, true}, {"Size", 70, true},
      {"Category", 100, true}, {"Position", 90, true}, {"File Name", 320, false},
  };
  for (int i = 0; i < kLibColumnCount; ++i) {
    TLibColumn& col = o.Columns[static_cast<size_t>(i)];
    col.Visible = columns[i].visible;
    col.Caption = columns[i].caption;
    col.Width = columns[i].width;
  }
  o.AltColor = true;
  return o;
}

int ShownColumnWidth(const TLibColumn& column) {
  if (column.Width > 0) return column.Width;
  // Built on the first call that needs it and kept, since this may be asked for often.
  static const TLibOption defaults = MakeDefaultLibOption();
  // Matched by caption and not by index, so a column is found wherever it stands: "Size" with
  // width 0 gets 70, and an unknown caption falls through to 100.
  for (const TLibColumn& d : defaults.Columns)
    if (d.Caption.Text() == column.Caption.Text()) return d.Width;
  return 100;
}

}  // namespace tap
