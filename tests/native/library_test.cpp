#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "library/LibraryLogic.h"
#include "library/Ranks.h"
#include "model/BGInfo.h"

namespace tap {
namespace {

TBGItem* Record(const std::string& fileName, int32_t category = 0, int w = 640, int h = 480, int size = 1000,
                TBGPos pos = bgpAuto) {
  auto* item = new TBGItem;
  item->FileName = fileName;
  item->Category = category;
  item->Width = w;
  item->Height = h;
  item->FileSize = size;
  item->Position = pos;
  UpdateBGTexts(*item);
  return item;
}

std::vector<std::string> Titles(const TBGList& list) {
  std::vector<std::string> out;
  for (TBGItem* item : list) out.emplace_back(item->Title());
  return out;
}

TBGCategories Categories(std::initializer_list<const char*> names) {
  TBGCategories c;
  for (const char* n : names) c.Names[static_cast<size_t>(c.Count++)] = n;
  return c;
}

TEST(Library, FindMatchesTitlesAndCategoriesNotFolders) {
  const TBGCategories cats = Categories({"Generic", "Sunday"});
  TBGList lib(TBGList::Ownership::Owns);
  lib.Add(Record("C:\\Pics\\Sunset.jpg"));
  lib.Add(Record("C:\\Pics\\tsunami.png"));
  lib.Add(Record("C:\\Sunny folder\\beach.jpg"));
  lib.Add(Record("C:\\Pics\\picnic.bmp", 1));
  TBGList found;
  FindBackgrounds(lib, cats, "  SUN ", found);
  EXPECT_EQ(Titles(found), (std::vector<std::string>{"Sunset", "tsunami", "picnic"}));
  for (const char* blank : {"", "   ", "\t"}) {
    FindBackgrounds(lib, cats, blank, found);
    EXPECT_EQ(found.Count(), 0) << "'" << blank << "'";
  }
  EXPECT_TRUE(MatchesFind("sun", " SUNSET "));
  EXPECT_FALSE(MatchesFind("sunset", "sun"));
}

TEST(Library, CellsColoursAndStatus) {
  const TBGCategories cats = Categories({"Generic", "Cats"});
  std::unique_ptr<TBGItem> r(Record("C:\\Pics\\Sea.jpg", 1, 1024, 768, 204800, bgpTile));
  const std::pair<const char*, const char*> cells[] = {
      {"Title", "Sea"},     {"Type", "JPEG"},     {"Dimensions", "1024 x 768"},  {"Size", "200 KB"},
      {"Category", "Cats"}, {"Position", "Tile"}, {"Path", "C:\\Pics\\Sea.jpg"}, {"title", "C:\\Pics\\Sea.jpg"}};
  for (const auto& [caption, text] : cells) EXPECT_EQ(ColumnText(*r, ColumnKindOf(caption), cats), text) << caption;
  r->Category = 500;  // damaged: no name
  EXPECT_EQ(ColumnText(*r, ColumnKind::Category, cats), "");

  EXPECT_EQ(RowColour(*r, 0, false), std::nullopt);
  EXPECT_EQ(RowColour(*r, 0, true), kRowAlternate);
  EXPECT_EQ(RowColour(*r, 1, true), kRowWhite);
  r->Width = 0;
  EXPECT_EQ(RowColour(*r, 0, true), kRowUnreadable);
  EXPECT_EQ(RowColour(*r, 3, false), kRowUnreadable);

  struct Case {
    int selected;
    bool del, single;
    const char* rename;
  } cases[] = {{0, false, false, "Rename..."}, {1, true, true, "Rename..."}, {2, true, false, "Batch Rename"}};
  for (const Case& c : cases) {
    const LibraryStatus s = StatusFor(7, 3, c.selected);
    EXPECT_EQ(s.Totals, "Total 7 Backgrounds, 3 in Current List");
    EXPECT_EQ(s.Selection, std::to_string(c.selected) + " backgrounds selected");
    EXPECT_EQ(std::make_tuple(s.Delete, s.ChangeCategory, s.ChangePosition, s.Rename, s.Update),
              std::make_tuple(c.del, c.del, c.del, c.del, c.del));
    EXPECT_EQ(std::make_pair(s.SetBG, s.Shell), std::make_pair(c.single, c.single));
    EXPECT_EQ(s.RenameCaption, c.rename);
  }
}

// The preview decodes the picture, which the quick reader that filled the record did not:
// a picture whose data is damaged turns 0 x 0 (pale yellow) though its headers are sound,
// and a picture that loads again gets its facts back.
TEST(Library, ThePreviewMarksPicturesThatDoNotLoad) {
  test::MemoryFileSystem fs;
  std::vector<uint32_t> pixels(40 * 30, 0x336699FFu);
  const std::string png = test::MakePng(40, 30, pixels);
  std::unique_ptr<TBGItem> item(Record("C:\\p.png", 0, 40, 30, static_cast<int>(png.size())));
  fs.Put("C:\\p.png", png.substr(0, png.size() - 30));  // cut inside its data
  EXPECT_FALSE(ApplyPreviewOutcome(*item, true, fs));   // loaded, as known: nothing to do
  EXPECT_TRUE(ApplyPreviewOutcome(*item, false, fs));
  EXPECT_EQ(DimText(*item), "0 x 0");
  EXPECT_EQ(RowColour(*item, 0, false), std::optional<uint32_t>(kRowUnreadable));
  fs.Put("C:\\p.png", png);
  EXPECT_TRUE(ApplyPreviewOutcome(*item, true, fs));
  EXPECT_EQ(DimText(*item), "40 x 30");
}

// A drop from the shell: pictures (by extension, in the order dropped) to the wizard,
// folders to the search, the rest counted for the message.
TEST(Library, DroppedFilesAreSorted) {
  const DroppedItems d = SortDropped({{"C:\\a.JPG", false},
                                      {"C:\\notes.txt", false},
                                      {"C:\\Holiday", true},
                                      {"C:\\b.png", false},
                                      {"C:\\folder.jpg", true},  // a folder named like a picture
                                      {"C:\\noext", false}});
  EXPECT_EQ(d.Pictures, (std::vector<std::string>{"C:\\a.JPG", "C:\\b.png"}));
  EXPECT_EQ(d.Folders, (std::vector<std::string>{"C:\\Holiday", "C:\\folder.jpg"}));
  EXPECT_EQ(d.Ignored, 2);
  EXPECT_EQ(IgnoredDropText(2),
            "2 dropped file(s) were not added: only Windows bitmap, GIF, JPEG and PNG pictures can be.");
  EXPECT_EQ(IgnoredDropText(0), "");
}

TEST(Library, WizardFinishAndMerge) {
  struct Case {
    int pages, highestShown;
    std::vector<TBGPos> expected;  // positions after Finish with Tile chosen
  } cases[] = {
      // On page 2 of 5 the choice itself set page 2; Finish gives the rest.
      {5, 1, {bgpAuto, bgpTile, bgpTile, bgpTile, bgpTile}},
      // Pages 1 to 4 of 4 seen, back on page 2: Finish changes nothing.
      {4, 3, {bgpAuto, bgpTile, bgpAuto, bgpAuto}},
  };
  for (const Case& c : cases) {
    TBGList working(TBGList::Ownership::Owns);
    for (int i = 0; i < c.pages; ++i) working.Add(Record("C:\\n" + std::to_string(i) + ".jpg"));
    working[1]->Position = bgpTile;  // chosen on page 2
    working[1]->Category = 2;
    FinishWizard(working, c.highestShown, bgpTile, 2);
    for (int i = 0; i < c.pages; ++i) {
      EXPECT_EQ(working[i]->Position, c.expected[static_cast<size_t>(i)]) << c.highestShown << " page " << i + 1;
      EXPECT_EQ(working[i]->Category, c.expected[static_cast<size_t>(i)] == bgpTile ? 2 : 0);
    }
  }

  TBGList lib(TBGList::Ownership::Owns);
  lib.Add(Record("C:\\Pics\\Sea.jpg"));
  lib.Add(Record("C:\\Pics\\Sky.jpg"));
  TBGItem* sea = lib[0];
  TBGList working(TBGList::Ownership::Owns);
  working.Add(Record("c:\\pics\\SEA.JPG", 1, 800, 600, 5, bgpTile));
  working.Add(Record("C:\\Pics\\New.png"));
  working.Add(Record("C:\\PICS\\new.PNG", 1));  // the same file twice in one choice
  MergeAdded(lib, working);
  EXPECT_EQ(working.Count(), 0);
  ASSERT_EQ(lib.Count(), 3);
  EXPECT_EQ(lib[0], sea);  // updated in place
  EXPECT_EQ(sea->Position, bgpTile);
  EXPECT_EQ(sea->Width, 800);
  EXPECT_EQ(lib[2]->FileName, "C:\\PICS\\new.PNG");
  EXPECT_EQ(lib[2]->Category, 1);
}

TEST(Library, DeleteSelectedRemovesFromBothLists) {
  TBGList lib(TBGList::Ownership::Owns);
  for (const char* n : {"C:\\a.jpg", "C:\\b.jpg", "D:\\c.png", "C:\\d.gif"}) lib.Add(Record(n, n[3] == 'b' ? 1 : 0));
  TBGList cur;
  FilterByCategory(lib, cur, 0);  // a, c, d
  std::string files = DeleteSelected(lib, cur, {0, 2}, true);
  EXPECT_EQ(files, std::string("C:\\a.jpg\0C:\\d.gif\0\0", 19));
  EXPECT_EQ(Titles(cur), (std::vector<std::string>{"c"}));
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"b", "c"}));
  files = DeleteSelected(lib, cur, {0}, false);
  EXPECT_EQ(files, std::string(1, '\0'));
  EXPECT_EQ(cur.Count(), 0);
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"b"}));
}

