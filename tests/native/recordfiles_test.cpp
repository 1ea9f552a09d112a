#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "model/Defaults.h"
#include "model/RecordFiles.h"

namespace tap {
namespace {

using test::MemoryFileSystem;

const TPaths kPaths{"C:\\Tapestrel\\", "C:\\Tapestrel\\alice\\"};

class RecordFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.Put(kPaths.AppPath + "setting.cfg", RecordToBytes(MakeDefaultSetting()));
    fs.Put(kPaths.AppPath + "category.cfg", RecordToBytes(MakeDefaultCategories()));
    fs.Put(kPaths.AppPath + "liboption.cfg", RecordToBytes(MakeDefaultLibOption()));
  }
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
  fs.Put(kPaths.DataPath + "setting.cfg", UserSetting(3) + std::string(672, 'x'));  // 6000 bytes
  LoadConfig(fs, kPaths, lib, cat, set);
  EXPECT_EQ(set.ChangerMode, 3);
  SaveConfig(fs, kPaths, lib, cat, set);
  EXPECT_EQ(fs.Get(kPaths.DataPath + "setting.cfg"), UserSetting(3));
}

TEST_F(RecordFilesTest, ShortOrUnreadableUserFileIsReplacedByTheDefault) {
  for (bool unreadable : {false, true}) {
    const std::string user = kPaths.DataPath + "setting.cfg";
    fs.Put(user, unreadable ? UserSetting(3) : UserSetting(3).substr(0, 5327));
    if (unreadable) fs.unreadable.insert(LowerAscii(user));
    set = TBGSetting{};
    // An unreadable file stays unreadable after the copy, so the load then fails.
    if (unreadable) {
      EXPECT_THROW(LoadRecordFile(fs, kPaths, set), EFileError);
    } else {
      LoadRecordFile(fs, kPaths, set);
      EXPECT_EQ(set, MakeDefaultSetting());
      EXPECT_EQ(fs.Get(user), fs.Get(kPaths.AppPath + "setting.cfg"));
    }
  }
}

TEST_F(RecordFilesTest, MissingDefaultFailsAfterEveryFileWasAttempted) {
  fs.RemoveFile(kPaths.AppPath + "category.cfg");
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
  fs.unwritable.insert(LowerAscii(kPaths.DataPath + "category.cfg.tmp"));
  cat.Count = 2;
  set.ChangerMode = 3;
  EXPECT_THROW(SaveConfig(fs, kPaths, lib, cat, set), EFileError);
  EXPECT_EQ(fs.Get(kPaths.DataPath + "category.cfg"), oldCategories);
  EXPECT_FALSE(fs.Has(kPaths.DataPath + "category.cfg.tmp"));
  EXPECT_EQ(fs.Get(kPaths.DataPath + "setting.cfg"), UserSetting(3));
}

TEST(Paths, DataFolderIsTheUserFolderUnderTheProgramFolder) {
  MemoryFileSystem fs;
  TPaths p = InitPaths(fs, "D:\\Apps\\Tapestrel\\tapestrel.exe", std::string("bob"));
  EXPECT_EQ(p.AppPath, "D:\\Apps\\Tapestrel\\");
  EXPECT_EQ(p.DataPath, "D:\\Apps\\Tapestrel\\bob\\");
  EXPECT_TRUE(fs.DirectoryExists(p.DataPath));

  fs.failFolderCreation = true;  // ignored; the loads fall back later
  p = InitPaths(fs, "D:\\Apps\\Tapestrel\\tapestrel.exe", std::nullopt);
  EXPECT_EQ(p.DataPath, "D:\\Apps\\Tapestrel\\All Users\\");
}

TEST(CategoryCombo, EntriesImagesAndSelection) {
  TBGCategories c = MakeDefaultCategories();
  c.Names[1] = "Cats";
  c.Count = 2;
  struct Case {
    int current;
    bool extras;
    int selected;
  } cases[] = {{1, true, 1}, {-1, true, 2}, {-1, false, 0}, {0, false, 0}};
  for (const Case& k : cases) {
    c.Current = k.current;
    const CategoryComboModel m = FillCategoryCombo(c, k.extras);
    EXPECT_EQ(m.Selected, k.selected) << k.current << " " << k.extras;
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
