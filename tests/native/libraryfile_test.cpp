#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include <stdexcept>

#include "model/BGInfo.h"
#include "model/ChunksAhead.h"
#include "model/LibraryFile.h"

namespace tap {
namespace {

using test::MemoryFileSystem;

const std::string kData = "C:\\T\\u\\";
const std::string kLib = kData + "bglib.cfg";

TEST(Tags, ValueLookup) {
  struct Case {
    const char* line;
    const char* tag;
    const char* value;
  } cases[] = {
      {"<fn>C:\\A.jpg</fn><w>3</w>", "fn", "C:\\A.jpg"},
      {"<FN>Mixed Case</Fn>", "fn", "Mixed Case"},  // tags in any case, value as written
      {"x<w>12</w>y", "W", "12"},
      {"</w>5<w>", "w", ""},  // closing tag first
      {"<w></w>", "w", ""},   // nothing between
      {"<w>1", "w", ""},      // no closing tag
      {"<ctg>1</ctg><w>2</w>", "c", ""},
      {"<w>1</w><w>2</w>", "w", "1"},  // first occurrences
  };
  for (const Case& c : cases) EXPECT_EQ(GetTagValue(c.line, c.tag), c.value) << c.line;
}

TEST(Tags, IntegersAndTheirErrors) {
  // Hand-made files are read as the platform reads numbers: leading blanks, "$" and "0x".
  // A number that does not read leaves its line out, and says why.
  auto load = [](const std::string& height, TBGList& lib) {
    MemoryFileSystem fs;
    fs.Put(kLib, "<fn>C:\\a.jpg</fn><ctg>0</ctg><w>1</w><h>" + height + "</h><sz>1</sz><pos>0</pos>\r\n" +
                     "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
    TBGItem current;
    return LoadBGLib(fs, kData, lib, current);
  };
  const std::pair<const char*, int32_t> good[] = {{"-15", -15},
                                                  {"2147483647", 2147483647},
                                                  {"  +7", 7},
                                                  {"\t1", 1},
                                                  {"$1F", 31},
                                                  {"0x1f", 31},
                                                  {"0X10", 16},
                                                  {"-$10", -16},
                                                  {"$FFFFFFFF", -1},
                                                  {" 0x00000000FF", 255},
                                                  {"-2147483648", INT32_MIN},
                                                  {"-0", 0},
                                                  {"00000000012", 12},  // the most digits the quick read takes
                                                  {"000000000012", 12}};
  for (const auto& [value, number] : good) {
    TBGList lib(TBGList::Ownership::Owns);
    EXPECT_EQ(load(value, lib).SkippedLines, 0) << value;
    ASSERT_EQ(lib.Count(), 1) << value;
    EXPECT_EQ(lib[0]->Height, number) << value;
  }
  for (const char* bad : {"", "1.5", "12a", "2147483648", "-2147483649", "99999999999", "1 ", "-", "  ", "$", "0x",
                          "$1FFFFFFFF", "$-1", "+-1"}) {
    TBGList lib(TBGList::Ownership::Owns);
    const LoadBGLibResult r = load(bad, lib);
    EXPECT_EQ(r.SkippedLines, 1) << bad;
    EXPECT_EQ(r.FirstError, "'" + std::string(bad) + "' is not a valid integer value");
    EXPECT_EQ(lib.Count(), 0) << bad;
  }
}

TEST(LibraryFile, LineFormat) {
  TBGList lib(TBGList::Ownership::Owns);
  auto* item = new TBGItem;
  item->FileName = "C:\\Pics\\Sea.JPG";
  item->Category = 2;
  item->Width = 1024;
  item->Height = 768;
  item->FileSize = 123456;
  item->Position = bgpTile;
  lib.Add(item);
  auto* odd = new TBGItem;  // negative numbers as a damaged record may hold them
  odd->FileName = "v";
  odd->Height = -7;
  lib.Add(odd);
  auto* widest = new TBGItem;  // the longest numbers there are
  widest->FileName = "w";
  widest->Category = widest->Width = widest->Height = widest->FileSize = INT32_MIN;
  widest->Position = 255;
  lib.Add(widest);
  TBGItem current;
  EXPECT_EQ(BGLibText(lib, current),
            "<fn>C:\\Pics\\Sea.JPG</fn><ctg>2</ctg><w>1024</w><h>768</h><sz>123456</sz><pos>6</pos>\r\n"
            "<fn>v</fn><ctg>0</ctg><w>0</w><h>-7</h><sz>0</sz><pos>0</pos>\r\n"
            "<fn>w</fn><ctg>-2147483648</ctg><w>-2147483648</w><h>-2147483648</h><sz>-2147483648</sz>"
            "<pos>255</pos>\r\n"
            "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
}

// Also for a library larger than the pieces it is written in and the blocks it is read in,
// with a line longer than a piece among them.
TEST(LibraryFile, SaveThenLoadKeepsOrderAndTheCurrentBackground) {
  for (const int n : {3, 3000}) {
    MemoryFileSystem fs;
    TBGList lib(TBGList::Ownership::Owns);
    for (int i = 0; i < n; ++i) {
      auto* item = new TBGItem;
      item->FileName = "C:\\p\\" + std::string(i == 1000 ? 100000 : 0, 'x') + std::to_string(i) + ".png";
      item->Category = i;
      item->Width = 10 * i;
      item->Height = -i;
      item->FileSize = 2560;
      item->Position = static_cast<TBGPos>(i % 8);
      lib.Add(item);
    }
    TBGItem current;  // none: an empty file name
    current.Position = 3;
    SaveBGLib(fs, kData, lib, current);
    const std::string text = fs.Get(kLib);
    const std::string tail = "<pos>" + std::to_string((n - 1) % 8) +
                             "</pos>\r\n<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>3</pos>\r\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text, BGLibText(lib, current));

    TBGList back(TBGList::Ownership::Owns);
    TBGItem cur;
    cur.FileName = "stale";
    const LoadBGLibResult r = LoadBGLib(fs, kData, back, cur);
    EXPECT_TRUE(r.FileFound);
    EXPECT_EQ(r.SkippedLines, 0);
    ASSERT_EQ(back.Count(), n);
    EXPECT_EQ(back[2]->FileName, "C:\\p\\2.png");
    EXPECT_EQ(back[2]->Height, -2);
    EXPECT_EQ(back[2]->Title(), "2");
    EXPECT_EQ(SizeText(*back[2]), "2 KB");
    EXPECT_EQ(back[n - 1]->Category, n - 1);
    EXPECT_EQ(cur.FileName, "");
    EXPECT_EQ(cur.Position, 3);
    SaveBGLib(fs, kData, back, cur);
    EXPECT_EQ(fs.Get(kLib), text);
  }
}

TEST(LibraryFile, LineBreaksAndOddLines) {
  MemoryFileSystem fs;
  // CR, LF and CR LF each end a line; tags in any order with text around them; pos 257
  // is position 1; the final line break adds no line.
  fs.Put(kLib,
         "<fn>a.bmp</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>257</pos>\r"
         "junk<pos>2</pos><sz>5</sz><h>4</h><w>3</w><ctg>1</ctg><FN>B.gif</FN>junk\n"
         "<ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n");
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  cur.FileName = "old";
  LoadBGLib(fs, kData, lib, cur);
  ASSERT_EQ(lib.Count(), 2);
  EXPECT_EQ(lib[0]->Position, 1);
  EXPECT_EQ(lib[1]->FileName, "B.gif");
  EXPECT_EQ(lib[1]->Width, 3);
  EXPECT_EQ(TypeText(*lib[1]), "GIF");
  EXPECT_EQ(cur.FileName, "");  // missing "fn": an empty name
}

TEST(LibraryFile, OneLineIsTheCurrentBackgroundAlone) {
  MemoryFileSystem fs;
  fs.Put(kLib, "<fn>c.jpg</fn><ctg>0</ctg><w>5</w><h>6</h><sz>7</sz><pos>2</pos>");
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  LoadBGLib(fs, kData, lib, cur);
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_EQ(cur.FileName, "c.jpg");
  EXPECT_EQ(DimText(cur), "5 x 6");
}

TEST(LibraryFile, MissingFileLeavesEverythingAlone) {
  MemoryFileSystem fs;
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  cur.FileName = "kept";
  EXPECT_FALSE(LoadBGLib(fs, kData, lib, cur).FileFound);
  EXPECT_EQ(cur.FileName, "kept");
  EXPECT_EQ(lib.Count(), 0);
}

TEST(LibraryFile, DamagedLinesAreSkippedAndCountedNothingElseIsLost) {
  MemoryFileSystem fs;
  const std::string good = "<fn>g.png</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>0</pos>";
  fs.Put(kLib, good + "\r\n<fn>bad.png</fn><ctg>x</ctg>\r\n\r\n" + good + "\r\n<fn>damaged current</fn>\r\n");
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  cur.FileName = "unchanged";
  const LoadBGLibResult r = LoadBGLib(fs, kData, lib, cur);
  EXPECT_EQ(lib.Count(), 2);
  EXPECT_EQ(r.SkippedLines, 2);  // the empty line is no damage
  EXPECT_EQ(r.FirstBadLine, 2);
  EXPECT_EQ(r.FirstError, "'x' is not a valid integer value");
  EXPECT_EQ(cur.FileName, "unchanged");

  // The damaged file is kept under a free backup name before anything overwrites it.
  fs.Put(kLib + ".bak", "older backup");
  const std::string original = fs.Get(kLib);
  EXPECT_EQ(BackupBGLib(fs, kData), "bglib.cfg.bak2");
  EXPECT_EQ(fs.Get(kLib + ".bak2"), original);
  EXPECT_EQ(fs.Get(kLib + ".bak"), "older backup");
}

// A stray empty line at the end once made the current background a second library
// record and left the current one empty, so the sequential changer never moved on.
TEST(LibraryFile, BlankLinesAreNoRecords) {
  auto line = [](const char* name) {
    return "<fn>" + std::string(name) + "</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>0</pos>";
  };
  const std::string r = line("R.jpg"), g = line("G.jpg"), b = line("B.jpg");
  struct Case {
    const char* name;
    std::string text;
    std::string current;
    int skipped;
  } cases[] = {
      {"a trailing empty line", r + "\r\n" + g + "\r\n" + b + "\r\n\r\n", "B.jpg", 0},
      {"CR CR LF endings", r + "\r\r\n" + g + "\r\r\n" + b + "\r\r\n", "B.jpg", 0},
      {"blanks and breaks around", "\n  \r\n" + r + "\n\t\n" + g + "\r\n\r\n" + b + "\n \n\r\n", "B.jpg", 0},
      {"an end-of-file mark (^Z) as the last line", r + "\r\n" + g + "\r\n" + b + "\r\n\x1A", "B.jpg", 0},
      {"a damaged last line", r + "\r\n" + g + "\r\n" + b + "\r\n<fn>x</fn><ctg>?</ctg>\r\n\r\n", "", 1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.Put(kLib, c.text);
    TBGList lib(TBGList::Ownership::Owns);
    TBGItem cur;
    const LoadBGLibResult res = LoadBGLib(fs, kData, lib, cur);
    EXPECT_EQ(res.SkippedLines, c.skipped) << c.name;
    EXPECT_EQ(cur.FileName, c.current) << c.name;
    std::vector<std::string> names;
    for (const TBGItem* item : lib) names.push_back(item->FileName);
    const std::vector<std::string> libraryLines = c.current.empty()
                                                      ? std::vector<std::string>{"R.jpg", "G.jpg", "B.jpg"}
                                                      : std::vector<std::string>{"R.jpg", "G.jpg"};
    EXPECT_EQ(names, libraryLines) << c.name;
  }
  MemoryFileSystem fs;
  fs.Put(kLib, "\r\n  \r\n\n");
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  EXPECT_EQ(LoadBGLib(fs, kData, lib, cur).SkippedLines, 0);
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_EQ(cur.FileName, "");
}

// The file is read a block (64 KB) at a time: a line, or the pair CR LF, split between two
// blocks is one line all the same, and the lines keep their numbers.
TEST(LibraryFile, LinesAcrossTheReadersBlocks) {
  constexpr size_t kBlock = size_t{1} << 16;
  auto line = [](const std::string& name) {
    return "<fn>" + name + "</fn><ctg>0</ctg><w>1</w><h>1</h><sz>1</sz><pos>0</pos>";
  };
  const std::string bad = "<fn>x</fn><ctg>?</ctg>";
  for (const std::string brk : {"\r", "\n", "\r\n", "\r\r\n"})
    for (int shift : {-3, -2, -1, 0, 1}) {
      // The first line's break starts this many bytes from the first block's end.
      const std::string big =
          "C:\\" + std::string(kBlock + static_cast<size_t>(shift) - line("C:\\.jpg").size(), 'x') + ".jpg";
      MemoryFileSystem fs;
      fs.Put(kLib, line(big) + brk + line("G.jpg") + brk + bad + brk + line("B.jpg") + brk);
      TBGList lib(TBGList::Ownership::Owns);
      TBGItem cur;
      const LoadBGLibResult res = LoadBGLib(fs, kData, lib, cur);
      const std::string name = "break " + std::to_string(brk.size()) + " bytes, at " + std::to_string(shift);
      ASSERT_EQ(lib.Count(), 2) << name;
      EXPECT_EQ(lib[0]->FileName, big) << name;
      EXPECT_EQ(lib[1]->FileName, "G.jpg") << name;
      EXPECT_EQ(cur.FileName, "B.jpg") << name;
      EXPECT_EQ(res.SkippedLines, 1) << name;
      EXPECT_EQ(res.FirstBadLine, brk == "\r\r\n" ? 5 : 3) << name;  // CR CR LF: a blank line after each
    }
  // A line of many blocks (a damaged file) is one line, left out; the lines after it read.
  MemoryFileSystem fs;
  fs.Put(kLib,
         line("A.jpg") + "\r\n" + std::string(40 * kBlock + 3, 'x') + "\r" + line("G.jpg") + "\n" + line("B.jpg"));
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  const LoadBGLibResult res = LoadBGLib(fs, kData, lib, cur);
  EXPECT_EQ(res.SkippedLines, 1);
  EXPECT_EQ(res.FirstBadLine, 2);
  ASSERT_EQ(lib.Count(), 2);
  EXPECT_EQ(lib[1]->FileName, "G.jpg");
  EXPECT_EQ(cur.FileName, "B.jpg");
}

// Pieces made on a worker ahead of the writer: all of them in order, each whole though
// the source reuses its buffer; what the source throws comes after the pieces before it;
// a writer that stops early leaves no worker behind.
TEST(LibraryFile, PiecesMadeAhead) {
  auto counting = [](int count, bool fails) {
    return [count, fails, i = 0, buffer = std::string()]() mutable -> std::string_view {
      if (i == count) {
        if (fails) throw std::runtime_error("disk gone");
        return {};
      }
      buffer.assign(static_cast<size_t>(1 + i * 7919 % 5000), static_cast<char>('a' + i % 26));
      ++i;
      return buffer;
    };
  };
  std::string expected;
  {
    ChunkSource plain = counting(500, false);
    for (std::string_view piece = plain(); !piece.empty(); piece = plain()) expected += piece;
  }
  ChunkSource ahead = MadeAhead(counting(500, false));
  std::string got;
  for (std::string_view piece = ahead(); !piece.empty(); piece = ahead()) got += piece;
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(ahead().empty());  // and stays at its end

  ChunkSource failing = MadeAhead(counting(3, true));
  std::string before;
  EXPECT_THROW(for (std::string_view piece = failing(); !piece.empty(); piece = failing()) before += piece,
               std::runtime_error);
  EXPECT_EQ(before, expected.substr(0, before.size()));
  EXPECT_EQ(before.size(), size_t{1 + 2920 + 839});  // the three pieces made before the throw

  EXPECT_TRUE(MadeAhead(counting(0, false))().empty());
  {
    ChunkSource stopped = MadeAhead(counting(1000, false));
    EXPECT_FALSE(stopped().empty());  // then dropped: its worker is stopped and waited for
  }
}

TEST(LibraryFile, UnreadableFileIsAnError) {
  MemoryFileSystem fs;
  fs.Put(kLib, "x");
  fs.unreadable.insert(LowerAscii(kLib));
  TBGList lib(TBGList::Ownership::Owns);
  TBGItem cur;
  EXPECT_THROW(LoadBGLib(fs, kData, lib, cur), EFileError);
}

TEST(LibraryFile, FailedSaveLeavesThePreviousFileWhole) {
  MemoryFileSystem fs;
  fs.Put(kLib, "previous");
  fs.unwritable.insert(LowerAscii(kLib + ".tmp"));
  TBGList lib(TBGList::Ownership::Owns);
  EXPECT_THROW(SaveBGLib(fs, kData, lib, TBGItem{}), EFileError);
  EXPECT_EQ(fs.Get(kLib), "previous");
  EXPECT_FALSE(fs.Has(kLib + ".tmp"));
}

}  // namespace
}  // namespace tap
