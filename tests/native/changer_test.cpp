#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Version.h"
#include "app/Changer.h"
#include "app/Resolutions.h"
#include "app/Shuffle.h"
#include "app/TrayMenu.h"
#include "model/BGInfo.h"
#include "model/Defaults.h"
#include "model/Hotkeys.h"
#include "model/Text.h"
#include "Pictures.h"
#include "MemoryFileSystem.h"

namespace tap {
namespace {

class ChangerTest : public ::testing::Test {
 protected:
  void Library(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      auto* item = new TBGItem;
      item->FileName = n;
      UpdateBGTexts(*item);
      lib.Add(item);
    }
    FilterByCategory(lib, current, -1);
  }
  // The file names shown by n sequential changes, starting from the current background.
  std::vector<std::string> Sequence(int n) {
    std::vector<std::string> shown;
    for (int k = 0; k < n; ++k) {
      const int i = ChooseNextBackground(current, bg, 0, random);
      if (i < 0) break;
      bg = *current[i];
      shown.push_back(bg.FileName);
    }
    return shown;
  }
  TBGList lib{TBGList::Ownership::Owns};
  TBGList current;
  TBGItem bg;
  std::mt19937 random{7};
};

using Names = std::vector<std::string>;

TEST_F(ChangerTest, SequentialRunsOnAndWrapsAround) {
  Library({"a.jpg", "b.jpg", "c.jpg"});
  EXPECT_EQ(Sequence(4), (Names{"a.jpg", "b.jpg", "c.jpg", "a.jpg"}));
  bg.FileName = "C.JPG";  // the last entry, found ignoring case
  EXPECT_EQ(Sequence(1), Names{"a.jpg"});
  bg.FileName = "C:\\favorite elsewhere.png";  // not in the list: from the start
  EXPECT_EQ(Sequence(1), Names{"a.jpg"});
}

TEST_F(ChangerTest, TheSameFileTwiceHidesWhatFollowsIt) {
  Library({"A", "B", "A", "C"});
  EXPECT_EQ(Sequence(5), (Names{"A", "B", "A", "B", "A"}));
}

TEST_F(ChangerTest, OneEntryAndNone) {
  Library({"only.bmp"});
  EXPECT_EQ(Sequence(3), (Names{"only.bmp", "only.bmp", "only.bmp"}));
  TBGList empty;
  EXPECT_EQ(ChooseNextBackground(empty, bg, 1, random), -1);
  EXPECT_EQ(ChooseNextBackground(empty, bg, 0, random), -1);
}

// A different background on each monitor: sequentially the pictures go on in order across
// the monitors and from one change to the next; shuffled, one change shows no picture twice
// while there are enough; one monitor draws exactly as a single change does.
TEST_F(ChangerTest, EachMonitorTakesTheNextBackground) {
  Library({"a", "b", "c", "d", "e"});
  std::vector<TBGItem> others;
  auto shown = [&] {
    Names n{bg.FileName};
    for (const TBGItem& o : others) n.push_back(o.FileName);
    return n;
  };
  ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 3, 0, random));
  EXPECT_EQ(shown(), (Names{"a", "b", "c"}));
  ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 3, 0, random));
  EXPECT_EQ(shown(), (Names{"d", "e", "a"}));
  ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 2, 0, random));  // a monitor fewer
  EXPECT_EQ(shown(), (Names{"b", "c"}));

  for (int k = 0; k < 50; ++k) {
    ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 4, 1, random));
    Names n = shown();
    std::sort(n.begin(), n.end());
    EXPECT_EQ(std::adjacent_find(n.begin(), n.end()), n.end());
  }
  EXPECT_EQ(ChooseNextBackgrounds(current, bg, 7, 1, random).size(), 7u);  // more monitors than pictures

  std::mt19937 one{11}, many{11};
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(ChooseNextBackgrounds(current, bg, 1, 1, many),
              std::vector<int>{ChooseNextBackground(current, bg, 1, one)});
  TBGList empty;
  EXPECT_FALSE(TakeNextBackgrounds(empty, bg, others, 2, 0, random));
}

