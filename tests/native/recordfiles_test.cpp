/*
 * Checks how the three configuration records move between the program folder, which holds the
 * defaults, and the user's data folder. The fixture stores valid defaults in an in-memory file
 * system before each test. A test then changes a file, a record or a permission, runs LoadConfig
 * or SaveConfig on the shared records, and compares records and stored bytes. The tests after the
 * fixture need no configuration files: they cover how InitPaths chooses the data folder and how
 * the category combo is filled and selected.
 */
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "model/Defaults.h"
#include "model/RecordFiles.h"

namespace tap {
namespace {

using test::MemoryFileSystem;

// Both paths end in a backslash because the tests append file names to them directly.
const TPaths kPaths{"C:\\Tapestrel\\", "C:\\Tapestrel\\alice\\"};

class RecordFilesTest : public ::testing::Test {
 protected:
  // Fills the program folder alone. The data folder stays empty, so a test that wants a user file
  // has to put it there before loading.
  void SetUp() override {
    fs.Put(kPaths.AppPath + "setting.cfg", RecordToBytes(MakeDefaultSetting()));
    fs.Put(kPaths.AppPath + "category.cfg", RecordToBytes(MakeDefaultCategories()));
    fs.Put(kPaths.AppPath + "liboption.cfg", RecordToBytes(MakeDefaultLibOption()));
  }
  // Bytes of the default setting record with just ChangerMode changed. The tests use it both as
  // the user's file and as the expected result of a save, so a stray change in another field would
  // show too.
  std::string UserSetting(int32_t mode) {
    TBGSetting s = MakeDefaultSetting();
    s.ChangerMode = mode;
    return RecordToBytes(s);
  }
  MemoryFileSystem fs;
  TLibOption lib;
  TBGCategories cat;
  TBGSetting set;
};

TEST_F(RecordFilesTest, FirstStartCopiesEveryDefault) {
  LoadConfig(fs, kPaths, lib, cat, set);
  for (const char* name : {"setting.cfg", "category.cfg", "liboption.cfg"})
    EXPECT_EQ(fs.Get(kPaths.DataPath + name), fs.Get(kPaths.AppPath + name)) << name;
  EXPECT_EQ(set, MakeDefaultSetting());
  EXPECT_EQ(cat, MakeDefaultCategories());
  EXPECT_EQ(lib, MakeDefaultLibOption());
}

TEST_F(RecordFilesTest, UserFileWinsAndLongerFileIsReadThenSavedAtRecordSize) {
  // The record takes 5328 bytes, so 672 more make 6000. The load has to accept the surplus, and
  // the save has to drop it, leaving 5328 bytes again.
  fs.Put(kPaths.DataPath + "setting.cfg", UserSetting(3) + std::string(672, 'x'));  // 6000 bytes
  LoadConfig(fs, kPaths, lib, cat, set);
  EXPECT_EQ(set.ChangerMode, 3);
  SaveConfig(fs, kPaths, lib, cat, set);
  EXPECT_EQ(fs.Get(kPaths.DataPath + "setting.cfg"), UserSetting(3));
}

TEST_F(RecordFilesTest, ShortOrUnreadableUserFileIsReplacedByTheDefault) {
  for (bool unreadable : {false, true}) {
    const std::string user = kPaths.DataPath + "setting.cfg";
    // 5327 bytes is one less than the record needs, the longest file that still counts as short.
    // The unreadable case keeps a full-sized file, so its length cannot be the cause of the
    // failure.
    fs.Put(user, unreadable ? UserSetting(3) : UserSetting(3).substr(0, 5327));
    if (unreadable) fs.unreadable.insert(LowerAscii(user));
    set = TBGSetting{};
    // An unreadable file stays unreadable after the copy, so the load then fails.
    if (unreadable) {
      EXPECT_THROW(LoadRecordFile(fs, kPaths, set), EFileError);
    } else {
      LoadRecordFile(fs, kPaths, set);
      EXPECT_EQ(set, MakeDefaultSetting());
      // The default is copied over the short file as well as loaded, so the next start finds a
      // whole user file.
      EXPECT_EQ(fs.Get(user), fs.Get(kPaths.AppPath + "setting.cfg"));
    }
  }
}

// The category count indexes a table of 100 names everywhere; a count it cannot hold is
// damage: the file is kept aside, the default used, and the user told.
TEST_F(RecordFilesTest, CategoryCountOutsideTheTableIsDamage) {
  // The edges are 0 and 100, both accepted, with -1 and 101 just outside them. A damaged count
  // takes the backup and notice path, and an accepted one has to load without any notice.
  struct Case {
    int32_t count;
    bool damaged;
  } cases[] = {{0, false}, {1, false}, {100, false}, {101, true}, {262, true}, {100000000, true}, {-1, true}};
  const std::string user = kPaths.DataPath + "category.cfg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The file system is shared by the rounds, so backups from an earlier count are removed first.
    // Otherwise the check of category.cfg.bak below could meet an older copy.
    for (const char* stale : {"category.cfg.bak", "category.cfg.bak2"}) fs.RemoveFile(kPaths.DataPath + stale);
    TBGCategories stored = MakeDefaultCategories();
    stored.Count = c.count;
    // Makes the record differ from the default whatever its count is, so the comparisons can tell
    // a kept user file from a replaced one.
    stored.Names[1] = "Mine";
    fs.Put(user, RecordToBytes(stored));
    const std::string notices = LoadConfig(fs, kPaths, lib, cat, set);
    if (!c.damaged) {
      EXPECT_EQ(notices, "");
      EXPECT_EQ(cat, stored);
      continue;
    }
    EXPECT_EQ(cat, MakeDefaultCategories());
    EXPECT_EQ(fs.Get(user), fs.Get(kPaths.AppPath + "category.cfg"));
    EXPECT_EQ(fs.Get(kPaths.DataPath + "category.cfg.bak"), RecordToBytes(stored));  // nothing lost
    EXPECT_EQ(notices, "\"category.cfg\" declares " + std::to_string(c.count) +
                           " categories (0 to 100 fit) and was replaced by the default. The file as it was is "
                           "kept as \"category.cfg.bak\".");
  }
  // A damaged default cannot stand in: the start is told why.
  TBGCategories bad = MakeDefaultCategories();
  // With the same damage in the default and in the user's file there is nothing valid to fall back
  // on, so the load has to throw instead of returning a notice.
  bad.Count = 101;
  fs.Put(kPaths.AppPath + "category.cfg", RecordToBytes(bad));
  fs.Put(user, RecordToBytes(bad));
  try {
    LoadConfig(fs, kPaths, lib, cat, set);
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("declares 101 categories"), std::string::npos) << e.what();
  }
}

