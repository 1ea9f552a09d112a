#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "MemoryFileSystem.h"
#include "app/Changer.h"
#include "library/FolderWatch.h"
#include "library/LibraryLogic.h"
#include "library/Workers.h"
#include "model/BGInfo.h"
#include "model/Mailbox.h"
#include "model/StdFileSystem.h"
#include "Pictures.h"

namespace tap {
namespace {

namespace stdfs = std::filesystem;

// A readable bitmap, padded with zeros to the size asked for (0: as it comes).
std::string Bitmap(int w, int h, size_t size = 0) {
  TBitmap p;
  p.Resize(w, h, RGBPixel(10, 120, 200));
  std::string bytes = EncodeBmp(p);
  if (size > bytes.size()) bytes.resize(size, '\0');
  return bytes;
}

// A folder tree on the real disk, removed at the end; paths in the program's form.
class Tree {
 public:
  Tree() : root_(stdfs::temp_directory_path() / ("tapestrel-search-" + std::to_string(::getpid()))) {
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
  }
  ~Tree() { stdfs::remove_all(root_); }
  void Put(const std::string& relative, const std::string& data) {
    const stdfs::path p = root_ / relative;  // relative with "/"
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
  // With backslashes, as the program writes paths (the file system turns them round).
  std::string Path(const std::string& relative = "") const {
    std::string p = (root_ / relative).string();
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }

 private:
  stdfs::path root_;
};

std::vector<std::string> Names(const TBGList& list) {
  std::vector<std::string> out;
  for (const TBGItem* item : list) out.push_back(FileNameOnly(item->FileName));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Search, PathsAndTheStatusLine) {
  const std::pair<const char*, const char*> paths[] = {
      {"  c:/Pics//2005/ ", "c:\\Pics\\2005\\"},
      {"\\\\server\\\\share\\\\x", "\\\\server\\share\\x"},
      {"C:\\", "C:\\"},
      {"", ""},
  };
  for (const auto& [in, out] : paths) EXPECT_EQ(NormalizeSearchPath(in), out) << in;
  const std::string s55(55, 'a'), s70 = std::string(30, 'x') + std::string(20, 'm') + std::string(20, 'z');
  EXPECT_EQ(ShortenForDisplay(s55), s55);
  EXPECT_EQ(ShortenForDisplay(s70), std::string(30, 'x') + "......" + std::string(20, 'z'));
  EXPECT_EQ(ShortenForDisplay(std::string(56, 'b')).size(), 56u);

  for (const char* name : {".", "..", "Recycled", "RECYCLER", "System Volume Information"})
    EXPECT_FALSE(IsSearchableFolder({name, true})) << name;
  EXPECT_TRUE(IsSearchableFolder({"Recycled pictures", true}));
  EXPECT_FALSE(IsSearchableFolder({"pics", false}));
  EXPECT_FALSE(IsSearchableFolder({"loop", true, true}));  // a junction or link
}

// The pictures of a tree are added once, in category 0 with the chosen position; the
// recycle bin is not entered, small files and non-pictures are left, a known picture met
// in another letter case is read again under its name on disk.
TEST(Search, AddsUpdatesAndCounts) {
  Tree tree;
  tree.Put("A.JPG.bmp", Bitmap(8, 8, 10240));  // exactly the limit: taken
  tree.Put("small.bmp", Bitmap(8, 8, 10239));
  tree.Put("c.txt", "text");
  tree.Put("Recycled/inside.bmp", Bitmap(8, 8, 20000));
  tree.Put("deep/er/b.png.bmp", Bitmap(9, 9, 20000));
  tree.Put("deep/broken.jpg", std::string(20000, 'x'));
  tree.Put("deep/Sun.bmp", Bitmap(30, 20, 20000));
  TBGList lib(TBGList::Ownership::Owns);
  auto* known = new TBGItem;
  known->FileName = tree.Path("DEEP/SUN.BMP");
  known->Category = 3;
  lib.Add(known);

  StdFileSystem fs;
  TSearchBGFlags flags;
  flags.Path = tree.Path();
  flags.Position = bgpTile;
  SearchMonitor monitor;
  EXPECT_TRUE(RunSearch(flags, lib, fs, monitor));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"A.JPG.bmp", "Sun.bmp", "b.png.bmp"}));
  EXPECT_EQ(lib[0], known);
  EXPECT_EQ(known->FileName, tree.Path("deep/Sun.bmp"));  // the case met on disk
  EXPECT_EQ(known->Width, 30);
  EXPECT_EQ(known->Category, 3);
  for (int i = 1; i < lib.Count(); ++i) {
    EXPECT_EQ(lib[i]->Category, 0);
    EXPECT_EQ(lib[i]->Position, bgpTile);
  }
  const SearchProgress p = monitor.Snapshot();
  // Entries: 5 in the root (Recycled among them), 3 in deep, 1 in er; not Recycled's own.
  EXPECT_EQ(p.Total, 9);
  EXPECT_EQ(p.Processed, 9);
  EXPECT_EQ(p.Added, 2);
  EXPECT_EQ(p.Updated, 1);
  EXPECT_EQ(p.Unreadable, 1);