// The next change chosen ahead is the one the change takes: a sequence's next, a
// shuffle's kept draw (the generator is not asked again); a list, a last background or a
// number of monitors that changed meanwhile makes the change choose anew.
TEST_F(ChangerTest, APlannedChangeIsTakenWhileItHolds) {
  Library({"a", "b", "c", "d", "e", "f"});
  std::vector<TBGItem> others;
  for (int32_t sequence : {0, 1}) {
    auto plan = PlanNextChange(current, bg, others, 2, sequence, random);
    ASSERT_TRUE(plan);
    const std::mt19937 before = random;
    ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 2, sequence, random, nullptr, &*plan));
    EXPECT_EQ(random, before) << "the kept draw is used, nothing drawn again";
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ((Names{bg.FileName, others[0].FileName}), (Names{plan->Files[0], plan->Files[1]}));
  }

  struct Case {
    const char* name;
    std::function<void(std::vector<TBGItem>&, int&)> change;
    bool holds;
  } cases[] = {
      {"nothing", [](std::vector<TBGItem>&, int&) {}, true},
      {"another background shown meanwhile (the favorite)",
       [this](std::vector<TBGItem>& o, int&) {
         bg.FileName = "C:\\favorite.jpg";
         o.clear();
       },
       false},
      {"a monitor added", [](std::vector<TBGItem>&, int& monitors) { ++monitors; }, false},
      {"a background added to the list",
       [this](std::vector<TBGItem>&, int&) {
         lib.Add(new TBGItem{"g", 0, 0, 0, 0, bgpAuto});
         FilterByCategory(lib, current, -1);
       },
       false},
      {"the list reordered", [this](std::vector<TBGItem>&, int&) { std::swap(*lib[0], *lib[2]); }, false},
  };
  for (const Case& c : cases) {
    bg.FileName = "b";
    others.clear();
    FreeBGList(lib);
    Library({"a", "b", "c", "d"});
    int monitors = 1;
    const auto plan = PlanNextChange(current, bg, others, monitors, 0, random);
    ASSERT_TRUE(plan);
    c.change(others, monitors);
    RecordsLock lock;
    EXPECT_EQ(PlanHolds(*plan, current, bg, others, monitors, 0), c.holds) << c.name;
  }
  TBGList empty;
  EXPECT_FALSE(PlanNextChange(empty, bg, others, 1, 0, random));
}

// The monitors of their own, filled with the backgrounds that follow the last one shown;
// one monitor, or the same background on each, takes one background a change.
TEST_F(ChangerTest, OtherMonitorsTakeTheBackgroundsThatFollow) {
  Library({"a", "b", "c", "d"});
  bg.FileName = "b";
  std::vector<TBGItem> others;
  FillOtherBackgrounds(current, bg, others, 3, 0, random);
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ((Names{others[0].FileName, others[1].FileName}), (Names{"c", "d"}));
  FillOtherBackgrounds(current, bg, others, 4, 0, random);  // a monitor added
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[2].FileName, "a");
  FillOtherBackgrounds(current, bg, others, 2, 0, random);  // enough already
  EXPECT_EQ(others.size(), 3u);

  const std::vector<MonitorRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  TMonitorSetting m;
  EXPECT_EQ(BackgroundsPerChange(m, two), 1);
  m.Mode = MonitorMode::Different;
  EXPECT_EQ(BackgroundsPerChange(m, two), 2);
  EXPECT_EQ(BackgroundsPerChange(m, {}), 1);
}