// The tray's "Remove from Library": every record of the file, in any letter case, also one
// outside the current list; the row it had in the current list.
TEST(Library, RemoveRecordsOfAFile) {
  TBGList lib(TBGList::Ownership::Owns);
  for (const char* n : {"C:\\a.jpg", "C:\\b.jpg", "c:\\A.JPG", "D:\\c.png"}) lib.Add(Record(n, n[3] == 'b' ? 1 : 0));
  TBGList cur;
  FilterByCategory(lib, cur, 1);                          // b
  EXPECT_EQ(RemoveRecordsOf(lib, cur, "C:\\A.jpg"), -1);  // not in the current list
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(RemoveRecordsOf(lib, cur, "C:\\b.jpg"), 0);
  EXPECT_EQ(cur.Count(), 0);
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"c"}));
  EXPECT_EQ(RemoveRecordsOf(lib, cur, "C:\\none.jpg"), -1);
  EXPECT_EQ(lib.Count(), 1);
}

// The sort gives exactly the order of the selection sort it replaces, ties and their
// reversal included, for every column and both directions.
TEST(Library, SortMatchesTheSelectionSort) {
  const TBGCategories cats = Categories({"Zoo", "apes", "Apes", "birds"});
  const std::vector<std::string> captions = {"Title", "Type", "Dimensions", "Size", "Category", "Position", "Path"};
  auto greater = [&](const std::string& caption, const TBGItem& a, const TBGItem& b) {
    if (caption == "Title") return a.Title() > b.Title();
    if (caption == "Type") return TypeText(a) > TypeText(b);
    if (caption == "Dimensions") return a.Width > b.Width || (a.Width == b.Width && a.Height > b.Height);
    if (caption == "Size") return a.FileSize > b.FileSize;
    if (caption == "Category") return CategoryName(cats, a.Category) > CategoryName(cats, b.Category);
    if (caption == "Position") return a.Position > b.Position;
    return a.FileName > b.FileName;
  };
  std::mt19937 rng(7);
  const char* names[] = {"b", "A", "a", "Sea", "sea", "", "Zed"};
  const char* exts[] = {".jpg", ".png", ".bmp", ".gif", ".txt"};
  // From round 30, a few hundred rows with 4, 30 or 120 different numbers: ties replayed
  // with a look along the rows for each key's turn, and with buckets kept for many keys.
  for (int round = 0; round < 39; ++round) {
    const int n = round < 30 ? 1 + static_cast<int>(rng() % 60) : 300;
    const uint32_t spread = round < 30 ? 3 : std::array<uint32_t, 3>{4, 30, 120}[round % 3];
    TBGList lib(TBGList::Ownership::Owns);
    for (int i = 0; i < n; ++i) {
      const std::string folder = rng() % 2 ? "C:\\x\\" : "C:\\y\\";
      // Every third round the numbers span all of their range (as in a damaged library):
      // too wide to be ranked by a table, ties still among them.
      auto number = [&](int32_t step) {
        return round % 3 == 2 && round < 30
                   ? static_cast<int32_t>(static_cast<int64_t>(rng() % 3) * 0x7FFFFFFF - 0x7FFFFFFF)
                   : static_cast<int32_t>(rng() % spread) * step;
      };
      // A title tells its record apart after the sort; every other round all titles
      // differ (the order is then simply sorted), the others have many equal ones.
      const bool tied = round % 2 && rng() % 2;
      const std::string title = names[rng() % 7] + (tied ? "" : "#" + std::to_string(i));
      lib.Add(Record(folder + title + exts[rng() % 5], static_cast<int32_t>(rng() % 5), number(100), number(100),
                     number(1), static_cast<TBGPos>(rng() % 7)));
    }
    for (const std::string& caption : captions)
      for (bool ascending : {true, false}) {
        std::vector<TBGItem*> literal(lib.begin(), lib.end());
        for (int i = 0; i + 1 < n; ++i) {
          int m = i;
          for (int j = i + 1; j < n; ++j) {
            const bool aGreater = greater(caption, *literal[static_cast<size_t>(m)], *literal[static_cast<size_t>(j)]);
            if (ascending ? aGreater : !aGreater) m = j;
          }
          std::swap(literal[static_cast<size_t>(i)], literal[static_cast<size_t>(m)]);
        }
        const std::vector<int> order = SortOrder(lib, ColumnKindOf(caption), cats, ascending);
        ASSERT_EQ(order.size(), static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
          ASSERT_EQ(lib[order[static_cast<size_t>(k)]], literal[static_cast<size_t>(k)])
              << caption << (ascending ? " up" : " down") << " round " << round << " row " << k;
      }
  }

  // Applied to the titles b, A, a.
  TBGList list(TBGList::Ownership::Owns);
  for (const char* n : {"C:\\b.jpg", "C:\\A.jpg", "C:\\a.jpg"}) list.Add(Record(n));
  ApplyOrder(list, list, SortOrder(list, ColumnKind::Title, cats, true));
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"A", "a", "b"}));
  ApplyOrder(list, list, SortOrder(list, ColumnKind::Title, cats, false));
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"b", "a", "A"}));
}