  // Again, without the limit and without updating: only the small one is new.
  flags.SkipSmall = false;
  flags.UpdateExisting = false;
  SearchMonitor again;
  EXPECT_TRUE(RunSearch(flags, lib, fs, again));
  EXPECT_EQ(lib.Count(), 4);
  EXPECT_EQ(again.Snapshot().Added, 1);
  EXPECT_EQ(again.Snapshot().Updated, 0);

  SearchMonitor stopped;
  stopped.RequestStop();
  EXPECT_FALSE(RunSearch(flags, lib, fs, stopped));

  SearchMonitor missing;
  flags.Path = tree.Path("no such folder");
  EXPECT_TRUE(RunSearch(flags, lib, fs, missing));
  EXPECT_EQ(missing.Snapshot().Total, 0);
}

// A file that cannot be read is left out alone: the pictures after it in its folder are
// still added.
TEST(Search, AnUnreadableFileKeepsTheRestOfItsFolder) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\P\\a.bmp", Bitmap(8, 8, 20000));
  fs.Put("C:\\P\\b.bmp", Bitmap(8, 8, 20000));
  fs.Put("C:\\P\\c.bmp", Bitmap(8, 8, 20000));
  fs.unreadable.insert("c:\\p\\b.bmp");
  TBGList lib(TBGList::Ownership::Owns);
  TSearchBGFlags flags;
  flags.Path = "C:\\P";
  SearchMonitor monitor;
  EXPECT_TRUE(RunSearch(flags, lib, fs, monitor));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"a.bmp", "c.bmp"}));
  EXPECT_EQ(monitor.Snapshot().Unreadable, 1);
}

