#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "MemoryFileSystem.h"
#include "app/Startup.h"
#include "model/Defaults.h"

namespace tap {
namespace {

TEST(Startup, AutoExitArgument) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(IsAutoExitRequest(Args{"autoexit"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{"AUTOEXIT"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{"autoexit", "autoexit"}));
  EXPECT_FALSE(IsAutoExitRequest(Args{}));
}

TReminder Rem(const char* caption, int y, int m, int d) {
  TReminder r;
  r.Caption = caption;
  r.Year = y;
  r.Month = m;
  r.Day = d;
  return r;
}

TEST(Startup, PurgeRemovesOnlyPastOneTimeReminders) {
  TBGSetting s;
  const TReminder list[] = {
      Rem("yesterday", 2026, 12, 14),    Rem("today", 2026, 12, 15),     Rem("every year", 0, 1, 1),
      Rem("every month", 2020, 0, 3),    Rem("last year", 2025, 12, 31), Rem("31 April past", 2026, 4, 31),
      Rem("31 April next", 2027, 4, 31), Rem("tomorrow", 2026, 12, 16),
  };
  for (size_t i = 0; i < std::size(list); ++i) s.Reminders[i] = list[i];
  s.ReminderCount = static_cast<int32_t>(std::size(list));
  s.Reminders[std::size(list)] = Rem("beyond the count", 2000, 1, 1);
  PurgeExpiredReminders(s, Date{2026, 12, 15});
  std::vector<std::string> kept;
  for (int i = 0; i < s.ReminderCount; ++i) kept.push_back(s.Reminders[static_cast<size_t>(i)].Caption.Text());
  EXPECT_EQ(kept, (std::vector<std::string>{"today", "every year", "every month", "31 April next", "tomorrow"}));

  s.ReminderCount = 1000;  // a damaged count stays within the table
  PurgeExpiredReminders(s, Date{2026, 12, 15});
  EXPECT_LE(s.ReminderCount, 100);
}

TEST(Startup, ChangeRuleByMode) {
  const TDateTime today = 46006;  // 15 December 2025, a whole day
  struct Case {
    int32_t mode;
    int32_t days;
    TDateTime last;
    bool change;
  } cases[] = {
      {cmDisabled, 1, 0, false},
      {cmOnStartup, 1, today, true},
      {cmInterval, 1, today, true},
      {cmEveryNDays, 3, today, false},
      {cmEveryNDays, 3, today - 2, false},
      {cmEveryNDays, 3, today - 3, true},
      {cmEveryNDays, 3, today - 30, true},
      {cmEveryNDays, 3, today - 2.5, false},  // rounds half to even
      {cmEveryNDays, 3, today - 3.5, true},
      {cmEveryNDays, 1, std::nan(""), true},
  };
  for (const Case& c : cases) {
    TBGSetting s;
    s.ChangerMode = c.mode;
    s.DayInterval = c.days;
    s.LastChangeDate = c.last;
    const StartupChange d = DecideStartupChange(s, today + 0.75);
    EXPECT_EQ(d.Change, c.change) << c.mode << " " << c.last;
    EXPECT_EQ(d.StoreDate, c.change && c.mode == cmEveryNDays);
    EXPECT_EQ(d.Today, today);
  }
}

TEST(Startup, RunValueText) {
  const std::string exe = "C:\\Program Files\\Tapestrel\\tapestrel.exe";
  struct Case {
    bool autoStart;
    int32_t mode;
    bool autoExit;
    const char* data;  // nullptr: the value is deleted
  } cases[] = {
      {false, cmOnStartup, true, nullptr},
      {true, cmInterval, true, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\""},
      {true, cmOnStartup, false, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\""},
      {true, cmOnStartup, true, "\"C:\\Program Files\\Tapestrel\\tapestrel.exe\" \"autoexit\""},
  };
  for (const Case& c : cases) {
    TBGSetting s;
    s.AutoStart = c.autoStart;
    s.ChangerMode = c.mode;
    s.AutoExit = c.autoExit;
    const auto data = RunValueData(s, exe);
    if (c.data)
      EXPECT_EQ(data.value_or("<none>"), c.data);
    else
      EXPECT_FALSE(data.has_value());
  }
}

TEST(Startup, CalendarStyleNamesSortedWithoutDuplicates) {
  test::MemoryFileSystem fs;
  EXPECT_TRUE(LoadCalendarStyleNames(fs, "C:\\T\\").empty());
  for (const char* f : {"zeta.ini", "Alpha.INI", "alpha.ini.bak", "Beta.ini", "beta.bmp", "readme.txt"})
    fs.Put(std::string("C:\\T\\calendars\\") + f, "");
  fs.Put("C:\\T\\calendars\\sub\\gamma.ini", "");
  EXPECT_EQ(LoadCalendarStyleNames(fs, "C:\\T\\"), (std::vector<std::string>{"Alpha", "Beta", "zeta"}));
}

}  // namespace
}  // namespace tap

#include "model/LibraryFile.h"

namespace tap {
namespace {

const TPaths kPaths{"C:\\T\\", "C:\\T\\u\\"};

// The default record files of an install tree.
void PutDefaultRecords(test::MemoryFileSystem& fs) {
  fs.Put(kPaths.AppPath + "setting.cfg", RecordToBytes(MakeDefaultSetting()));
  fs.Put(kPaths.AppPath + "category.cfg", RecordToBytes(MakeDefaultCategories()));
  fs.Put(kPaths.AppPath + "liboption.cfg", RecordToBytes(MakeDefaultLibOption()));
}

// Everything the program loads at its start and saves at its end.
struct ProgramData {
  LoadAllOutcome Load(IFileSystem& fs, const UnsavedQuestion& useUnsaved = {}) {
    return LoadAllData(fs, kPaths, lib, cat, set, list, current, side, useUnsaved);
  }
  std::string Save(IFileSystem& fs, bool needsBackup) {
    return SaveAllData(fs, kPaths, lib, cat, set, list, current, side, needsBackup);
  }
  TLibOption lib;
  TBGCategories cat;
  TBGSetting set;
  TBGList list{TBGList::Ownership::Owns};
  TBGItem current;
  TSideSettings side;
};

class DataTest : public ::testing::Test, protected ProgramData {
 protected:
  void SetUp() override { PutDefaultRecords(fs); }
  LoadAllOutcome Load() { return ProgramData::Load(fs); }
  std::string Save(bool needsBackup) { return ProgramData::Save(fs, needsBackup); }
  test::MemoryFileSystem fs;
};

const std::string kGood = "<fn>C:\\a.png</fn><ctg>0</ctg><w>1</w><h>2</h><sz>3</sz><pos>0</pos>\r\n";
const std::string kDamaged = kGood + "<fn>C:\\b.png</fn><ctg>zero</ctg>\r\n" + kGood;

TEST_F(DataTest, RecordsThatCannotBeReadStopTheStart) {
  fs.RemoveFile(kPaths.AppPath + "setting.cfg");
  const LoadAllOutcome out = Load();
  EXPECT_FALSE(out.Loaded);
  EXPECT_NE(out.Error.find("setting.cfg"), std::string::npos) << out.Error;
}

TEST_F(DataTest, DamagedLinesAreReportedAndTheFileKept) {
  fs.Put(kPaths.DataPath + "bglib.cfg", kDamaged);
  const LoadAllOutcome out = Load();
  ASSERT_TRUE(out.Loaded);
  EXPECT_EQ(list.Count(), 1);
  ASSERT_TRUE(out.Damaged.has_value());
  EXPECT_EQ(out.Damaged->Title, "Background Library Damaged");
  EXPECT_NE(out.Damaged->Text.find("1 line(s)"), std::string::npos);
  EXPECT_NE(out.Damaged->Text.find("bglib.cfg.bak"), std::string::npos);
  EXPECT_FALSE(out.LibraryNeedsBackup);
  EXPECT_EQ(fs.Get(kPaths.DataPath + "bglib.cfg.bak"), kDamaged);
  EXPECT_EQ(Save(false), "");
  EXPECT_EQ(fs.Get(kPaths.DataPath + "bglib.cfg"), kGood + kGood);
}

// A category table that declares more names than it holds is damage the user hears of,
// in the same balloon as a damaged library when both are.
TEST_F(DataTest, DamagedCategoryTableIsReplacedAndReported) {
  TBGCategories damaged = MakeDefaultCategories();
  damaged.Count = 262;
  for (bool libraryToo : {false, true}) {
    fs.Put(kPaths.DataPath + "category.cfg", RecordToBytes(damaged));
    if (libraryToo) fs.Put(kPaths.DataPath + "bglib.cfg", kDamaged);
    FreeBGList(list);
    const LoadAllOutcome out = Load();
    ASSERT_TRUE(out.Loaded);
    EXPECT_EQ(cat, MakeDefaultCategories());
    ASSERT_TRUE(out.Damaged.has_value());
    EXPECT_EQ(out.Damaged->Title, libraryToo ? "Data Damaged" : "Settings Damaged");
    EXPECT_NE(out.Damaged->Text.find("\"category.cfg\" declares 262 categories"), std::string::npos);
    EXPECT_EQ(out.Damaged->Text.find("line(s)") != std::string::npos, libraryToo);
  }
}

TEST_F(DataTest, DamagedFileWithoutABackupIsNotOverwritten) {
  fs.Put(kPaths.DataPath + "bglib.cfg", kDamaged);
  Load();  // the record files are copied from the defaults before copies start failing
  fs.failCopies = true;
  fs.RemoveFile(kPaths.DataPath + "bglib.cfg.bak");
  FreeBGList(list);
  const LoadAllOutcome out = Load();
  ASSERT_TRUE(out.Loaded);
  EXPECT_TRUE(out.LibraryNeedsBackup);
  cat.Current = -1;
  const std::string errors = Save(true);
  EXPECT_NE(errors.find("bglib.cfg"), std::string::npos) << errors;
  EXPECT_EQ(fs.Get(kPaths.DataPath + "bglib.cfg"), kDamaged);
  TBGCategories saved;  // the files belong together: none was replaced, the session's copies kept
  RecordFromBytes(fs.Get(kPaths.DataPath + "category.cfg"), saved);
  EXPECT_NE(saved.Current, -1);
  RecordFromBytes(fs.Get(kPaths.DataPath + "category.cfg.unsaved"), saved);
  EXPECT_EQ(saved.Current, -1);

  fs.failCopies = false;  // once a copy can be kept, the library is saved
  EXPECT_EQ(Save(true), "");
  EXPECT_EQ(fs.Get(kPaths.DataPath + "bglib.cfg.bak"), kDamaged);
}

// A full disk is told of the user's file, never of our copies; what a failed save kept is
// offered at the next start, put in place or thrown away as answered, and asked once.
TEST_F(DataTest, AFailedSaveIsToldOfTheFileAndOfferedAtTheNextStart) {
  const std::string dir = kPaths.DataPath;
  ASSERT_TRUE(Load().Loaded);
  ASSERT_EQ(Save(false), "");
  fs.unwritable.insert(LowerAscii(dir + "bglib.cfg.tmp"));
  try {
    WriteFileSafely(fs, dir + "bglib.cfg", std::string("x"));
    ADD_FAILURE() << "written on a full disk";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + dir + "bglib.cfg\".");
  }
  fs.unwritable.clear();