// Many texts are spread over buckets by their first bytes before each bucket is sorted by
// the bytes after: the order is still the selection sort's, ties and the shared folder
// included, from a list in any order and from one sorted by the column already, either way.
TEST(Library, SortOfManyTextsMatchesTheSelectionSort) {
  const TBGCategories cats = Categories({"Zoo"});
  std::mt19937 rng(11);
  TBGList lib(TBGList::Ownership::Owns);
  for (int i = 0; i < 4200; ++i) {  // more than the bucketing starts at
    const std::string folder = rng() % 8 ? "C:\\Pictures\\" : "C:\\Pictures\\Old\\";
    std::string name = std::to_string(rng() % 3000);  // ties, and names of every length
    if (rng() % 3 == 0) name = "IMG_2024_" + name;    // a long shared start after the folder
    if (rng() % 3 == 0) name = std::string{char('a' + rng() % 26), char('a' + rng() % 26)} + name;  // few a bucket
    lib.Add(Record(folder + name + ".jpg"));
  }
  auto check = [&](const char* listOrder) {
    for (const ColumnKind column : {ColumnKind::Title, ColumnKind::FileName})
      for (bool ascending : {true, false}) {
        auto key = [column](const TBGItem* i) {
          return column == ColumnKind::Title ? i->Title() : std::string_view(i->FileName);
        };
        std::vector<TBGItem*> literal(lib.begin(), lib.end());
        for (size_t i = 0; i + 1 < literal.size(); ++i) {
          size_t m = i;
          for (size_t j = i + 1; j < literal.size(); ++j) {
            const bool aGreater = key(literal[m]) > key(literal[j]);
            if (ascending ? aGreater : !aGreater) m = j;
          }
          std::swap(literal[i], literal[m]);
        }
        const std::vector<int> order = SortOrder(lib, column, cats, ascending);
        for (size_t k = 0; k < literal.size(); ++k)
          ASSERT_EQ(lib[order[k]], literal[k])
              << listOrder << ": " << static_cast<int>(column) << (ascending ? " up" : " down") << " row " << k;
      }
  };
  check("as made");
  ApplyOrder(lib, lib, SortOrder(lib, ColumnKind::Title, cats, true));
  check("by title");
  ApplyOrder(lib, lib, SortOrder(lib, ColumnKind::FileName, cats, false));
  check("by path, down");
}