// A link back to a folder above is not followed, so the search ends.
TEST(Search, ALoopingLinkIsNotFollowed) {
  Tree tree;
  tree.Put("sub/pic.bmp", Bitmap(8, 8, 20000));
  std::error_code ec;
  std::string target = tree.Path(), link = tree.Path("sub/loop");
  for (std::string* s : {&target, &link})
    for (char& c : *s)
      if (c == '\\') c = '/';
  stdfs::create_directory_symlink(target, link, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  StdFileSystem fs;
  TBGList lib(TBGList::Ownership::Owns);
  TSearchBGFlags flags;
  flags.Path = tree.Path();
  SearchMonitor monitor;
  EXPECT_TRUE(RunSearch(flags, lib, fs, monitor));
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_EQ(monitor.Snapshot().Total, 3);  // sub, pic.bmp, loop
}

// A file whose name cannot be stored (and has no short name) is left out, and counted
// for the search's end, not passed over without a word.
TEST(Search, NamesThatCannotBeStoredAreCounted) {
  class LostNames : public test::MemoryFileSystem {
   public:
    std::vector<DirEntry> ListFolder(const std::string& folder) override {
      std::vector<DirEntry> out = MemoryFileSystem::ListFolder(folder);
      DirEntry lost;
      lost.Name = "??.jpg";
      lost.NameLost = true;
      out.push_back(lost);
      lost.Name = "??.txt";  // not a picture: not counted
      out.push_back(lost);
      return out;
    }
  } fs;
  fs.Put("C:\\pics\\fine.bmp", Bitmap(12, 8, 20000));
  TSearchBGFlags flags;
  flags.Path = "C:\\pics";
  TBGList lib(TBGList::Ownership::Owns);
  SearchMonitor monitor;
  EXPECT_TRUE(RunSearch(flags, lib, fs, monitor));
  EXPECT_EQ(Names(lib), std::vector<std::string>{"fine.bmp"});
  EXPECT_EQ(monitor.Snapshot().NamesLost, 1);
  EXPECT_EQ(NamesLostText(monitor.Snapshot()),
            "1 picture(s) left out: their names are not valid text. Rename them to add them.");
  EXPECT_EQ(NamesLostText(SearchProgress{}), "");
}

TEST(Update, RereadsInOrderAndStops) {
  test::MemoryFileSystem fs;
  std::vector<std::unique_ptr<TBGItem>> owned;
  std::vector<TBGItem*> items;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "C:\\u" + std::to_string(i) + ".bmp";
    if (i != 1) fs.Put(name, Bitmap(10 + i, 5));  // the second one is gone from the disk
    owned.push_back(std::make_unique<TBGItem>());
    owned.back()->FileName = name;
    owned.back()->Width = owned.back()->Height = 99;
    items.push_back(owned.back().get());
  }
  UpdateMonitor monitor;
  RunUpdate(items, fs, monitor);
  EXPECT_EQ(items[0]->Width, 10);
  EXPECT_EQ(items[1]->Width, 0);
  EXPECT_EQ(items[2]->Width, 12);
  const std::pair<UpdateProgress, const char*> texts[] = {{{1, 3}, "Updating background 1 of 3... (33.3% done)"},
                                                          {{2, 3}, "Updating background 2 of 3... (66.7% done)"},
                                                          {{3, 3}, "Updating background 3 of 3... (100.0% done)"}};
  for (const auto& [p, text] : texts) EXPECT_EQ(UpdateInfoText(p), text);
  EXPECT_EQ(monitor.Snapshot().Done, 3);

  UpdateMonitor stopped;
  stopped.RequestStop();
  items[0]->Width = 99;
  RunUpdate(items, fs, stopped);
  EXPECT_EQ(items[0]->Width, 99);
}

// A file system whose first look at one file waits until the test opens the gate, so that
// the user-interface thread can act exactly while a worker reads that file.
class GatedFileSystem : public test::MemoryFileSystem {
 public:
  explicit GatedFileSystem(std::string gated) : gated_(LowerAscii(gated)) {}
  void WaitUntilReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return reached_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::optional<uint64_t> FileSize(const std::string& path) override {
    Gate(path);
    return MemoryFileSystem::FileSize(path);
  }
  std::unique_ptr<IFileReader> OpenRead(const std::string& path) override {
    Gate(path);
    return MemoryFileSystem::OpenRead(path);
  }
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override {
    Gate(path);
    return MemoryFileSystem::ReadFile(path, maxBytes);
  }