// A prepared wallpaper is installed only for exactly what it was made from; otherwise
// its file goes and nothing is installed.
TEST(Changer, APreparedWallpaperIsInstalledOnlyWhenItsKeyHolds) {
  test::MemoryFileSystem fs;
  FixedDesktop desk({{0, 0, 64, 48}}, 0xFF000000u);
  struct Recording : IDesktop {
    int ScreenWidth() override { return 64; }
    int ScreenHeight() override { return 48; }
    uint32_t DesktopColor() override { return 0; }
    void ApplyWallpaper(const std::string& path, bool tiled) override { applied.emplace_back(path, tiled); }
    std::vector<std::pair<std::string, bool>> applied;
  } screen;
  WallpaperKey key;
  key.CalOn = true;
  WallpaperKey other = key;
  other.CalX = 0.5;
  TBitmap picture;
  picture.Resize(64, 48, RGBPixel(1, 2, 3));
  const std::string written = EncodeBmp(picture);
  std::string garbledHead = written;
  for (size_t i = 0; i < 30; ++i) garbledHead[i] = 'x';
  // Its file as written, then the same file changed behind the program's back: bytes over
  // its header, bytes added, its size changed.
  const struct {
    const char* name;
    bool sameKey;
    std::string file;
    bool installed;
  } cases[] = {
      {"made from what is shown now", true, written, true},
      {"made from something else", false, written, false},
      {"its header overwritten", true, garbledHead, false},
      {"bytes added", true, written + std::string(5000, 'r'), false},
      {"cut short", true, written.substr(0, 54), false},
  };
  for (const auto& c : cases) {
    fs.Put("C:\\d\\bgnext.bmp", written);
    std::optional<PreparedWallpaper> prepared =
        PreparedWallpaper{key, true, {{"Calendar Error", "x"}}, LookAtWrittenFile(fs, "C:\\d\\bgnext.bmp").value()};
    fs.Put("C:\\d\\bgnext.bmp", c.file);
    std::vector<Notice> notices;
    EXPECT_EQ(InstallPrepared(prepared, c.sameKey ? key : other, "C:\\d\\", fs, screen, notices), c.installed)
        << c.name;
    EXPECT_FALSE(prepared);  // taken either way
    EXPECT_FALSE(fs.Has("C:\\d\\bgnext.bmp"));
    EXPECT_EQ(notices.size(), c.installed ? 1u : 0u);
  }
  ASSERT_EQ(screen.applied.size(), 1u);
  EXPECT_EQ(screen.applied[0], std::make_pair(std::string("C:\\d\\bgfile.bmp"), true));
  EXPECT_EQ(fs.Get("C:\\d\\bgfile.bmp"), written);
  EXPECT_EQ(desk.ScreenWidth(), 64);  // a fixed desktop's screen is its first monitor
}

// What a wallpaper composed ahead depends on: any of it changed, the change composes again.
TEST(Changer, AWallpaperKeyTellsEverythingThatShapesIt) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\a.jpg", "1234");
  fs.Put("C:\\T\\calendars\\Slate.bmp", "card");
  TBGItem a{"C:\\p\\a.jpg", 0, 10, 10, 4, bgpFill};
  TBGSetting s = MakeDefaultSetting();
  s.CalOn = true;
  s.CalStyle = "Slate";
  TMonitorSetting m;
  const DesktopState desk{1920, 1080, 32, 46000, {{0, 0, 1920, 1080}}};
  auto key = [&](const TBGItem& item, const TBGSetting& set, const TMonitorSetting& mon, const DesktopState& d) {
    return MakeWallpaperKey({&item}, set, mon, d, 0xFF008080u, 96, "C:\\T\\", fs);
  };
  const WallpaperKey made = key(a, s, m, desk);
  struct Case {
    const char* name;
    std::function<void(TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState&)> change;
    bool same;
  } cases[] = {
      {"nothing", [](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState&) {}, true},
      {"the position", [](TBGItem& i, TBGSetting&, TMonitorSetting&, DesktopState&) { i.Position = bgpTile; }, false},
      {"the file", [&](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState&) { fs.Put("C:\\p\\a.jpg", "12345"); },
       false},
      {"the file put back with the same size and time",
       [&](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState&) { fs.Put("C:\\p\\a.jpg", "4321"); }, false},
      {"the calendar's style file",
       [&](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState&) { fs.Put("C:\\T\\calendars\\Slate.bmp", "card2"); },
       false},
      {"the calendar turned off", [](TBGItem&, TBGSetting& t, TMonitorSetting&, DesktopState&) { t.CalOn = false; },
       false},
      {"its place", [](TBGItem&, TBGSetting& t, TMonitorSetting&, DesktopState&) { t.CalX = 0.5; }, false},
      {"its text", [](TBGItem&, TBGSetting& t, TMonitorSetting&, DesktopState&) { t.CalText = "Hi"; }, false},
      {"a reminder", [](TBGItem&, TBGSetting& t, TMonitorSetting&, DesktopState&) { t.ReminderCount = 1; }, false},
      {"midnight passed", [](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState& d) { ++d.Day; }, false},
      {"the screen's size", [](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState& d) { d.Width = 1280; }, false},
      {"a monitor added",
       [](TBGItem&, TBGSetting&, TMonitorSetting&, DesktopState& d) {
         d.Monitors.push_back({1920, 0, 800, 600});
       },
       false},
      {"the monitors' choice",
       [](TBGItem&, TBGSetting&, TMonitorSetting& mm, DesktopState&) { mm.Mode = MonitorMode::Span; }, false},
      {"the interval, not shown", [](TBGItem&, TBGSetting& t, TMonitorSetting&, DesktopState&) { t.Interval = 99; },
       true},
  };
  for (const Case& c : cases) {
    TBGItem item = a;
    TBGSetting set = s;
    TMonitorSetting mon = m;
    DesktopState d = desk;
    fs.Put("C:\\p\\a.jpg", "1234");
    fs.Put("C:\\T\\calendars\\Slate.bmp", "card");
    c.change(item, set, mon, d);
    EXPECT_EQ(key(item, set, mon, d) == made, c.same) << c.name;
  }
  // Without the calendar, the day does not matter.
  s.CalOn = false;
  DesktopState tomorrow = desk;
  ++tomorrow.Day;
  EXPECT_EQ(key(a, s, m, desk), key(a, s, m, tomorrow));
}

