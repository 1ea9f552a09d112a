/*
 * Checks how changes in watched folders become additions, removals and renames of library records.
 * Events enter FolderWatchRules through Take with a time and come out of Settle as a WatchOutcome
 * once they have been quiet long enough, while Rescan compares a whole folder with the library's
 * names. ApplyWatchOutcome then puts an outcome into the library and the current list, and
 * FollowRenames into copies held elsewhere. The clock is a plain number and the files are in
 * memory, so no test has to sleep. The settings text of the folders and the refusal of unsuitable
 * ones are checked last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "library/FolderWatch.h"
#include "model/WatchedFolders.h"

namespace tap {
namespace {

// Twelve pixels for 4 by 3; the two must agree.
std::string Png() { return test::MakePng(4, 3, std::vector<uint32_t>(12, 0xFF336699u)); }

// The rules, event by event: what the library is to do once the files have settled.
class WatchTest : public ::testing::Test {
 public:
  WatchTest() {
    folders.Folders.push_back({"C:\\Shots\\", "Sea", bgpFill, true, false});
    folders.Folders.push_back({"D:\\Clean\\", "", bgpAuto, false, true});
    fs.CreateDirectories("C:\\Shots\\");
    fs.CreateDirectories("D:\\Clean\\");
  }
  // Feeds the events and settles them until nothing waits.
  WatchOutcome Run(FolderWatchRules& rules, const std::vector<WatchEvent>& events) {
    for (const WatchEvent& e : events) rules.Take(e, now);
    WatchOutcome all;
    // Settles at least once, even if no event was worth keeping. The limit of ten lets a file that
    // never settles fail the caller's check of Waiting instead of hanging the test.
    for (int k = 0; k < 10 && (k == 0 || rules.Waiting()); ++k) {
      now += FolderWatchRules::kSettleMs;
      // The outcomes are only collected, not applied, so the library keeps its names through all
      // the rounds.
      WatchOutcome out = rules.Settle(now, fs, LibraryNames(library));
      all.Add.insert(all.Add.end(), out.Add.begin(), out.Add.end());
      all.Remove.insert(all.Remove.end(), out.Remove.begin(), out.Remove.end());
      all.Rename.insert(all.Rename.end(), out.Rename.begin(), out.Rename.end());
    }
    return all;
  }
  TWatchedFolders folders;
  test::MemoryFileSystem fs;
  // Owns its records, so the tests hand over what they create with new.
  TBGList library{TBGList::Ownership::Owns};
  // The clock of the tests, in the unit of kSettleMs; it only moves forward.
  uint64_t now = 1000;
};

std::vector<std::string> AddedNames(const WatchOutcome& out) {
  std::vector<std::string> names;
  for (const auto& p : out.Add) names.push_back(p.Record.FileName);
  return names;
}

TEST_F(WatchTest, TheRulesOfOneChange) {
  using E = WatchEvent;
  struct Case {
    const char* name;
    std::function<void(WatchTest&)> before;  // the files as they are when the events settle
    std::vector<WatchEvent> events;
    std::vector<std::string> added, removed;
    std::vector<std::pair<std::string, std::string>> renamed;
  } cases[] = {
      {"a new picture",
       [](WatchTest& t) { t.fs.Put("C:\\Shots\\Sun.png", Png()); },
       {{E::Added, "C:\\Shots\\Sun.png"}, {E::Modified, "C:\\Shots\\Sun.png"}},
       {"C:\\Shots\\Sun.png"},
       {},
       {}},
      {"a picture in a subfolder, where subfolders count",
       [](WatchTest& t) { t.fs.Put("C:\\Shots\\2026\\a.png", Png()); },
       {{E::Added, "C:\\Shots\\2026\\a.png"}},
       {"C:\\Shots\\2026\\a.png"},
       {},
       {}},
      {"a subfolder where they do not count, a file no picture, another folder, the data folder",
       [](WatchTest& t) {
         t.fs.Put("D:\\Clean\\sub\\a.png", Png());
         t.fs.Put("C:\\Shots\\notes.txt", "text");
         t.fs.Put("E:\\x.png", Png());
         // This lies in a watched folder whose subfolders count, so only the data folder given to
         // the rules keeps it out.
         t.fs.Put("C:\\Shots\\Data\\bgfile.png", Png());
       },
       {{E::Added, "D:\\Clean\\sub\\a.png"},
        {E::Added, "C:\\Shots\\notes.txt"},
        {E::Added, "E:\\x.png"},
        {E::Added, "C:\\Shots\\Data\\bgfile.png"}},
       {},
       {},
       {}},
      {"a file already in the library",
       [](WatchTest& t) {
         t.fs.Put("C:\\Shots\\Old.png", Png());
         // The record differs from the file in letter case only, and must still be recognised as
         // the same picture.
         t.library.Add(new TBGItem{"c:\\shots\\old.PNG", 0, 4, 3, 10, bgpAuto});
       },
       {{E::Added, "C:\\Shots\\Old.png"}},
       {},
       {},
       {}},
      {"not a picture under a picture's name",
       [](WatchTest& t) { t.fs.Put("C:\\Shots\\fake.jpg", "not a picture"); },
       {{E::Added, "C:\\Shots\\fake.jpg"}},
       {},
       {},
       {}},
      {"a download renamed from its .part name when done",
       [](WatchTest& t) { t.fs.Put("C:\\Shots\\dl.png", Png()); },
       {{E::RenamedFrom, "C:\\Shots\\dl.png.part"}, {E::RenamedTo, "C:\\Shots\\dl.png"}},
       {"C:\\Shots\\dl.png"},
       {},
       {}},
      {"a picture of the library renamed keeps its record",
       [](WatchTest& t) {
         t.fs.Put("C:\\Shots\\New.png", Png());
         // The old name has a record, so the two events become one rename. In the .part case above
         // the old name has none, and the same pair of events becomes an addition.
         t.library.Add(new TBGItem{"C:\\Shots\\Old.png", 0, 4, 3, 10, bgpAuto});
       },
       {{E::RenamedFrom, "C:\\Shots\\Old.png"}, {E::RenamedTo, "C:\\Shots\\New.png"}},
       {},
       {},
       {{"C:\\Shots\\Old.png", "C:\\Shots\\New.png"}}},
      {"deleted, without the removal box: the record stays",
       [](WatchTest& t) {
         t.library.Add(new TBGItem{"C:\\Shots\\gone.png", 0, 4, 3, 10, bgpAuto});
       },
       {{E::Removed, "C:\\Shots\\gone.png"}},
       {},
       {},
       {}},
      {"deleted, with the removal box: the record goes",
       [](WatchTest& t) {
         t.library.Add(new TBGItem{"D:\\Clean\\gone.png", 0, 4, 3, 10, bgpAuto});
       },
       {{E::Removed, "D:\\Clean\\gone.png"}},
       {},
       {"D:\\Clean\\gone.png"},
       {}},
      {"renamed out of the folder, with the removal box",
       [](WatchTest& t) {
         // The new name is no picture's, so the rename counts as a removal of the old one.
         t.library.Add(new TBGItem{"D:\\Clean\\a.png", 0, 4, 3, 10, bgpAuto});
       },
       {{E::RenamedFrom, "D:\\Clean\\a.png"}, {E::RenamedTo, "D:\\Clean\\a.png.bak"}},
       {},
       {"D:\\Clean\\a.png"},
       {}},
      {"deleted and saved again (an editor's way): kept, not removed",
       [](WatchTest& t) {
         // The file is there again when the events settle, so its removal is dropped, and as its
         // record is still in the library it is not added either.
         t.fs.Put("D:\\Clean\\edit.png", Png());
         t.library.Add(new TBGItem{"D:\\Clean\\edit.png", 0, 4, 3, 10, bgpAuto});
       },
       {{E::Removed, "D:\\Clean\\edit.png"}, {E::Added, "D:\\Clean\\edit.png"}},
       {},
       {},
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files and records of the case before would change what the events mean, so both are emptied
    // before the new case sets up its own.
    fs.files.clear();
    FreeBGList(library);
    c.before(*this);
    // New rules for each case, so no event waits over from the last. The data folder comes without
    // a closing backslash here, and must be recognised in that form too.
    FolderWatchRules rules(folders, "C:\\Shots\\Data");
    const WatchOutcome out = Run(rules, c.events);
    EXPECT_EQ(AddedNames(out), c.added);
    EXPECT_EQ(out.Remove, c.removed);
    EXPECT_EQ(out.Rename, c.renamed);
    EXPECT_FALSE(rules.Waiting());
  }
}

// A file still being written is not added while it is (however long), nor before it has
// been quiet for the settling time; then it is, once. A picture with the right bytes
// only later (a writer that does not lock) is tried a few times.
TEST_F(WatchTest, AFileBeingWrittenWaitsUntilItIsComplete) {
  FolderWatchRules rules(folders, "C:\\Data\\");
  const std::string big = "C:\\Shots\\copy.png";
  fs.Put(big, Png().substr(0, 10));
  fs.writing.insert("c:\\shots\\copy.png");
  rules.Take({WatchEvent::Added, big}, now);
  // One unit short of the settling time. The clock itself is not moved, so the first round below
  // falls exactly on it.
  EXPECT_TRUE(rules.Settle(now + FolderWatchRules::kSettleMs - 1, fs, LibraryNames(library)).Empty());  // too soon
  // A file with wrong bytes is given up within ten rounds, as the fake.jpg case shows. Still
  // waiting after ten, a file being written does not use up those tries.
  for (int k = 0; k < 10; ++k) {
    now += FolderWatchRules::kSettleMs;
    EXPECT_TRUE(rules.Settle(now, fs, LibraryNames(library)).Empty());
    EXPECT_TRUE(rules.Waiting());
  }
  fs.Put(big, Png());
  fs.writing.clear();
  now += FolderWatchRules::kSettleMs;
  EXPECT_EQ(AddedNames(rules.Settle(now, fs, LibraryNames(library))), std::vector<std::string>{big});
  EXPECT_FALSE(rules.Waiting());

  // Nobody is writing this one, so the first Settle reads it, finds no picture and keeps it
  // waiting; the second adds it without a further event.
  fs.Put("C:\\Shots\\late.png", "PNG header still to come");
  rules.Take({WatchEvent::Added, "C:\\Shots\\late.png"}, now);
  now += FolderWatchRules::kSettleMs;
  EXPECT_TRUE(rules.Settle(now, fs, LibraryNames(library)).Empty());
  fs.Put("C:\\Shots\\late.png", Png());
  now += FolderWatchRules::kSettleMs;
  EXPECT_EQ(AddedNames(rules.Settle(now, fs, LibraryNames(library))), std::vector<std::string>{"C:\\Shots\\late.png"});
}

// A rescan (the start, an overflowed buffer, a folder back from being away) adds what is
// new and, where the folder says so, removes what is gone; a folder away removes nothing.
TEST_F(WatchTest, ARescanFindsWhatChangedAndAFolderAwayLosesNothing) {
  fs.Put("C:\\Shots\\a.png", Png());
  fs.Put("C:\\Shots\\deep\\b.png", Png());
  fs.CreateDirectories("C:\\Shots\\deep\\");
  fs.Put("C:\\Shots\\known.png", Png());
  fs.Put("D:\\Clean\\c.png", Png());
  library.Add(new TBGItem{"C:\\Shots\\known.png", 0, 4, 3, 10, bgpAuto});
  library.Add(new TBGItem{"C:\\Shots\\missing.png", 0, 4, 3, 10, bgpAuto});
  library.Add(new TBGItem{"D:\\Clean\\missing.png", 0, 4, 3, 10, bgpAuto});
  FolderWatchRules rules(folders, "C:\\Data\\");
  // Rescan takes a flag to stop its walk; it stays unset here.
  const std::atomic<bool> stop{false};
  WatchOutcome shots = rules.Rescan(0, fs, LibraryNames(library), stop);
  std::vector<std::string> added = AddedNames(shots);
  // The order in which the walk finds files is not part of the check.
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<std::string>{"C:\\Shots\\a.png", "C:\\Shots\\deep\\b.png"}));
  EXPECT_TRUE(shots.Remove.empty());  // no removal box: the missing one's record stays
  const WatchOutcome clean = rules.Rescan(1, fs, LibraryNames(library), stop);
  EXPECT_EQ(AddedNames(clean), std::vector<std::string>{"D:\\Clean\\c.png"});
  // The same situation as in C:\Shots\, but this folder has the removal box set.
  EXPECT_EQ(clean.Remove, std::vector<std::string>{"D:\\Clean\\missing.png"});

  // The drive unplugged: the folder is away, and nothing is removed.
  rules.Take({WatchEvent::Gone, "D:\\Clean"}, now);
  EXPECT_FALSE(rules.Available(1));
  // With the folder and its files gone, the library's D:\Clean\missing.png looks deleted; only
  // because the folder is away does its record stay.
  fs.folders.erase("d:\\clean\\");
  fs.files.clear();
  EXPECT_TRUE(rules.Rescan(1, fs, LibraryNames(library), stop).Empty());
  // Back, with a picture added meanwhile; an overflow asks for the same walk.
  fs.CreateDirectories("D:\\Clean\\");
  fs.Put("D:\\Clean\\c.png", Png());
  // Its record is still in the library, as no outcome was applied, so it is neither added nor
  // removed below. For the same reason c.png is found as new a second time.
  fs.Put("D:\\Clean\\missing.png", Png());
  rules.Take({WatchEvent::Back, "D:\\Clean\\"}, now);
  rules.Take({WatchEvent::Overflow, "D:\\Clean\\"}, now);
  EXPECT_TRUE(rules.Available(1));
  // Coming back and the overflow each ask for a walk, but the folder is listed once.
  EXPECT_EQ(rules.TakeRescans(), std::vector<int>{1});
  EXPECT_EQ(AddedNames(rules.Rescan(1, fs, LibraryNames(library), stop)), std::vector<std::string>{"D:\\Clean\\c.png"});
}

// The outcome applied: new records with their folder's category and position, none twice
// (even when the library gained the file meanwhile), renamed and removed records.
TEST_F(WatchTest, AnOutcomeIsAppliedOnceWithTheFoldersCategory) {
  TBGCategories categories;
  categories.Count = 2;
  categories.Names[0] = "Main";
  categories.Names[1] = "sea";
  library.Add(new TBGItem{"C:\\Shots\\old.png", 1, 4, 3, 10, bgpAuto});
  library.Add(new TBGItem{"D:\\Clean\\gone.png", 0, 4, 3, 10, bgpAuto});
  library.Add(new TBGItem{"C:\\Shots\\there.png", 0, 4, 3, 10, bgpAuto});
  TBGList current;
  // Takes the records of all categories; the current list points to the library's own records, so
  // a removal has to reach both.
  FilterByCategory(library, current, -1);
  WatchOutcome out;
  out.Add.push_back({TBGItem{"C:\\Shots\\new.png", 0, 4, 3, 10, bgpFill}, "Sea"});
  // No category has this name, so the record goes to category 0, while Sea finds number 1, sea,
  // whatever the letter case.
  out.Add.push_back({TBGItem{"D:\\Clean\\x.png", 0, 4, 3, 10, bgpAuto}, "gone category"});
  // Already in the library under another letter case, so it is skipped and two additions are
  // counted, not three.
  out.Add.push_back({TBGItem{"C:\\SHOTS\\THERE.PNG", 0, 4, 3, 10, bgpAuto}, "Sea"});
  out.Rename.push_back({"C:\\Shots\\old.png", "C:\\Shots\\renamed.png"});
  out.Remove.push_back("D:\\Clean\\gone.png");
  const WatchApplied applied = ApplyWatchOutcome(library, current, out, categories);
  EXPECT_EQ(std::make_tuple(applied.Added, applied.Removed, applied.Renamed), std::make_tuple(2, 1, 1));
  std::vector<std::string> names;
  for (const TBGItem* item : library) names.push_back(item->FileName + " " + std::to_string(item->Category));
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\Shots\\renamed.png 1", "C:\\Shots\\there.png 0",
                                             "C:\\Shots\\new.png 1", "D:\\Clean\\x.png 0"}));
  // Three records less the removed one: the two new pictures go into the library but not into this
  // list.
  EXPECT_EQ(current.Count(), 2);  // the removed record left the current list too
  // The title is made again from the new file name.
  EXPECT_EQ(library[0]->Title(), "renamed");

  // The background shown follows the rename too, so composing it again finds its file.
  TBGItem shown{"c:\\shots\\OLD.png", 1, 4, 3, 10, bgpTile};
  std::vector<TBGItem> others{TBGItem{"C:\\Shots\\there.png", 0, 4, 3, 10, bgpAuto}};
  // These are copies outside the library, which ApplyWatchOutcome cannot reach. The old name is
  // matched without regard to letter case, and the copy keeps its own position.
  FollowRenames(out, shown, others);
  EXPECT_EQ(std::make_tuple(shown.FileName, shown.Title(), shown.Position),
            std::make_tuple(std::string("C:\\Shots\\renamed.png"), std::string("renamed"), TBGPos{bgpTile}));
  EXPECT_EQ(others[0].FileName, "C:\\Shots\\there.png");
}

TEST(WatchedFolders, TheFileAndWhatCannotBeWatched) {
  // The numbers may have gaps, slashes are turned round and a closing backslash is added. Folder3
  // shows the defaults: an unknown position becomes bgpAuto, subfolders count and deleted files
  // keep their records. The path of Folder6 starts with a UTF-8 byte order mark, which is dropped;
  // its literal is split because the C would otherwise be read as part of the hex escape.
  const std::string text =
      "[Folder1]\r\nPath=C:\\Pictures\r\nCategory=Sea\r\nPosition=7\r\nSubfolders=0\r\nRemoveDeleted=1\r\n"
      "[Folder3]\r\nPath=D:/Shots/\r\nCategory=\r\nPosition=99\r\n"
      "[Folder4]\r\nCategory=no path\r\n"
      "[Folder5]\r\nPath=c:\\pictures\\\r\n"
      "[Folder6]\r\nPath=\xEF\xBB\xBF"
      "C:\\\xE5\x86\x99\xE7\x9C\x9F\r\n";
  const TWatchedFolders f = ParseWatchedFolders(text);
  ASSERT_EQ(f.Folders.size(), 3u);  // the one without a path, and the same folder again, left out
  EXPECT_EQ(f.Folders[0], (TWatchedFolder{"C:\\Pictures\\", "Sea", bgpFill, false, true}));
  EXPECT_EQ(f.Folders[1], (TWatchedFolder{"D:\\Shots\\", "", bgpAuto, true, false}));
  EXPECT_EQ(f.Folders[2].Path, "C:\\\xE5\x86\x99\xE7\x9C\x9F\\");
  // Written out and read again, the folders must come back unchanged.
  EXPECT_EQ(ParseWatchedFolders(WatchedFoldersText(f)), f);
  EXPECT_EQ(ParseWatchedFolders("\x01garbage").Folders.size(), 0u);

  TBGCategories categories;
  categories.Count = 2;
  categories.Names[1] = "SEA";
  // Sea matches SEA at number 1; the empty name below gives category 0.
  EXPECT_EQ(WatchedCategory(f.Folders[0].Category, categories), 1);
  EXPECT_EQ(WatchedCategory(f.Folders[1].Category, categories), 0);

  struct Problem {
    const char* path;
    bool subfolders;
    const char* starts;  // of the message; empty: it can be watched
  } problems[] = {
      {"E:\\Other", true, ""},
      {"C:\\Pictures\\Inside", true, ""},  // the outer one leaves out its subfolders
      {"D:\\Shots\\2026", false, "This folder is inside"},
      {"D:\\", true, "The watched folder"},
      {"D:\\", false, ""},
      {"c:\\pictures", false, "This folder is watched already."},
      {"C:\\Program\\tester", true, "Tapestrel keeps its own data"},
      {"C:\\Program\\tester\\sub", true, "Tapestrel keeps its own data"},
      {"relative\\path", true, "Choose a whole folder path"},
  };
  for (const Problem& p : problems) {
    const std::string why = WatchProblem(p.path, p.subfolders, f, "C:\\Program\\tester\\");
    EXPECT_EQ(why.substr(0, std::string(p.starts).size()), p.starts) << p.path << ": " << why;
    // An empty start matches any message above, so the cases that must be accepted need this check
    // of the whole text.
    if (!*p.starts) {
      EXPECT_EQ(why, "") << p.path;
    }
  }
  // The last argument is the place of the folder to leave out of the comparison; without it the
  // same path is refused above as watched already.
  EXPECT_EQ(WatchProblem("c:\\pictures", false, f, "C:\\Program\\", 0), "");  // the one being edited
}

}  // namespace
}  // namespace tap
