/*
 * Exercises the helpers around background records: finding and filtering them in lists, the type,
 * title and size texts derived from a file's name and size, the position names, and refilling a
 * record from a file. The list tests share a fixture whose owning list holds three records, and
 * lists filtered from it hold pointers to those same records. The other tests work on local
 * records or on plain values.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/BGInfo.h"
#include "model/PictureFormats.h"
#include "render/PictureCodecs.h"
#include "render/PictureLoader.h"
#include "model/Definitions.h"
#include "MemoryFileSystem.h"

namespace tap {
namespace {

// Returns a raw pointer from new; adding it to the fixture's owning list hands over the duty to
// delete it. The texts are updated last because they derive from the name.
TBGItem* Make(const std::string& name, int category) {
  auto* item = new TBGItem;
  item->FileName = name;
  item->Category = category;
  UpdateBGTexts(*item);
  return item;
}

// The tests rely on this order: index 0 has category 0, indexes 1 and 2 have category 1.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib.Add(Make("C:\\Pics\\Alpha.jpg", 0));
    lib.Add(Make("C:\\Pics\\\xC9t\xE9.png", 1));  // non-ASCII letters
    lib.Add(Make("C:\\Pics\\Gamma.bmp", 1));
  }
  TBGList lib{TBGList::Ownership::Owns};
};

TEST_F(ListTest, FindIgnoresOnlyAsciiCase) {
  EXPECT_EQ(FindBGFile(lib, "c:\\PICS\\alpha.JPG"), 0);
  EXPECT_EQ(FindBGFile(lib, "C:\\Pics\\\xC9T\xE9.PNG"), 1);
  // 0xC9 and 0xE9 differ only in bit 0x20, the bit that separates ASCII cases, so folding that bit
  // in every byte would wrongly give 1 here.
  EXPECT_EQ(FindBGFile(lib, "C:\\Pics\\\xE9t\xE9.png"), -1);  // differs in a non-ASCII letter
  // The whole name has to match, extension included.
  EXPECT_EQ(FindBGFile(lib, "C:\\Pics\\Gamma"), -1);
}

TEST_F(ListTest, FilterPointsIntoTheLibrary) {
  TBGList current;
  FilterByCategory(lib, current, 1);
  ASSERT_EQ(current.Count(), 2);
  // Compares addresses, not contents: a filtered list that held copies would fail here.
  EXPECT_EQ(current[0], lib[1]);
  EXPECT_EQ(current[1], lib[2]);
  // -1 selects every category. The list is refilled, not added to, so the count is 3 and not 2 +
  // 3.
  FilterByCategory(lib, current, -1);
  EXPECT_EQ(current.Count(), 3);
  EXPECT_EQ(current[2], lib[2]);
  // No record has category 9, so the three entries of the previous call must go.
  FilterByCategory(lib, current, 9);
  EXPECT_EQ(current.Count(), 0);
}

TEST_F(ListTest, ExchangeMovesContentsSoOtherListsSeeIt) {
  TBGList current;
  FilterByCategory(lib, current, 0);
  TBGItem* slot0 = lib[0];
  std::swap(*lib[0], *lib[2]);  // as a reorder of the library moves records
  EXPECT_EQ(lib[0], slot0);     // pointers stay
  // The filtered list still points at slot 0, whose record is now Gamma with category 1; moving
  // records does not run the filter again.
  EXPECT_EQ(current[0]->FileName, "C:\\Pics\\Gamma.bmp");
  EXPECT_EQ(current[0]->Title(), "Gamma");
  EXPECT_EQ(lib[2]->FileName, "C:\\Pics\\Alpha.jpg");
  EXPECT_EQ(lib[2]->Category, 0);
}

TEST_F(ListTest, FreeEmptiesAnOwningList) {
  // The fixture destroys this owning list after the test, so pointers left in it after the records
  // are freed would be deleted twice.
  FreeBGList(lib);
  EXPECT_EQ(lib.Count(), 0);
}

// The type comes from what follows the last dot in the last part of the path, in either case. A
// dot in a folder name does not count, and a colon ends the folder part as a backslash does, so
// "C:.png" is a PNG.
TEST(BGInfo, TypesByExtension) {
  struct Case {
    const char* name;
    TBGType type;
  } cases[] = {{"a.bmp", bgtBitmap}, {"a.GIF", bgtGIF},      {"C:\\x\\a.JPG", bgtJPEG},       {"a.jpeg", bgtJPEG},
               {"a.Png", bgtPNG},    {"a.tar.gz", bgtOther}, {"C:\\dir.png\\file", bgtOther}, {"bmp", bgtOther},
               {"a.", bgtOther},     {"C:.png", bgtPNG}};
  for (const Case& c : cases) EXPECT_EQ(GetBGType(c.name), c.type) << c.name;
}

// Every list of formats the program shows is made from the one table, and every format in
// it has a decoder.
TEST(BGInfo, FormatListsComeFromTheTable) {
  // Captions and patterns alternate, with a bar after each, the last one included. The first pair
  // joins the patterns of all the formats.
  EXPECT_EQ(PictureFilter(),
            "All background files|*.bmp;*.gif;*.jpeg;*.jpg;*.png|Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|"
            "JPEG (*.jpeg, *.jpg)|*.jpeg;*.jpg|PNG (*.png)|*.png|");
  EXPECT_EQ(PictureFormatNames(), "Windows bitmap, GIF, JPEG and PNG");
  std::set<int> icons;
  for (const PictureFormat& format : PictureFormats()) {
    const detail::PictureCodec* codec = detail::CodecOf(format.Type);
    // Stops the test on null, since the next line dereferences the codec.
    ASSERT_NE(codec, nullptr) << format.TypeText;
    EXPECT_TRUE(codec->Probe && codec->OpenBytes) << format.TypeText;
    // Compares addresses: the lookup has to return the table's own entry, so the loop must go over
    // the table by reference.
    EXPECT_EQ(FormatOfType(format.Type), &format);
    EXPECT_TRUE(icons.insert(format.Icon).second) << format.TypeText << ": its picture is another's";
  }
  EXPECT_EQ(FormatIcon("C:\\a.JPG"), FormatOfType(bgtJPEG)->Icon);
  EXPECT_EQ(FormatIcon("C:\\a.txt"), -1);
  EXPECT_EQ(detail::CodecOf(bgtOther), nullptr);
}

// Sizes are in units of 1024 bytes: 1536 is 1.5 and gives 2, 2560 is 2.5 and also gives 2, 512 is
// 0.5 and gives 0, while 1535 is just under 1.5 and gives 1. A title loses only its last
// extension, and it is empty when the name is nothing but an extension.
TEST(BGInfo, DerivedTexts) {
  struct Case {
    const char* name;
    int32_t size;
    const char* title;
    const char* type;
    const char* sizeText;
  } cases[] = {
      {"C:\\Pics\\Sunset.JPG", 1536, "Sunset", "JPEG", "2 KB"},  // a half rounds to even
      {"C:\\Pics\\x.bmp", 2560, "x", "Bitmap", "2 KB"},
      {"C:\\Pics\\y.gif", 512, "y", "GIF", "0 KB"},
      {"D:\\a\\backup.tar.gz", 1535, "backup.tar", "", "1 KB"},  // a type no format has: no text
      {"E:noext", 0, "noext", "", "0 KB"},
      {"C:\\Pics\\.png", 0, "", "PNG", "0 KB"},
  };
  for (const Case& c : cases) {
    TBGItem item;
    item.FileName = c.name;
    item.FileSize = c.size;
    item.Width = 640;
    item.Height = 480;
    // Title and type must be right even when UpdateBGTexts has not yet run on the record.
    EXPECT_EQ(item.Title(), c.title) << c.name << " (before its title was looked for)";
    EXPECT_EQ(TypeText(item), c.type) << c.name << " (before its format was looked for)";
    UpdateBGTexts(item);
    EXPECT_EQ(item.Title(), c.title) << c.name;
    EXPECT_EQ(TypeText(item), c.type) << c.name;
    EXPECT_EQ(SizeText(item), c.sizeText) << c.name;
    EXPECT_EQ(DimText(item), "640 x 480");
    const TBGItem copy = item;
    EXPECT_EQ(copy.Title(), c.title) << c.name;
  }
  // A name set without looking for its title again never yields a title from outside it.
  TBGItem item;
  item.FileName = "C:\\A long folder name\\Title.jpg";
  UpdateBGTexts(item);
  // The old title began at offset 22, but this name is only 8 characters long, so a position
  // remembered from the old name would lie past its end.
  item.FileName = "C:\\b.jpg";
  EXPECT_EQ(item.Title(), "b");
}

// Valid positions run from 0 to 7. Outside them the string passed in is left as it was, so a
// caller has to give it a value first.
TEST(BGInfo, PositionNames) {
  std::string name = "unchanged";
  GetBGPosName(8, name);
  EXPECT_EQ(name, "unchanged");
  GetBGPosName(-1, name);
  EXPECT_EQ(name, "unchanged");
  GetBGPosName(3, name);
  EXPECT_EQ(name, "Fit-to-height");
  GetBGPosName(0, name);
  EXPECT_EQ(name, "Auto");
  GetBGPosName(7, name);
  EXPECT_EQ(name, "Fill");  // after Tile, everywhere positions are listed
}

TEST(BGInfo, ReadingAnUnreadablePictureKeepsItsSize) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\broken.jpg", std::string(3000, 'x'));
  TBGItem item;
  // Nonzero values show which fields the call replaces: size and dimensions change, while the
  // category and position the user chose stay.
  item.Width = item.Height = 50;
  item.FileSize = 99;
  item.Category = 4;
  item.Position = bgpTile;
  ReadBGInfo(item, "C:\\p\\broken.jpg", fs);
  EXPECT_EQ(item.FileSize, 3000);
  EXPECT_EQ(DimText(item), "0 x 0");
  EXPECT_EQ(item.Title(), "broken");
  EXPECT_EQ(item.Category, 4);
  EXPECT_EQ(item.Position, bgpTile);

  ReadBGInfo(item, "C:\\p\\gone.png", fs);  // a missing file keeps the old size
  EXPECT_EQ(item.FileName, "C:\\p\\gone.png");
  // This is the size the first call stored, so the two calls must stay in this order.
  EXPECT_EQ(item.FileSize, 3000);
  EXPECT_EQ(item.Width, 0);
}

}  // namespace
}  // namespace tap