  const int before = set.Interval;
  set.Interval = 77;
  fs.failCopies = true;  // the old files cannot be copied aside
  const std::string errors = Save(false);
  fs.failCopies = false;
  EXPECT_NE(errors.find("\"" + dir + "liboption.cfg\""), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Cannot read"), std::string::npos) << errors;
  EXPECT_EQ(errors.find(".tmp"), std::string::npos) << errors;

  const auto atTheFailure = fs.files;
  for (bool use : {true, false}) {
    SCOPED_TRACE(use ? "used" : "thrown away");
    fs.files = atTheFailure;
    std::vector<std::string> asked;
    ProgramData next;
    ASSERT_TRUE(next.Load(fs,
                          [&](const std::vector<std::string>& copies) {
                            asked = copies;
                            return use;
                          })
                    .Loaded);
    EXPECT_EQ(next.set.Interval, use ? 77 : before);
    EXPECT_NE(std::find(asked.begin(), asked.end(), dir + "setting.cfg.unsaved"), asked.end());
    EXPECT_NE(UnsavedQuestionText(asked).find(dir + "setting.cfg.unsaved"), std::string::npos);
    for (const std::string& name : DataFilePaths(kPaths)) EXPECT_FALSE(fs.Has(name + ".unsaved")) << name;
    ProgramData again;
    ASSERT_TRUE(
        again.Load(fs, [](const std::vector<std::string>&) -> bool { throw std::logic_error("asked again"); }).Loaded);
    EXPECT_EQ(again.set.Interval, use ? 77 : before);
  }
}

// The library holds category numbers of category.cfg, so a save replaces every file or
// none; the message names the real file that failed and where the session's data went.
TEST_F(DataTest, SaveIsAllOrNothing) {
  const std::string dir = kPaths.DataPath;
  struct Case {
    const char* name;
    std::set<std::string>* failing;
    std::string path;
    std::vector<std::string> unsaved;
  } cases[] = {
      // A copy that cannot be written: nothing is replaced.
      {"a copy fails",
       &fs.unwritable,
       dir + "setting.cfg.tmp",
       {"liboption.cfg.unsaved", "category.cfg.unsaved", "bglib.cfg.unsaved"}},
      // The last file is held by another program: the three replaced before it come back.
      {"a file is held",
       &fs.locked,
       dir + "bglib.cfg",
       {"setting.cfg.unsaved", "category.cfg.unsaved", "liboption.cfg.unsaved", "bglib.cfg.unsaved"}},
  };
  for (const Case& c : cases) {
    FreeBGList(list);
    Load();
    fs.Put(dir + "bglib.cfg", kGood);
    for (const char* name : {"setting.cfg", "category.cfg", "liboption.cfg", "bglib.cfg"})
      fs.RemoveFile(dir + name + std::string(".unsaved"));
    const std::map<std::string, std::string> before = {{"setting.cfg", fs.Get(dir + "setting.cfg")},
                                                       {"category.cfg", fs.Get(dir + "category.cfg")},
                                                       {"liboption.cfg", fs.Get(dir + "liboption.cfg")},
                                                       {"bglib.cfg", kGood}};
    list.Add(new TBGItem{});
    cat.Current = -1;
    set.Interval = 77;
    lib.AltColor = !lib.AltColor;
    c.failing->insert(LowerAscii(c.path));
    const std::string errors = Save(false);
    c.failing->clear();

    EXPECT_NE(errors.find("none of its files were changed"), std::string::npos) << c.name << ": " << errors;
    EXPECT_NE(errors.find("\"" + dir + (c.failing == &fs.locked ? "bglib.cfg" : "setting.cfg") + "\""),
              std::string::npos)
        << c.name << ": " << errors;
    EXPECT_EQ(errors.find(".tmp"), std::string::npos) << c.name << ": " << errors;
    for (const std::string& kept : c.unsaved) {
      EXPECT_NE(errors.find(dir + kept), std::string::npos) << c.name << ": " << kept << " in " << errors;
      EXPECT_TRUE(fs.Has(dir + kept)) << c.name << ": " << kept;
    }
    for (const auto& [name, data] : before) {
      EXPECT_EQ(fs.Get(dir + name), data) << c.name << ": " << name;
      EXPECT_FALSE(fs.Has(dir + name + ".tmp")) << c.name << ": " << name;
      EXPECT_FALSE(fs.Has(dir + name + ".old")) << c.name << ": " << name;
    }
    EXPECT_EQ(fs.Get(dir + "category.cfg.unsaved"), RecordToBytes(cat)) << c.name;
    EXPECT_EQ(fs.Get(dir + "bglib.cfg.unsaved"), BGLibText(list, current)) << c.name;

    EXPECT_EQ(Save(false), "") << c.name;  // the next save replaces them all
    EXPECT_EQ(fs.Get(dir + "setting.cfg"), RecordToBytes(set)) << c.name;
    EXPECT_EQ(fs.Get(dir + "bglib.cfg"), BGLibText(list, current)) << c.name;
    EXPECT_FALSE(fs.Has(dir + "bglib.cfg.old")) << c.name;
  }
}

// A file system that the program is killed on at its n-th change (1-based; 0: never).
struct Killed {};
class KillableFileSystem : public test::MemoryFileSystem {
 public:
  int killAt = 0, steps = 0;
  using MemoryFileSystem::WriteFile;
  void WriteFile(const std::string& path, const ChunkSource& chunks) override {
    Step();
    MemoryFileSystem::WriteFile(path, chunks);
  }
  void MoveReplace(const std::string& from, const std::string& to) override {
    Step();
    MemoryFileSystem::MoveReplace(from, to);
  }
  bool RemoveFile(const std::string& path) override {
    if (Has(path)) Step();  // removing nothing changes nothing
    return MemoryFileSystem::RemoveFile(path);
  }
  bool Copy(const std::string& from, const std::string& to, bool overwrite) override {
    Step();
    return MemoryFileSystem::Copy(from, to, overwrite);
  }