TEST_F(ChangerTest, ShuffleDrawsEveryEntryAndMayRepeat) {
  Library({"a", "b", "c", "d"});
  std::vector<int> seen(4);
  bool repeated = false;
  int last = -1;
  for (int k = 0; k < 400; ++k) {
    const int i = ChooseNextBackground(current, bg, 1, random);
    ASSERT_TRUE(i >= 0 && i < 4);
    ++seen[static_cast<size_t>(i)];
    repeated = repeated || i == last;
    last = i;
  }
  for (int n : seen) EXPECT_GT(n, 60);  // about 100 each
  EXPECT_TRUE(repeated);
}

// A round shows every background once before any repeats, across a restart (the round
// written and read back), the next round not beginning with the last one shown; a list
// that changed starts a new round; a planned draw moves the round on only when taken.
TEST_F(ChangerTest, AShuffleRoundShowsEveryBackgroundOnceBeforeAnyRepeats) {
  Library({"a", "b", "c", "d", "e", "f", "g"});
  const int n = current.Count();
  TShuffleRound round;
  std::vector<TBGItem> others;
  std::vector<std::string> shown;
  for (int k = 0; k < 3 * n; ++k) {
    if (k == n + 2) round = ParseShuffleRound(ShuffleRoundText(round));  // a restart mid-round
    ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 1, 1, random, &round));
    shown.push_back(bg.FileName);
  }
  for (int r = 0; r < 3; ++r) {
    Names one(shown.begin() + r * n, shown.begin() + (r + 1) * n);
    std::sort(one.begin(), one.end());
    EXPECT_EQ(one, (Names{"a", "b", "c", "d", "e", "f", "g"})) << "round " << r;
  }
  for (size_t k = 1; k < shown.size(); ++k) EXPECT_NE(shown[k], shown[k - 1]) << k;

  // Two monitors: distinct pictures, the round still whole.
  std::set<std::string> twoMonitors;
  TShuffleRound fresh;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 2, 1, random, &fresh));
    ASSERT_EQ(others.size(), 1u);
    twoMonitors.insert({bg.FileName, others[0].FileName});
  }
  EXPECT_EQ(twoMonitors.size(), 6u);

  // A plan made ahead draws from a copy: the round moves only when the plan is taken, and
  // a plan of another round is not taken.
  const TShuffleRound before = round;
  auto plan = PlanNextChange(current, bg, others, 1, 1, random, &round);
  ASSERT_TRUE(plan);
  EXPECT_EQ(round, before);
  ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 1, 1, random, &round, &*plan));
  EXPECT_EQ(bg.FileName, plan->Files[0]);
  EXPECT_EQ(round, *plan->RoundAfter);
  {
    RecordsLock lock;
    EXPECT_FALSE(PlanHolds(*plan, current, bg, others, 1, 1, &round));
  }

  // The list changed: a new round of the new list.
  lib.Add(new TBGItem{"h", 0, 1, 1, 1, bgpAuto});
  FilterByCategory(lib, current, -1);
  ASSERT_TRUE(TakeNextBackgrounds(current, bg, others, 1, 1, random, &round));
  EXPECT_EQ(round.Count, 8);
  EXPECT_EQ(round.List, ListDigest(current));
  EXPECT_EQ(round.Position, 1);

  // The order is fixed by the seed alone (a kept round means the same after an upgrade).
  EXPECT_EQ(RoundOrder(12345, 6, -1), RoundOrder(12345, 6, -1));
  EXPECT_EQ(RoundOrder(12345, 6, RoundOrder(12345, 6, -1)[0])[0], RoundOrder(12345, 6, -1)[1]);
  EXPECT_EQ(RoundOrder(1, 8, -1), (std::vector<int>{7, 2, 1, 4, 6, 0, 3, 5}));
}