// Many numbers with ties, too many rows for the literal selection sort: the order is the
// one its steps give, replayed here one at a time with the unsettled rows held in a set,
// whether the numbers' rows lie spread out, in runs (many close together) or in buckets
// of more than a thousand.
TEST(Library, LargeSortsWithTiesMatchTheSelectionSortStepByStep) {
  const TBGCategories cats = Categories({"Zoo"});
  struct Case {
    const char* what;
    int rows, numbers;
    bool runs;  // each number's rows in runs of a few hundred
  };
  const Case cases[] = {
      {"spread out", 40000, 300, false},
      {"in runs", 40000, 300, true},
      {"large buckets", 60000, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(3);
    TBGList lib(TBGList::Ownership::Owns);
    for (int i = 0; i < c.rows; ++i) {
      const int number = c.runs && rng() % 8 ? i / 400 % c.numbers : static_cast<int>(rng() % c.numbers);
      lib.Add(Record("C:\\a.jpg", 0, 1, 1, number));
    }
    for (bool ascending : {true, false}) {
      // At each step the chosen row of the rest: ascending, the first of the smallest;
      // descending, the last of the largest. It swaps with the step's row.
      std::vector<TBGItem*> literal(lib.begin(), lib.end());
      std::set<std::pair<int, size_t>> rest;
      for (size_t i = 0; i < literal.size(); ++i) rest.emplace(literal[i]->FileSize, i);
      for (size_t i = 0; i + 1 < literal.size(); ++i) {
        const size_t m = ascending ? rest.begin()->second : rest.rbegin()->second;
        rest.erase({literal[i]->FileSize, i});
        if (m != i) {
          rest.erase({literal[m]->FileSize, m});
          rest.emplace(literal[i]->FileSize, m);
          std::swap(literal[i], literal[m]);
        }
      }
      const std::vector<int> order = SortOrder(lib, ColumnKind::Size, cats, ascending);
      for (size_t k = 0; k < literal.size(); ++k)
        ASSERT_EQ(lib[order[k]], literal[k]) << (ascending ? "up" : "down") << " row " << k;
    }
  }
}

// Row numbers sorted by the passes the replay uses, whatever their number and spread.
TEST(Library, SortRowsOfEverySpread) {
  std::mt19937 rng(9);
  std::vector<uint32_t> spare;
  for (size_t n : {0u, 1u, 33u, 116u, 1024u, 1025u, 5000u})
    for (const char* spread : {"anywhere", "close with one far", "equal", "few values", "in order", "reversed"}) {
      std::vector<uint32_t> rows(n);
      for (size_t k = 0; k < n; ++k) {
        const std::string_view s = spread;
        rows[k] = s == "anywhere"             ? static_cast<uint32_t>(rng())
                  : s == "close with one far" ? (k == n / 2 ? 4000000000u : 1000 + static_cast<uint32_t>(rng() % 300))
                  : s == "equal"              ? 77u
                  : s == "few values"         ? static_cast<uint32_t>(rng() % 3) << 20
                  : s == "in order"           ? static_cast<uint32_t>(k * 3)
                                              : static_cast<uint32_t>((n - k) * 5);
      }
      std::vector<uint32_t> sorted = rows;
      std::sort(sorted.begin(), sorted.end());
      SortRows(rows.data(), rows.data() + n, spare);
      EXPECT_EQ(rows, sorted) << n << " rows " << spread;
    }
}

// A large list is read and sorted in two halves on two threads: each half finds the part
// its texts share as it goes, and the halves' buckets are sorted apart, each with its own
// spare memory; numbers are gathered in halves. Whatever the halves share, or the first
// bytes after, the rows come in order, every one of them once.
TEST(Library, SortOfAQuarterMillionOnTwoThreads) {
  const TBGCategories cats = Categories({"Zoo"});
  constexpr int kRows = 250000;
  auto random = [](std::mt19937& rng, size_t least, const char* letters) {
    std::string name(least + rng() % 10, ' ');
    for (char& c : name) c = letters[rng() % std::strlen(letters)];
    return name;
  };
  const char* kMany = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // some alike, most not
  auto title = [](const TBGItem& a, const TBGItem& b) { return a.Title() < b.Title(); };
  auto path = [](const TBGItem& a, const TBGItem& b) { return a.FileName < b.FileName; };
  struct Case {
    const char* what;
    ColumnKind column;
    std::function<TBGItem*(std::mt19937&, int)> record;  // the row's record
    std::function<bool(const TBGItem&, const TBGItem&)> less;
  };
  const Case cases[] = {
      {"titles in one folder", ColumnKind::Title,
       [&](std::mt19937& rng, int) { return Record("C:\\p\\" + random(rng, 3, kMany) + ".jpg"); }, title},
      // Each half shares a longer part than the two do together: both are read again.
      {"each half in a folder of its own", ColumnKind::FileName,
       [&](std::mt19937& rng, int i) {
         return Record(std::string(i < kRows / 2 ? "C:\\pics\\old\\" : "C:\\pics\\new\\") + random(rng, 3, kMany));
       },
       path},
      // The second half's shared part shrinks late, to a text that is all of it, and is
      // shorter than what its first text shares with the first half's; the first half's
      // stays longer.
      {"one half in one folder, the other anywhere", ColumnKind::FileName,
       [&](std::mt19937& rng, int i) {
         if (i == kRows - 10) return Record("C:\\");
         if (i == kRows / 2) return Record("C:\\pics\\old\\too.jpg");
         return Record(i < kRows / 2 ? "C:\\pics\\old\\" + random(rng, 3, kMany) : "C:\\q\\" + random(rng, 1, kMany));
       },
       path},
      // All but one text alike in the first byte after the shared part: one thread has it all.
      {"one first byte", ColumnKind::Title,
       [&](std::mt19937& rng, int i) {
         return Record("C:\\p\\" + std::string(i == 7 ? "b" : "a") + random(rng, 2, "abc") + ".jpg");
       },
       title},
      {"dimensions", ColumnKind::Dimensions,
       [](std::mt19937& rng, int) {
         return Record("C:\\a.jpg", 0, static_cast<int>(rng() % 300), static_cast<int>(rng() % 200));
       },
       [](const TBGItem& a, const TBGItem& b) { return std::pair(a.Width, a.Height) < std::pair(b.Width, b.Height); }},
      {"sizes", ColumnKind::Size,
       [](std::mt19937& rng, int) { return Record("C:\\a.jpg", 0, 1, 1, static_cast<int>(rng() % 2000000000)); },
       [](const TBGItem& a, const TBGItem& b) { return a.FileSize < b.FileSize; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(5);
    TBGList lib(TBGList::Ownership::Owns);
    for (int i = 0; i < kRows; ++i) lib.Add(c.record(rng, i));
    for (bool ascending : {true, false}) {
      const std::vector<int> order = SortOrder(lib, c.column, cats, ascending);
      ASSERT_EQ(order.size(), static_cast<size_t>(kRows));
      std::vector<bool> seen(order.size());
      for (size_t k = 0; k < order.size(); ++k) {
        ASSERT_FALSE(seen[static_cast<size_t>(order[k])]) << k;
        seen[static_cast<size_t>(order[k])] = true;
        if (k == 0) continue;
        const TBGItem &before = *lib[order[k - 1]], &here = *lib[order[k]];
        ASSERT_FALSE(ascending ? c.less(here, before) : c.less(before, here))
            << k << ": " << before.FileName << " " << here.FileName;
      }
    }
  }
}

// A shown category or found list is rearranged among the library places its records
// hold; every other record stays where it was.
TEST(Library, OrderOfAShownSubset) {
  TBGList lib(TBGList::Ownership::Owns);
  for (const char* n : {"C:\\A.jpg", "C:\\B.jpg", "C:\\C.jpg", "C:\\D.jpg", "C:\\E.jpg"})
    lib.Add(Record(n, (n[3] - 'A') % 2));
  TBGList cur;
  FilterByCategory(lib, cur, 0);  // A C E
  ApplyOrder(lib, cur, {2, 1, 0});
  EXPECT_EQ(Titles(cur), (std::vector<std::string>{"E", "C", "A"}));
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"E", "B", "C", "D", "A"}));
  TBGList found;  // not in library order
  found.Add(lib[2]);
  found.Add(lib[0]);
  ApplyOrder(lib, found, {1, 0});
  EXPECT_EQ(Titles(found), (std::vector<std::string>{"E", "C"}));
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"C", "B", "E", "D", "A"}));
}