 private:
  void Gate(const std::string& path) {
    if (LowerAscii(path) != gated_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  std::string gated_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false, open_ = false;
};

// The user's choices made while a worker reads a record's file (a position from the tray,
// a category) are not put back when the worker writes the facts it read.
// A worker's results reach the window thread through a mailbox: the window is told once
// each time the box fills, takes the latest result once, and after closing hears nothing.
TEST(Concurrency, AMailboxTellsOnceAFillingAndNothingOnceClosed) {
  int told = 0;
  Mailbox<int> box([&told] { ++told; });
  EXPECT_FALSE(box.Take());
  EXPECT_TRUE(box.Post(1));
  EXPECT_TRUE(box.Post(2));  // not taken yet: replaced, and nobody told twice
  EXPECT_EQ(told, 1);
  EXPECT_EQ(box.Take(), 2);
  EXPECT_FALSE(box.Take());
  EXPECT_TRUE(box.Post(3));
  EXPECT_EQ(told, 2);
  box.Close();
  EXPECT_FALSE(box.Post(4));
  EXPECT_FALSE(box.Take());
  EXPECT_EQ(told, 2);
  // A queue of results: each change adds to what waits, told once until taken.
  Mailbox<std::vector<int>> queue([&told] { ++told; });
  queue.Change([](std::vector<int>& v) { v.push_back(1); });
  queue.Change([](std::vector<int>& v) { v.push_back(2); });
  EXPECT_EQ(told, 3);
  EXPECT_EQ(queue.Take(), (std::vector<int>{1, 2}));

  // A worker posting while the window takes: every filling told, the last value arrives.
  std::atomic<int> fillings{0};
  box.Open([&fillings] { ++fillings; });
  std::thread worker([&box] {
    for (int i = 1; i <= 20000; ++i) box.Post(i);
  });
  int taken = 0, last = 0;
  while (last != 20000) {
    if (const std::optional<int> v = box.Take()) {
      EXPECT_GT(*v, last);
      last = *v;
      ++taken;
    }
  }
  worker.join();
  EXPECT_EQ(fillings.load(), taken);
}

TEST(Concurrency, ChoicesMadeWhileAWorkerReadsAreKept) {
  for (bool search : {false, true}) {
    SCOPED_TRACE(search ? "search" : "update");
    const std::string name = "C:\\pics\\Sea.bmp";
    GatedFileSystem fs(name);
    fs.Put(name, Bitmap(40, 30));
    TBGList lib(TBGList::Ownership::Owns);
    auto* record = new TBGItem;
    record->FileName = "c:\\PICS\\sea.bmp";
    UpdateBGTexts(*record);
    lib.Add(record);
    TBGList current;
    FilterByCategory(lib, current, -1);
    TBGItem shown = *record;

    std::thread worker([&] {
      if (search) {
        TSearchBGFlags flags;
        flags.Path = "C:\\pics";
        SearchMonitor monitor;
        RunSearch(flags, lib, fs, monitor);
      } else {
        UpdateMonitor monitor;
        RunUpdate({record}, fs, monitor);
      }
    });
    fs.WaitUntilReached();
    EXPECT_TRUE(SetCurrentPosition(shown, current, bgpTile));  // "Switch Background Position"
    {
      RecordsLock lock;
      record->Category = 3;
    }
    fs.Open();
    worker.join();
    EXPECT_EQ(lib.Count(), 1);
    EXPECT_EQ(record->Position, bgpTile);
    EXPECT_EQ(record->Category, 3);
    EXPECT_EQ(DimText(*record), "40 x 30");                            // the facts from the file did arrive
    EXPECT_EQ(record->FileName, search ? name : "c:\\PICS\\sea.bmp");  // the case met on disk
  }
}

// The end of the session stops every running worker and waits for it, whoever started
// it: the record being read is finished, no later one is touched.
TEST(Concurrency, TheSessionsEndStopsAndWaitsForEveryWorker) {
  GatedFileSystem fs("C:\\0.bmp");
  std::vector<std::unique_ptr<TBGItem>> owned;
  std::vector<TBGItem*> items;
  for (int i = 0; i < 4; ++i) {
    fs.Put("C:\\" + std::to_string(i) + ".bmp", Bitmap(10 + i, 5));
    owned.push_back(std::make_unique<TBGItem>());
    owned.back()->FileName = "C:\\" + std::to_string(i) + ".bmp";
    items.push_back(owned.back().get());
  }
  UpdateMonitor monitor;
  auto worker = std::make_unique<RecordWorker>();
  worker->Start([&] { RunUpdate(items, fs, monitor); },
                [&] {
                  monitor.RequestStop();
                  fs.Open();
                });
  fs.WaitUntilReached();
  RecordWorker::StopAndJoinAll();
  EXPECT_FALSE(worker->Joinable());
  EXPECT_EQ(monitor.Snapshot().Done, 1);
  EXPECT_EQ(items[0]->Width, 10);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(items[static_cast<size_t>(i)]->Width, 0) << i;
  RecordWorker::StopAndJoinAll();  // none left: nothing to do
}

// The workers against the user-interface thread's readers (row painting, the window's
// counts): run under ThreadSanitizer in its own tree.
TEST(Concurrency, WorkersAgainstReaders) {
  Tree tree;
  for (int i = 0; i < 120; ++i)
    tree.Put("d" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".bmp", Bitmap(8 + i % 5, 8, 12000));
  StdFileSystem fs;
  TBGList lib(TBGList::Ownership::Owns);
  for (int i = 0; i < 60; ++i) {  // half of them known already
    auto* item = new TBGItem;
    item->FileName = tree.Path("d" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".bmp");
    lib.Add(item);
  }
  TBGList shown;
  FilterByCategory(lib, shown, -1);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    size_t seen = 0;
    while (!done) {
      RecordsLock lock;
      seen += static_cast<size_t>(lib.Count());
      for (int row = 0; row < shown.Count(); ++row)
        seen += ColumnText(*shown[row], ColumnKind::Dimensions, TBGCategories{}).size();
    }
    EXPECT_GT(seen, 0u);
  });
  TSearchBGFlags flags;
  flags.Path = tree.Path();
  SearchMonitor monitor;
  std::thread worker([&] { RunSearch(flags, lib, fs, monitor); });
  while (monitor.Snapshot().Processed < 3) std::this_thread::yield();  // the dialog's timer
  worker.join();
  EXPECT_EQ(lib.Count(), 120);
  UpdateMonitor update;
  std::vector<TBGItem*> items(lib.begin(), lib.end());
  std::thread updater([&] { RunUpdate(items, fs, update); });
  while (update.Snapshot().Done < static_cast<int>(items.size()) / 2) std::this_thread::yield();
  updater.join();
  done = true;
  reader.join();
  EXPECT_EQ(update.Snapshot().Done, 120);
}