TEST_F(ChangerTest, PositionSwitchReachesTheLibrarysOwnRecord) {
  Library({"a.jpg", "b.jpg"});
  EXPECT_FALSE(SetCurrentPosition(bg, current, bgpTile));  // no current background
  bg = *lib[1];
  EXPECT_TRUE(SetCurrentPosition(bg, current, bgpTile));
  EXPECT_EQ(lib[1]->Position, bgpTile);
  bg.FileName = "C:\\favorite.jpg";  // outside the list: only the current background
  EXPECT_TRUE(SetCurrentPosition(bg, current, bgpCenter));
  EXPECT_EQ(bg.Position, bgpCenter);
  EXPECT_EQ(lib[0]->Position, bgpAuto);
  EXPECT_EQ(lib[1]->Position, bgpTile);
}

TEST(Changer, CategoryCalendarPauseTimersAndFavorite) {
  EXPECT_EQ(CategoryOfItem(0, 3), 0);   // Generic, separator, All Backgrounds
  EXPECT_EQ(CategoryOfItem(2, 3), -1);  // the last item
  EXPECT_EQ(NoBackgroundFileText("Cats"),
            "There is no background file in \"Cats\".\rPlease add some backgrounds or switch to another category.");

  TBGSetting s = MakeDefaultSetting();
  ChooseCalendar(s, 3, std::string(40, 'x'));
  EXPECT_TRUE(s.CalOn);
  EXPECT_EQ(s.CalStyle.Text(), std::string(30, 'x'));
  ChooseCalendar(s, 0, "Turn Off");
  EXPECT_FALSE(s.CalOn);
  EXPECT_EQ(s.CalStyle.Text(), std::string(30, 'x'));

  EXPECT_EQ(PauseState(false).Caption, "Resume Background Change");
  EXPECT_EQ(PauseState(false).Hint, "Tapestrel " TAP_VERSION " (paused)");
  EXPECT_EQ(PauseState(true).Caption, "Pause Background Change");
  EXPECT_EQ(PauseState(true).Hint, "Tapestrel " TAP_VERSION);

  s.ChangerMode = cmInterval;
  s.Interval = 90;
  s.AutoUpdate = true;
  EXPECT_EQ(IntervalsFor(s).Background, 90000u);
  EXPECT_EQ(IntervalsFor(s).Update, 1800000u);
  s.ChangerMode = cmOnStartup;
  s.AutoUpdate = false;
  EXPECT_EQ(IntervalsFor(s).Background, 0u);
  EXPECT_EQ(IntervalsFor(s).Update, 0u);

  s.FavFile = "nil";
  EXPECT_FALSE(FavoriteFile(s).has_value());
  s.FavFile = "";  // an empty name is a name, not "none"
  EXPECT_EQ(FavoriteFile(s).value_or("none"), "");
  for (const char* impossible : {"C:\\a<b.jpg", "C:\\a>b.jpg", "C:\\a|b.jpg", "C:\\a\rb.jpg"}) {
    s.FavFile = impossible;
    EXPECT_FALSE(FavoriteFile(s).has_value()) << impossible;
  }
}

TEST(TrayMenu, CheckMarksForAState) {
  TBGSetting s = MakeDefaultSetting();
  const std::vector<std::string> styles = {"Glass", "Slate"};
  s.CalOn = false;
  EXPECT_EQ(CalendarCheck(styles, s), 0);
  s.CalOn = true;
  s.CalStyle = "slate";
  EXPECT_EQ(CalendarCheck(styles, s), 3);
  s.CalStyle = "Gone";
  EXPECT_FALSE(CalendarCheck(styles, s).has_value());

  TBGCategories c = MakeDefaultCategories();  // Generic, separator, All Backgrounds
  EXPECT_EQ(CategoryCheck(c), 0);
  c.Current = -1;
  EXPECT_EQ(CategoryCheck(c), 2);
  c.Current = 5;
  EXPECT_FALSE(CategoryCheck(c).has_value());

  TBGItem bg;
  EXPECT_FALSE(PositionCheck(bg).has_value());
  bg.FileName = "x.jpg";
  bg.Position = bgpStretch;
  EXPECT_EQ(PositionCheck(bg), 5);

  const std::vector<std::string> modes = {"800 x 600 x 32-bit", "1024 x 768 x 32-bit"};
  EXPECT_EQ(ResolutionCheck(modes, {1024, 768, 32}), 1);
  EXPECT_FALSE(ResolutionCheck(modes, {1280, 1024, 32}).has_value());
}