TEST(Library, DropPutsTheSelectedRowsAfterTheTarget) {
  struct Case {
    int target;
    std::vector<int> order;
    int firstMoved;
  } cases[] = {{4, {0, 2, 4, 1, 3}, 3}, {0, {0, 1, 3, 2, 4}, 1}, {2, {0, 2, 1, 3, 4}, 2}};
  const std::vector<bool> selected = {false, true, false, true, false};  // A B C D E, B and D
  for (const Case& c : cases) {
    const DropResult r = DropOrder(selected, c.target);
    EXPECT_EQ(r.Order, c.order) << c.target;
    EXPECT_EQ(r.FirstMoved, c.firstMoved) << c.target;
  }
}

TEST(Library, RenamingFiles) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Pics\\Beach.jpg", "x");
  fs.Put("C:\\Pics\\Taken.jpg", "x");
  std::unique_ptr<TBGItem> beach(Record("C:\\Pics\\Beach.jpg"));
  std::string error;
  EXPECT_FALSE(RenameBackground(*beach, " beach ", fs, error));  // a change of case alone
  EXPECT_EQ(error, "");
  EXPECT_FALSE(RenameBackground(*beach, "a:b", fs, error));
  EXPECT_EQ(error,
            "Cannot rename \"C:\\Pics\\Beach.jpg\".\rA filename cannot contain any of the following "
            "characters: \\/:*?\"<>|");
  EXPECT_FALSE(RenameBackground(*beach, "Taken", fs, error));
  EXPECT_EQ(error, "Cannot rename \"C:\\Pics\\Beach.jpg\".\rA file with the name you specified already exists.");
  EXPECT_TRUE(fs.Has("C:\\Pics\\Taken.jpg") && fs.Has("C:\\Pics\\Beach.jpg"));
  ASSERT_TRUE(RenameBackground(*beach, "Beach 2", fs, error));
  EXPECT_EQ(beach->FileName, "C:\\Pics\\Beach 2.jpg");
  EXPECT_EQ(beach->Title(), "Beach 2");
  EXPECT_TRUE(fs.Has("C:\\Pics\\Beach 2.jpg"));
  fs.files.erase(LowerAscii(std::string("C:\\Pics\\Beach 2.jpg")));  // gone from the disk
  EXPECT_FALSE(RenameBackground(*beach, "Beach 3", fs, error));
  EXPECT_NE(error.find("Reasons may include"), std::string::npos);

  EXPECT_EQ(NumberedName(9, 1, "#"), "9");
  EXPECT_EQ(NumberedName(10, 1, "Trip #"), "Trip 10");
  EXPECT_EQ(NumberedName(3, 3, "a#b"), "a003b");
  EXPECT_EQ(BatchBaseProblem("Trip #"), std::nullopt);
  EXPECT_EQ(BatchBaseProblem("Trip"), "The base name you specified must contain one # symbol.");
  EXPECT_EQ(BatchBaseProblem("# of #"), "The base name you specified cannot contain more than one # symbol.");
  EXPECT_EQ(BatchBaseProblem("a/#"),
            "The base name you specified cannot contain the following characters:\r\r        \\/:*?\"<>|");

  // Trip 02 exists, so the counter skips it; a missing file is listed and still counts.
  for (const char* f : {"C:\\T\\a.jpg", "C:\\T\\b.png", "C:\\T\\c.bmp", "C:\\T\\Trip 02.png"}) fs.Put(f, "x");
  std::vector<std::unique_ptr<TBGItem>> owned;
  std::vector<TBGItem*> items;
  for (const char* f : {"C:\\T\\a.jpg", "C:\\T\\b.png", "C:\\T\\gone.gif", "C:\\T\\c.bmp"}) {
    owned.emplace_back(Record(f));
    items.push_back(owned.back().get());
  }
  const std::vector<std::string> failed = BatchRename(items, "Trip #", 1, 2, fs);
  EXPECT_EQ(failed, std::vector<std::string>{"C:\\T\\gone.gif"});
  EXPECT_EQ(items[0]->FileName, "C:\\T\\Trip 01.jpg");
  EXPECT_EQ(items[1]->FileName, "C:\\T\\Trip 03.png");
  EXPECT_EQ(items[2]->FileName, "C:\\T\\gone.gif");
  EXPECT_EQ(items[3]->FileName, "C:\\T\\Trip 05.bmp");
  EXPECT_EQ(items[3]->Title(), "Trip 05");
  EXPECT_TRUE(fs.Has("C:\\T\\Trip 02.png"));  // never overwritten
}

