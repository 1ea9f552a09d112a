#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "model/LibraryFile.h"
#include "model/Names.h"
#include "model/Records.h"

namespace tap {
namespace {

using test::MemoryFileSystem;

// Names in both directions with the Western code page the test machine stands for.
TEST(NameCodec, StoredFormsBothWays) {
  struct Case {
    const char* name;    // as the program holds it
    std::string stored;  // as a record file holds it
  } cases[] = {
      {"C:\\Pictures\\Beach 01.jpg", "C:\\Pictures\\Beach 01.jpg"},
      {"C:\\Bilder\\Caf\xC3\xA9 \xE2\x82\xAC.jpg", "C:\\Bilder\\Caf\xE9 \x80.jpg"},  // the code page holds them
      {"C:\\\xE5\x86\x99\xE7\x9C\x9F\\\xE5\xAF\x8C\xE5\xA3\xAB.jpg",                 // Japanese
       "\xEF\xBB\xBF"
       "C:\\\xE5\x86\x99\xE7\x9C\x9F\\\xE5\xAF\x8C\xE5\xA3\xAB.jpg"},
      {"D:\\\xCE\x91\xCE\xBA\xCF\x81\xCF\x8C\xCF\x80\xCE\xBF\xCE\xBB\xCE\xB7.png",  // Greek
       "\xEF\xBB\xBF"
       "D:\\\xCE\x91\xCE\xBA\xCF\x81\xCF\x8C\xCF\x80\xCE\xBF\xCE\xBB\xCE\xB7.png"},
      {"E:\\\xF0\x9F\x8C\x84.gif",
       "\xEF\xBB\xBF"
       "E:\\\xF0\x9F\x8C\x84.gif"},  // an emoji
      // Held by the code page, but its bytes there would read back as the marker.
      {"\xC3\xAF\xC2\xBB\xC2\xBF"
       "a.jpg",
       "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF"
       "a.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredName(c.name), c.stored) << c.name;
    EXPECT_EQ(NameFromStored(c.stored), c.name) << c.name;
  }
  // Written by something else in the code page: the marker's bytes and no UTF-8 after them.
  EXPECT_EQ(NameFromStored("\xEF\xBB\xBF\xE9.jpg"), "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9.jpg");
}

TEST(NameCodec, TheSystemsCodePageDecides) {
  // A code page of ASCII alone holds no accented letter: such a name takes the UTF-8 form.
  struct AsciiOnly : ICodePage {
    std::string ToUtf8(std::string_view ansi) const override { return std::string(ansi); }
    std::optional<std::string> FromUtf8(std::string_view utf8) const override {
      if (!IsAscii(utf8)) return std::nullopt;
      return std::string(utf8);
    }
  } ascii;
  SetAnsiCodePage(ascii);
  const std::string stored = StoredName("Caf\xC3\xA9.jpg");
  SetAnsiCodePage(WesternCodePage());
  EXPECT_EQ(stored,
            "\xEF\xBB\xBF"
            "Caf\xC3\xA9.jpg");
}

TEST(NameCodec, FixedFieldsHoldWholeCharacters) {
  const std::string kanji = "\xE5\xAF\x8C";  // three bytes in UTF-8
  std::string nine, ten;
  for (int i = 0; i < 9; ++i) nine += kanji;
  ten = nine + kanji;
  EXPECT_TRUE(ShortString<30>::Holds(nine));  // the marker and 27 bytes
  EXPECT_FALSE(ShortString<30>::Holds(ten));
  EXPECT_TRUE(ShortString<30>::Holds("\xC3\xA9" + std::string(29, 'a')));  // one byte in the code page

  ShortString<30> field;
  field.Assign(ten);
  EXPECT_EQ(field.Length(), 30u);
  EXPECT_EQ(field.Text(), nine);  // cut between characters, so it still reads as UTF-8
  field.Assign("Caf\xC3\xA9");
  EXPECT_EQ(field.Stored(), "Caf\xE9");
  EXPECT_EQ(field.Text(), "Caf\xC3\xA9");
}

TEST(NameCodec, LibraryFileKeepsBothForms) {
  MemoryFileSystem fs;
  TBGList list(TBGList::Ownership::Owns);
  TBGItem current;
  for (const char* name : {"C:\\Caf\xC3\xA9.jpg", "C:\\\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.jpg"}) {
    auto item = std::make_unique<TBGItem>();
    item->FileName = name;
    list.Add(item.release());
  }
  current.FileName = "C:\\\xCE\xB1.bmp";
  SaveBGLib(fs, "C:\\D\\", list, current);
  const std::string text = fs.Get("C:\\D\\bglib.cfg");
  EXPECT_NE(text.find("<fn>C:\\Caf\xE9.jpg</fn>"), std::string::npos);
  EXPECT_NE(text.find("<fn>\xEF\xBB\xBF"
                      "C:\\\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.jpg</fn>"),
            std::string::npos);

  TBGList read(TBGList::Ownership::Owns);
  TBGItem readCurrent;
  LoadBGLib(fs, "C:\\D\\", read, readCurrent);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read[0]->FileName, list[0]->FileName);
  EXPECT_EQ(read[1]->FileName, list[1]->FileName);
  EXPECT_EQ(readCurrent.FileName, current.FileName);
  EXPECT_EQ(readCurrent.Title(), "\xCE\xB1");
}

// Looked at eight bytes a step: a byte above ASCII counts wherever it lies, in a whole
// step or in the bytes after the last one.
TEST(NameCodec, IsAsciiAtEveryPlace) {
  EXPECT_TRUE(IsAscii(""));
  const std::string ascii = "C:\\Pictures\\a~b.jpg\x7F";
  EXPECT_TRUE(IsAscii(ascii));
  for (size_t at = 0; at < ascii.size(); ++at) {
    std::string text = ascii;
    text[at] = '\x80';
    EXPECT_FALSE(IsAscii(text)) << at;
  }
}

}  // namespace
}  // namespace tap