TEST_F(RecordFilesTest, MissingDefaultFailsAfterEveryFileWasAttempted) {
  fs.RemoveFile(kPaths.AppPath + "category.cfg");
  // A marker value: if the failed load wrote to the record at all, 42 would probably be gone.
  cat.Count = 42;
  try {
    LoadConfig(fs, kPaths, lib, cat, set);
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("category.cfg"), std::string::npos) << e.what();
  }
  EXPECT_EQ(cat.Count, 42);  // untouched
  EXPECT_EQ(lib, MakeDefaultLibOption());
  EXPECT_EQ(set, MakeDefaultSetting());  // loaded after the failure
}

TEST_F(RecordFilesTest, FailedSaveKeepsTheOldFileAndStillWritesTheOthers) {
  LoadConfig(fs, kPaths, lib, cat, set);
  const std::string oldCategories = fs.Get(kPaths.DataPath + "category.cfg");
  // The save goes through a .tmp file, so blocking that name makes it fail before the real file is
  // touched. The test also expects no .tmp file to remain.
  fs.unwritable.insert(LowerAscii(kPaths.DataPath + "category.cfg.tmp"));
  cat.Count = 2;
  set.ChangerMode = 3;
  // The error may not cut the save short: setting.cfg must still receive mode 3, as checked below.
  EXPECT_THROW(SaveConfig(fs, kPaths, lib, cat, set), EFileError);
  EXPECT_EQ(fs.Get(kPaths.DataPath + "category.cfg"), oldCategories);
  EXPECT_FALSE(fs.Has(kPaths.DataPath + "category.cfg.tmp"));
  EXPECT_EQ(fs.Get(kPaths.DataPath + "setting.cfg"), UserSetting(3));
}