 private:
  void Step() {
    if (++steps == killAt) throw Killed{};
  }
};

// The files refer to each other (the library holds category numbers): a save killed at
// any step of the file system leaves, once the next start has run, the whole old set or
// the whole new set, and no copy of ours behind.
TEST(SaveKilled, AtAnyStepTheNextStartHasTheOldSetOrTheNew) {
  KillableFileSystem fs;
  PutDefaultRecords(fs);
  ProgramData d;
  ASSERT_TRUE(d.Load(fs).Loaded);
  const std::vector<std::string> names = DataFilePaths(kPaths);
  ASSERT_EQ(d.Save(fs, false), "");
  std::map<std::string, test::MemoryFileSystem::File> oldFiles = fs.files;
  std::vector<std::string> oldSet, newSet;
  for (const std::string& n : names) oldSet.push_back(fs.Get(n));

  d.cat.Names[1] = "Sea";
  d.cat.Count = 2;
  d.set.Interval = 77;
  d.list.Add(new TBGItem{"C:\\sea.jpg", 1, 10, 10, 100, bgpTile});
  d.side.Monitors.Mode = MonitorMode::Span;
  d.side.Options.NewPosition = bgpFill;
  d.side.Shuffle = {7, 1, 0xABCDEF, 1, -1};
  d.side.Folders.Folders.push_back({"C:\\Shots\\", "Sea", bgpFill, true, false});
  newSet = {RecordToBytes(d.lib),
            RecordToBytes(d.cat),
            RecordToBytes(d.set),
            BGLibText(d.list, d.current),
            MonitorSettingText(d.side.Monitors),
            OptionsText(d.side.Options),
            ShuffleRoundText(d.side.Shuffle),
            WatchedFoldersText(d.side.Folders)};

  bool completed = false;
  for (int killAt = 1; !completed; ++killAt) {
    SCOPED_TRACE(killAt);
    fs.files = oldFiles;
    fs.steps = 0;
    fs.killAt = killAt;
    try {
      EXPECT_EQ(d.Save(fs, false), "");
      completed = true;
    } catch (const Killed&) {
    }
    fs.killAt = 0;
    ProgramData next;  // the next start
    ASSERT_TRUE(next.Load(fs).Loaded);
    std::vector<std::string> now;
    for (const std::string& n : names) now.push_back(fs.Get(n));
    EXPECT_TRUE(now == oldSet || now == newSet);
    if (completed) {
      EXPECT_EQ(now, newSet);
    }
    for (const auto& [key, file] : fs.files)
      EXPECT_TRUE(file.path.find(".tmp") == std::string::npos && file.path.find(".old") == std::string::npos &&
                  file.path.find(".commit") == std::string::npos)
          << file.path;
    ASSERT_LT(killAt, 100);
  }
}

// The options file: values read back as written, damaged values their defaults; without
// the file a new user gets the shuffle's round, a user with settings from before keeps the
// plain draw; a damaged round is no round.
TEST_F(DataTest, OptionsAndTheShuffleRoundFromTheirFiles) {
  struct Case {
    const char* text;
    TOptions want;
  } cases[] = {
      {"", {0, true, false, false, bgpAuto}},
      {"[Changer]\r\nWaitFullScreen=0\r\nWaitBatterySaver=1\r\nShuffleRound=1\r\n[Hotkeys]\r\nPrevious=49232\r\n"
       "[Library]\r\nNewPosition=7\r\n",
       {0xC050, false, true, true, bgpFill}},
      {"[changer]\nwaitfullscreen=2\nShuffleRound=x\n[Hotkeys]\nPrevious=70000\n[Library]\nNewPosition=8\n",
       {0, true, false, false, bgpAuto}},
      {"\x01\x02garbage", {0, true, false, false, bgpAuto}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOptions(c.text), c.want) << c.text;
    EXPECT_EQ(ParseOptions(OptionsText(c.want)), c.want) << c.text;
  }

  const TShuffleRound round{4000000000u, 5, 0xFEDCBA9876543210ull, 5, 4};
  EXPECT_EQ(ParseShuffleRound(ShuffleRoundText(round)), round);
  for (const char* damaged :
       {"[Round]\nSeed=1\nCount=5\nList=ab\nPosition=6\n", "[Round]\nSeed=-1\nCount=5\nList=ab\nPosition=0\n",
        "[Round]\nSeed=1\nCount=5\nList=xyz\nPosition=0\n", "[Round]\nSeed=1\nCount=5\nList=ab\nPosition=0\nAvoid=5\n",
        ""})
    EXPECT_EQ(ParseShuffleRound(damaged), TShuffleRound{}) << damaged;

  ASSERT_TRUE(Load().Loaded);  // a new user: the default settings are copied in
  EXPECT_TRUE(side.Options.ShuffleRound);
  ASSERT_EQ(Save(false), "");
  EXPECT_EQ(fs.Get(kPaths.DataPath + "options.cfg"), OptionsText(side.Options));
  fs.RemoveFile(kPaths.DataPath + "options.cfg");  // settings from a version without the file
  ASSERT_TRUE(Load().Loaded);
  EXPECT_FALSE(side.Options.ShuffleRound);
  EXPECT_TRUE(side.Options.WaitFullScreen);
}

// Copies of a wallpaper being written are cleared away; files not ours are left alone.
TEST_F(DataTest, StaleCopiesAreRemovedAtStart) {
  const std::string dir = kPaths.DataPath;
  fs.Put(dir + "bgfile.bmp.tmp", "partial");
  fs.Put(dir + "setting.cfg.tmp", "partial");  // no commit record: the save had not begun replacing
  fs.Put(dir + "photo.jpg.tmp", "not ours");
  fs.Put(dir + "bgnext.bmp", "composed ahead in another session");
  ASSERT_TRUE(Load().Loaded);
  for (const char* name : {"bgfile.bmp.tmp", "setting.cfg.tmp", "bgnext.bmp"}) EXPECT_FALSE(fs.Has(dir + name)) << name;
  EXPECT_TRUE(fs.Has(dir + "photo.jpg.tmp"));
  EXPECT_EQ(set, MakeDefaultSetting());
}

// A name no Windows file has (a line break, "<" or ">": a damaged favorite made current)
// would come back as extra records or another name and category: it is never written.
// A favorite named as no file can be (a hand-edited settings file) is none from the start,
// and the next save says so.
TEST_F(DataTest, AFavoriteNoFileCanBeIsNone) {
  TBGSetting s = MakeDefaultSetting();
  s.FavFile = "C:\\a<b>.jpg";
  fs.Put(kPaths.DataPath + "setting.cfg", RecordToBytes(s));
  ASSERT_TRUE(Load().Loaded);
  EXPECT_EQ(set.FavFile.Text(), "nil");
  ASSERT_EQ(Save(false), "");
  TBGSetting saved;
  RecordFromBytes(fs.Get(kPaths.DataPath + "setting.cfg"), saved);
  EXPECT_EQ(saved.FavFile.Text(), "nil");
}

TEST_F(DataTest, ANameNoFileCanHaveIsNeverWritten) {
  using namespace std::string_literals;
  for (const std::string& name : {"C:\\a.jpg\r\n<fn>C:\\b.jpg</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>0</pos>"s,
                                  "C:\\a.jpg</fn><ctg>5</ctg><fn>C:\\evil.jpg"s, "C:\\a<b.jpg"s, "C:\\a>b.jpg"s,
                                  "C:\\a.jpg\n"s, "C:\\a\0b<c.jpg"s /* past a zero byte too */}) {
    SCOPED_TRACE(name);
    current.FileName = name;
    current.Category = 0;
    FreeBGList(list);
    list.Add(new TBGItem{});
    ASSERT_EQ(Save(false), "");
    FreeBGList(list);
    ASSERT_TRUE(Load().Loaded);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(current.FileName, "");
    EXPECT_EQ(current.Category, 0);
  }
}

}  // namespace
}  // namespace tap