// The folder watch's worker (the library's names read under the lock, its folder walked,
// changed files settled) against the window putting the outcomes into the library and
// filtering the current list, and the changer copying records under the lock: every
// picture once, the records of files gone removed.
TEST(Concurrency, TheFolderWatchAgainstTheWindowAndTheChanger) {
  Tree tree;
  auto picture = [&](int i) { return tree.Path("w/p" + std::to_string(i) + ".bmp"); };
  for (int i = 0; i < 80; ++i) tree.Put("w/p" + std::to_string(i) + ".bmp", Bitmap(8, 8));
  StdFileSystem fs;
  TBGList lib(TBGList::Ownership::Owns), current;
  for (int i = 0; i < 20; ++i) lib.Add(new TBGItem{picture(i), 0, 8, 8, 1, bgpAuto});
  for (int i = 0; i < 10; ++i)
    lib.Add(new TBGItem{tree.Path("w/gone" + std::to_string(i) + ".bmp"), 0, 8, 8, 1, bgpAuto});
  FilterByCategory(lib, current, -1);
  TWatchedFolders folders;
  folders.Folders.push_back({NormalizeFolder(tree.Path("w")), "", bgpTile, true, true});
  std::mutex handedMutex;
  std::vector<WatchOutcome> handed;
  std::atomic<bool> watching{true}, done{false};
  std::thread watch([&] {
    FolderWatchRules rules(folders, tree.Path("data"));
    const std::atomic<bool> stop{false};
    uint64_t now = 0;
    for (int round = 0; round < 5; ++round) {
      LibraryNames names;
      {
        RecordsLock lock;
        names = LibraryNames(lib);
      }
      WatchOutcome walked = rules.Rescan(0, fs, names, stop);
      for (int i = 70; i < 80; ++i) rules.Take({WatchEvent::Modified, picture(i)}, now);
      now += FolderWatchRules::kSettleMs;
      WatchOutcome settled = rules.Settle(now, fs, names);
      std::lock_guard<std::mutex> lock(handedMutex);
      handed.push_back(std::move(walked));
      handed.push_back(std::move(settled));
    }
    watching = false;
  });
  std::thread changer([&] {
    size_t copied = 0;
    while (!done) {
      RecordsLock lock;
      for (int row = 0; row < current.Count(); ++row) copied += TBGItem(*current[row]).FileName.size();
    }
    EXPECT_GT(copied, 0u);
  });
  for (;;) {
    const bool last = !watching;
    std::vector<WatchOutcome> taken;
    {
      std::lock_guard<std::mutex> lock(handedMutex);
      taken.swap(handed);
    }
    for (const WatchOutcome& out : taken) {
      ApplyWatchOutcome(lib, current, out, TBGCategories{});
      FilterByCategory(lib, current, -1);
    }
    if (last) break;
    std::this_thread::yield();
  }
  watch.join();
  done = true;
  changer.join();
  EXPECT_EQ(lib.Count(), 80);
  EXPECT_EQ(current.Count(), 80);
}

}  // namespace
}  // namespace tap