// Every operation keeps each background on its category and Current on the same one.
TEST(Categories, OperationsRemapEveryBackground) {
  TBGCategories cats = Categories({"Generic", "Nature", "Cars", "Space"});
  TBGList lib(TBGList::Ownership::Owns);
  for (int c : {0, 1, 2, 3, 3, 2, 1}) lib.Add(Record("C:\\b" + std::to_string(lib.Count()) + ".jpg", c));
  auto namesOf = [&] {
    std::vector<std::string> out;
    for (TBGItem* item : lib) out.push_back(CategoryName(cats, item->Category));
    return out;
  };
  cats.Current = 3;
  DeleteCategory(cats, lib, 2);  // Cars
  EXPECT_EQ(cats.Count, 3);
  EXPECT_EQ(namesOf(),
            (std::vector<std::string>{"Generic", "Nature", "Generic", "Space", "Space", "Generic", "Nature"}));
  EXPECT_EQ(cats.Current, 2);
  EXPECT_EQ(CategoryCounts(lib, cats.Count), (std::vector<int>{3, 2, 2}));

  ExchangeCategories(cats, lib, 2, 1);  // Space up
  EXPECT_EQ(cats.Names[1].Text(), "Space");
  EXPECT_EQ(namesOf(),
            (std::vector<std::string>{"Generic", "Nature", "Generic", "Space", "Space", "Generic", "Nature"}));
  EXPECT_EQ(cats.Current, 1);
  ExchangeCategories(cats, lib, 0, 1);  // the first category never moves
  EXPECT_EQ(cats.Names[0].Text(), "Generic");

  DeleteCategory(cats, lib, 1);  // the current one
  EXPECT_EQ(cats.Current, 0);
  cats.Current = -1;
  DeleteCategory(cats, lib, 1);
  EXPECT_EQ(cats.Current, -1);
  EXPECT_EQ(cats.Count, 1);
  DeleteCategory(cats, lib, 0);  // permanent
  EXPECT_EQ(cats.Count, 1);
  for (TBGItem* item : lib) EXPECT_EQ(item->Category, 0);

  // The name rules, as the dialog applies them: "Generic" and a second one, "Nature".
  CreateCategory(cats, "Nature");
  struct Naming {
    const char* typed;
    int k;
    CategoryNaming::Outcome result;
    const char* name;
  } namings[] = {
      {"  Sky ", -1, CategoryNaming::Accepted, "Sky"},   {"   ", -1, CategoryNaming::Ignore, ""},
      {"NATURE", -1, CategoryNaming::Refused, "NATURE"}, {"Nature", 1, CategoryNaming::Ignore, "Nature"},  // unchanged
      {"nature", 1, CategoryNaming::Accepted, "nature"},  // its own name in another case
      {"generic", 1, CategoryNaming::Refused, "generic"}};
  for (const Naming& n : namings) {
    const CategoryNaming c = CheckCategoryName(cats, n.typed, n.k);
    EXPECT_EQ(std::make_pair(c.Result, c.Name), std::make_pair(n.result, std::string(n.name))) << n.typed;
  }
  EXPECT_EQ(CheckCategoryName(cats, "NATURE").Message, "Cannot name the category \"NATURE\". It already exists.");
  // Letters the code page lacks take more of the table's 30 bytes: 13 Greek ones fit with
  // the marker (29 bytes), 14 do not.
  std::string greek;
  for (int i = 0; i < 13; ++i) greek += "\xCE\xB8";
  EXPECT_EQ(CheckCategoryName(cats, greek).Result, CategoryNaming::Accepted);
  EXPECT_EQ(CheckCategoryName(cats, greek + "\xCE\xB8").Result, CategoryNaming::Refused);
  // Said as the name is typed, so that the box never closes on it.
  EXPECT_EQ(CategoryNameNote(greek + "  "), "");
  EXPECT_EQ(CategoryNameNote(greek + "\xCE\xB8"), "Too long for a category name.");
  EXPECT_EQ(CategoryNameNote(std::string(30, 'a')), "");
  DeleteCategory(cats, lib, 1);

  EXPECT_TRUE(CategoryNameTaken(cats, "GENERIC"));
  EXPECT_FALSE(CategoryNameTaken(cats, "GENERIC", 0));  // its own name in another case
  ASSERT_TRUE(CreateCategory(cats, std::string(35, 'x')));
  EXPECT_EQ(cats.Names[1].Text(), std::string(30, 'x'));
  while (cats.Count < kMaxCategories) CreateCategory(cats, "c" + std::to_string(cats.Count));
  EXPECT_FALSE(CreateCategory(cats, "one more"));
}