TEST(Hotkeys, TextsAndRegistrationValues) {
  EXPECT_EQ(ShortCutText(0xC042), "Ctrl+Alt+B");
  EXPECT_EQ(ShortCutText(0x2074), "Shift+F5");
  EXPECT_EQ(ShortCutText(0x4000 | 0x2E), "Ctrl+Del");
  EXPECT_EQ(ShortCutText(0), "");
  const SystemHotkey k = ToSystemHotkey(0x6058);  // Shift+Ctrl+X is registered as Ctrl+X
  EXPECT_EQ(k.VirtualKey, 0x58u);
  EXPECT_EQ(k.Modifiers, 2u);
  EXPECT_EQ(ToSystemHotkey(0x8041).Modifiers, 1u);

  EXPECT_EQ(HotkeyFailureText(0xC042, false, 0xC058, false, 0xC046, false), "");
  EXPECT_EQ(HotkeyFailureText(0xC042, true, 0xC058, false, 0xC046, true),
            "The following hotkeys are registered by other programs:\r\r"
            "      Change Background:  Ctrl+Alt+B\r"
            "      Change to Favorite:  Ctrl+Alt+F\r"
            "\rPlease choose a unique one.");
  EXPECT_EQ(HotkeyFailureText(1, false, 0xC058, true, 1, false),
            "The following hotkeys are registered by other programs:\r\r"
            "      Clear Background:  Ctrl+Alt+X\r\rPlease choose a unique one.");
  EXPECT_EQ(HotkeyFailureText(0x8041, true, 1, false, 1, false, 0xC050, true),
            "The following hotkeys are registered by other programs:\r\r"
            "      Change Background:  Alt+A\r"
            "      Previous Background:  Ctrl+Alt+P\r\rPlease choose a unique one.");
}

TEST(Resolutions, FourByThreeModesOnceInEnumerationOrder) {
  const std::vector<DisplayMode> modes = {
      {1280, 1024, 32}, {1024, 768, 32}, {640, 480, 4},  {800, 600, 16},   {1024, 768, 32},
      {1280, 800, 32},  {1024, 768, 16}, {320, 240, 32}, {1600, 1200, 32}, {1152, 864, 8},
  };
  EXPECT_EQ(ResolutionCaptions(modes),
            (std::vector<std::string>{"1024 x 768 x 32-bit", "800 x 600 x 16-bit", "1024 x 768 x 16-bit",
                                      "1600 x 1200 x 32-bit", "1152 x 864 x 8-bit"}));
  EXPECT_TRUE(ResolutionCaptions({{1920, 1080, 32}, {1280, 800, 32}}).empty());
  // The mode the program started in is always offered, in its place, so the way back stays.
  EXPECT_EQ(ResolutionCaptions({{1920, 1080, 32}, {1024, 768, 32}, {1280, 800, 32}}, DisplayMode{1280, 800, 32}),
            (std::vector<std::string>{"1024 x 768 x 32-bit", "1280 x 800 x 32-bit"}));
  EXPECT_EQ(ResolutionCaptions({{1024, 768, 32}}, DisplayMode{1366, 768, 24}),
            (std::vector<std::string>{"1024 x 768 x 32-bit", "1366 x 768 x 24-bit"}));

  const auto m = ParseResolutionCaption("1600 x 1200 x 32-bit");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(std::tie(m->Width, m->Height, m->BitsPerPixel), std::make_tuple(1600, 1200, 32));
  EXPECT_FALSE(ParseResolutionCaption("Auto").has_value());
  EXPECT_FALSE(ParseResolutionCaption("800 x ").has_value());
}