TEST(Paths, DataFolderIsTheUserFolderUnderTheProgramFolder) {
  MemoryFileSystem fs;
  // The user name becomes the last folder of the data path. Without a name, as in the second call,
  // the folder is "All Users".
  TPaths p = InitPaths(fs, "D:\\Apps\\Tapestrel\\tapestrel.exe", std::string("bob"));
  EXPECT_EQ(p.AppPath, "D:\\Apps\\Tapestrel\\");
  EXPECT_EQ(p.DataPath, "D:\\Apps\\Tapestrel\\bob\\");
  EXPECT_TRUE(fs.DirectoryExists(p.DataPath));

  fs.failFolderCreation = true;  // ignored; the loads fall back later
  p = InitPaths(fs, "D:\\Apps\\Tapestrel\\tapestrel.exe", std::nullopt);
  EXPECT_EQ(p.DataPath, "D:\\Apps\\Tapestrel\\All Users\\");
}

// A program folder that cannot be written (Program Files, a read-only share) puts the data
// under the user's application data; a writable one keeps it beside the program, as does
// a system that tells no application data folder. The test write leaves nothing behind.
TEST(Paths, AFolderThatCannotBeWrittenSendsTheDataToAppData) {
  const std::string exe = "C:\\Program Files\\Tapestrel\\tapestrel.exe";
  const std::string appData = "C:\\Users\\bob\\AppData\\Roaming";
  const struct {
    bool writable;
    std::string appData, dataPath;
  } cases[] = {
      {true, appData, "C:\\Program Files\\Tapestrel\\bob\\"},
      {false, appData, "C:\\Users\\bob\\AppData\\Roaming\\Tapestrel\\bob\\"},
      {false, "", "C:\\Program Files\\Tapestrel\\bob\\"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    // The probe file's name alone is blocked, which is enough for InitPaths to take the program
    // folder as not writable. Creating folders there still works, as the third case needs.
    if (!c.writable) fs.unwritable.insert(LowerAscii(std::string("C:\\Program Files\\Tapestrel\\") + kWriteProbeName));
    const TPaths p = InitPaths(fs, exe, std::string("bob"), c.appData);
    EXPECT_EQ(p.AppPath, "C:\\Program Files\\Tapestrel\\");
    EXPECT_EQ(p.DataPath, c.dataPath) << c.writable;
    EXPECT_TRUE(fs.DirectoryExists(p.DataPath));
    EXPECT_FALSE(fs.Has(std::string("C:\\Program Files\\Tapestrel\\") + kWriteProbeName));
  }
}

TEST(CategoryCombo, EntriesImagesAndSelection) {
  TBGCategories c = MakeDefaultCategories();
  c.Names[1] = "Cats";
  c.Count = 2;
  struct Case {
    int current;
    bool extras;
    // With two categories, -1 selects index 2, the "All Backgrounds" entry right after them.
    // Without the extras that entry does not exist, and -1 falls back to index 0.
    int selected;
  } cases[] = {{1, true, 1}, {-1, true, 2}, {-1, false, 0}, {0, false, 0}};
  for (const Case& k : cases) {
    c.Current = k.current;
    const CategoryComboModel m = FillCategoryCombo(c, k.extras);
    EXPECT_EQ(m.Selected, k.selected) << k.current << " " << k.extras;
    // Two categories, plus two extra entries when asked for. This is an ASSERT because the lines
    // below index the list and would read past a shorter one.
    ASSERT_EQ(m.Entries.size(), k.extras ? 4u : 2u);
    EXPECT_EQ(m.Entries[0].Text, "Generic");
    EXPECT_EQ(m.Entries[0].Image, 4);
    EXPECT_EQ(m.Entries[1].Image, 7);
    if (k.extras) {
      EXPECT_EQ(m.Entries[2].Text, "All Backgrounds");
      EXPECT_EQ(m.Entries[2].Image, 5);
      EXPECT_EQ(m.Entries[3].Text, "Found List");
      EXPECT_EQ(m.Entries[3].Image, 6);
    }
  }
  c.Count = 5000;  // a damaged count never reads past the table
  EXPECT_EQ(FillCategoryCombo(c, false).Entries.size(), 100u);
}

}  // namespace
}  // namespace tap