TEST(Options, ReverseAndShuffle) {
  for (int n : {5, 1}) {
    TBGList lib(TBGList::Ownership::Owns);
    for (int i = 0; i < n; ++i) lib.Add(Record("C:\\" + std::string(1, char('a' + i)) + ".jpg"));
    ReverseBackgrounds(lib, lib);
    std::vector<std::string> expected;
    for (int i = n - 1; i >= 0; --i) expected.push_back(std::string(1, char('a' + i)));
    EXPECT_EQ(Titles(lib), expected);
  }
  // Every order of 4 equally likely: a chi-square test over 24,000 shuffles (23 degrees of
  // freedom; 49.7 is the 0.1 % point).
  std::mt19937 rng(12345);
  std::map<std::vector<int>, int> seen;
  const int rounds = 24000;
  for (int r = 0; r < rounds; ++r) ++seen[ShuffleOrder(4, rng)];
  ASSERT_EQ(seen.size(), 24u);
  double chi = 0;
  for (const auto& [order, count] : seen) chi += (count - 1000.0) * (count - 1000.0) / 1000.0;
  EXPECT_LT(chi, 49.7);
}

TEST(Options, Statistics) {
  TBGCategories cats = Categories({"a=b", "a-b", "Other"});
  TBGList lib(TBGList::Ownership::Owns);
  lib.Add(Record("C:\\apple.jpg", 0, 10, 10, 1024000));
  lib.Add(Record("C:\\Avocado.png", 1, 10, 10, 2048000));
  lib.Add(Record("C:\\7up.bmp", 0, 10, 10, 3072000));
  TBGList cur;
  FilterByCategory(lib, cur, 1);
  const auto rows = OverviewRows(lib, cur, 2);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Total backgrounds", "3"},
                                                                     {"Total image size", "5.9 MB"},
                                                                     {"Total categories", "2"},
                                                                     {"", ""},
                                                                     {"Backgrounds in current list", "1"},
                                                                     {"Image size in current list", "2.0 MB"},
                                                                     {"", ""},
                                                                     {"Average image size", "2000 KB"},
                                                                     {"Average bgs per category", "1.5"}};
  EXPECT_EQ(rows, expected);
  TBGList empty;
  EXPECT_EQ(OverviewRows(empty, empty, 1)[7].second, "0 KB");

  using Counts = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(CountByKey(lib, StatsView::Categories, cats), (Counts{{"a-b", 3}}));
  TBGList far(TBGList::Ownership::Owns);  // category numbers far apart, as a damaged file may hold
  for (int32_t category : {1000000000, 0, 1000000000, -7}) far.Add(Record("C:\\f.jpg", category));
  EXPECT_EQ(CountByKey(far, StatsView::Categories, cats), (Counts{{CategoryName(cats, 1000000000), 3}, {"a-b", 1}}));
  // Dimensions and types are counted in the order each is first met.
  TBGList texts(TBGList::Ownership::Owns);
  for (const char* n : {"C:\\a.jpg", "C:\\b.png", "C:\\c.jpg", "C:\\d.jpg"}) texts.Add(Record(n, 0, 10, 10));
  texts[2]->Width = texts[2]->Height = 20;
  texts[3]->Width = 10, texts[3]->Height = 20;
  EXPECT_EQ(CountByKey(texts, StatsView::Dimensions, cats), (Counts{{"10 x 10", 2}, {"20 x 20", 1}, {"10 x 20", 1}}));
  EXPECT_EQ(CountByKey(texts, StatsView::ImageTypes, cats), (Counts{{"JPEG", 3}, {"PNG", 1}}));
  EXPECT_EQ(CountByKey(lib, StatsView::Titles, cats), (Counts{{"A", 2}, {"7", 1}}));
  TBGList sizes(TBGList::Ownership::Owns);
  for (int size : {50000, 102400, 1023999, 1024000}) sizes.Add(Record("C:\\s.jpg", 0, 1, 1, size));
  sizes.Add(Record("C:\\=x.jpg"));
  EXPECT_EQ(CountByKey(sizes, StatsView::ImageSizes, cats),
            (Counts{{"0~99 KB", 2}, {"100~199 KB", 1}, {"900~999 KB", 1}, {">999 KB", 1}}));
  EXPECT_EQ(CountByKey(sizes, StatsView::Titles, cats), (Counts{{"S", 4}, {"-", 1}}));

  const std::vector<PieSlice> slices = PieSlices({{"JPEG", 60}, {"PNG", 39}, {"GIF", 1}, {"", 1}});
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0].Label, "Others");
  EXPECT_EQ(slices[0].Value, 2);
  EXPECT_EQ(slices[2].Label, "JPEG");
  EXPECT_EQ(SliceMark(slices[2]), "JPEG: 60 (59.4%)");
  EXPECT_EQ(SliceMark({"PNG", 1234, 50}), "PNG: 1,234 (50%)");
}

}  // namespace
}  // namespace tap