// The calendar shows today's date: the wallpaper is composed again when the day, the
// screen or the power state changes, but only when that shows.
TEST(Changer, RecomposeOnlyWhenTheDesktopWouldShowIt) {
  const DesktopState was{1920, 1080, 32, 46000, {}};
  const DesktopState two{1920, 1080, 32, 46000, {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}}};
  DesktopState moved = two, added = two;
  moved.Monitors[1].X = -1080;
  added.Monitors.push_back({0, 1080, 1280, 1024});
  struct Case {
    const char* name;
    std::optional<DesktopState> composed;
    DesktopState now;
    bool calendarOn, haveBackground, expect;
  } cases[] = {
      {"a new day with the calendar", was, {1920, 1080, 32, 46001, {}}, true, true, true},
      {"a new day without it", was, {1920, 1080, 32, 46001, {}}, false, true, false},
      {"the same day", was, was, true, true, false},
      {"a new screen size", was, {1280, 1024, 32, 46000, {}}, false, true, true},
      {"the same monitors", two, two, false, true, false},
      {"a monitor moved", two, moved, false, true, true},
      {"a monitor added", two, added, false, true, true},
      {"a monitor removed", added, two, false, true, true},
      {"only the colour depth, no calendar", was, {1920, 1080, 16, 46000, {}}, false, true, false},
      {"only the colour depth, with it", was, {1920, 1080, 16, 46000, {}}, true, true, true},
      {"no background shown", was, {1280, 1024, 32, 46001, {}}, true, false, false},
      {"nothing composed yet", std::nullopt, was, false, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsRecompose(c.composed, c.now, c.calendarOn, c.haveBackground), c.expect) << c.name;

  EXPECT_EQ(MillisecondsToNextDay(46000.75), 6u * 3600 * 1000 + 1000);
  EXPECT_EQ(MillisecondsToNextDay(46000.0), 86401000u);
  EXPECT_EQ(MillisecondsToNextDay(-1.25), 18u * 3600 * 1000 + 1000);  // before 1899 too
}

// The start offers the pictures only for an empty library, a start that stays, and no
// other balloon of the start.
TEST(Changer, OfferingThePicturesAtStart) {
  struct Case {
    int count;
    bool autoExit, balloonUp, offered;
  } cases[] = {{0, false, false, true}, {1, false, false, false}, {0, true, false, false}, {0, false, true, false}};
  for (const Case& c : cases)
    EXPECT_EQ(OfferPicturesAtStart(c.count, c.autoExit, c.balloonUp), c.offered)
        << c.count << c.autoExit << c.balloonUp;
}

// An empty list is said once, however often the timer finds it, and again after the list
// may have changed; what was said otherwise is not said again.
TEST(Changer, AnEmptyListIsSaidOnce) {
  EmptyListNotice n;
  EXPECT_TRUE(n.Found());
  EXPECT_FALSE(n.Found());
  EXPECT_FALSE(n.Found());
  n.ListMayHaveChanged();
  EXPECT_TRUE(n.Found());
  n.ListMayHaveChanged();
  n.Told();
  EXPECT_FALSE(n.Found());
}

// After "Remove from Library...", the change goes on with the one that followed the removed
// record: the change starts from the record before its row (an empty one from the top).
// A change that falls due while the user should not be disturbed waits, by the options,
// and is made once when the state has ended; one made by hand is always made and owes
// nothing after. Each step: what happens, whether the state says wait, changes made.
TEST(Changer, AChangeWaitsForTheFullScreenAndIsMadeOnceAfter) {
  const TOptions waitFull{0, true, false, true, bgpAuto}, waitBoth{0, true, true, true, bgpAuto},
      waitNone{0, false, false, true, bgpAuto};
  const UserState idle{}, full{true, false}, saver{false, true};
  struct Wait {
    TOptions options;
    UserState state;
    bool waits;
  } waits[] = {
      {waitFull, idle, false}, {waitFull, full, true},  {waitFull, saver, false}, {waitBoth, saver, true},
      {waitBoth, full, true},  {waitNone, full, false}, {waitNone, saver, false},
  };
  for (const Wait& w : waits)
    EXPECT_EQ(ChangeWaits(w.options, w.state), w.waits) << w.state.FullScreen << w.state.BatterySaver;

  enum Event { Due, Asked, ByHand };
  struct Step {
    Event event;
    bool waits;
    int made;  // changes made by the step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing to wait for", {{Due, false, 1}, {Due, false, 1}}},
      {"held, then made once though three fell due",
       {{Due, true, 0}, {Asked, true, 0}, {Due, true, 0}, {Due, true, 0}, {Asked, false, 1}, {Asked, false, 0}}},
      {"by hand while held: made, nothing owed", {{Due, true, 0}, {ByHand, true, 1}, {Asked, false, 0}}},
      {"asked again with nothing held", {{Asked, false, 0}}},
  };
  for (const Case& c : cases) {
    HeldChange held;
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const Step& st = c.steps[k];
      int made = 0;
      if (st.event == Due) made = held.FallsDue(st.waits) ? 1 : 0;
      if (st.event == Asked) made = held.AskedAgain(st.waits) ? 1 : 0;
      if (st.event == ByHand) {
        held.MadeByHand();
        made = 1;
      }
      EXPECT_EQ(made, st.made) << c.name << ", step " << k;
    }
  }
}

// The tooltip tells when the next change comes, by the changer's mode.
TEST(Changer, TheTrayTipTellsTheNextChange) {
  const std::string title = "Tapestrel " TAP_VERSION;
  const TDateTime now = 46000 + 14.0 / 24;  // 14:00
  auto time = [](TDateTime t) {
    const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 1440));
    return Format("%02d:%02d", minutes / 60, minutes % 60);
  };
  TBGSetting interval, days, startup, off;
  interval.ChangerMode = cmInterval;
  days.ChangerMode = cmEveryNDays;
  days.DayInterval = 5;
  days.LastChangeDate = 46000 - 2;
  startup.ChangerMode = cmOnStartup;
  off.ChangerMode = cmDisabled;
  TBGSetting daysDue = days;
  daysDue.LastChangeDate = 46000 - 9;
  TBGSetting daysTomorrow = days;
  daysTomorrow.LastChangeDate = 46000 - 4;
  struct Case {
    const TBGSetting& setting;
    TrayTipState state;
    std::string tip;
  } cases[] = {
      {interval, {true, now + 0.5 / 24, {}}, title + "\nNext background at 14:30"},
      {interval, {true, now + 11.0 / 24, {}}, title + "\nNext background tomorrow at 01:00"},
      {interval, {false, std::nullopt, {}}, title + " (paused)"},
      {interval,
       {true, now + 0.5 / 24, UserState{true, false}},
       title + "\nNext background when the full-screen program ends"},
      {interval, {true, now + 0.5 / 24, UserState{false, true}}, title + "\nNext background when battery saver is off"},
      {days, {true, std::nullopt, {}}, title + "\nNext background in 3 days"},
      {daysTomorrow, {true, std::nullopt, {}}, title + "\nNext background tomorrow"},
      {daysDue, {true, std::nullopt, {}}, title + "\nNext background at the next start"},
      {startup, {true, std::nullopt, {}}, title + "\nNext background at the next start"},
      {off, {true, std::nullopt, {}}, title},
  };
  for (const Case& c : cases) EXPECT_EQ(TrayTipText(c.setting, c.state, now, time), c.tip);
}

TEST(Changer, AChangeGoesOnFromWhereARemovedRecordStood) {
  TBGList list(TBGList::Ownership::Owns);
  for (const char* name : {"a", "b", "c"}) {
    auto* item = new TBGItem;
    item->FileName = name;
    list.Add(item);
  }
  const struct {
    int removedRow;
    const char* from;
  } cases[] = {{-1, ""}, {0, ""}, {1, "a"}, {2, "b"}, {3, "c"}};  // 3: the last one went
  for (const auto& c : cases) EXPECT_EQ(ChangeGoesOnFrom(list, c.removedRow).FileName, c.from) << c.removedRow;
  EXPECT_EQ(ChangeGoesOnFrom(TBGList(TBGList::Ownership::Owns), 2).FileName, "");
}

TEST(TrayMenu, ShowInFolderNamesEachMonitorsFile) {
  TBGItem shown;
  std::vector<TBGItem> others(2);
  EXPECT_TRUE(ShowInFolderItems(shown, others).empty());  // nothing shown
  shown.FileName = "C:\\Pics\\sea.jpg";
  others[1].FileName = "D:\\hill.png";  // the second monitor has nothing of its own yet
  const std::vector<FolderItem> items = ShowInFolderItems(shown, others);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Caption, "Monitor 1: sea.jpg");
  EXPECT_EQ(items[0].File, "C:\\Pics\\sea.jpg");
  EXPECT_EQ(items[1].Caption, "Monitor 2: hill.png");
  EXPECT_EQ(items[1].File, "D:\\hill.png");
}

}  // namespace
}  // namespace tap
