#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "library/Thumbnails.h"
#include "model/Endian.h"
#include "render/BmpFile.h"

namespace tap {
namespace {

using test::MemoryFileSystem;

const std::string kCache = "C:\\D\\thumbs.cache";

TBitmap Solid(int w, int h, uint32_t colour) {
  TBitmap b;
  b.Resize(w, h, colour);
  return b;
}

// Kept from one opening to the next by path, size and time: the same stamp finds it, a
// changed file does not; a file dropped from the library leaves the cache file at the save.
TEST(ThumbnailCache, KeyedByPathAndStampAcrossOpenings) {
  MemoryFileSystem fs;
  const FileStamp a{1000, 7}, b{2000, 8};
  {
    ThumbnailCache cache(fs, kCache, 64, 1 << 20);
    cache.Put("C:\\P\\a.jpg", a, Solid(64, 48, RGBPixel(200, 10, 10)), false);
    cache.Put("C:\\P\\b.jpg", b, Solid(30, 64, RGBPixel(10, 200, 10)), false);
    cache.Put("C:\\P\\broken.jpg", FileStamp{5, 5}, TBitmap(), true);
    cache.Put("C:\\P\\gone.jpg", FileStamp{}, TBitmap(), true);  // no file: not stored
    cache.Save([](const std::string&) { return true; });
  }
  ThumbnailCache cache(fs, kCache, 64, 1 << 20);
  EXPECT_EQ(cache.StoredCount(), 3u);
  EXPECT_EQ(cache.Find("C:\\P\\a.jpg"), nullptr);  // nothing in memory yet
  const ThumbnailPtr t = cache.LoadStored("C:\\P\\a.jpg", a);
  ASSERT_TRUE(t);
  EXPECT_EQ(std::make_pair(t->Picture.Width, t->Picture.Height), std::make_pair(64, 48));
  EXPECT_NEAR(PixR(t->Picture.At(10, 10)), 200, 8);  // a JPEG of it
  EXPECT_EQ(cache.Find("C:\\P\\a.jpg"), t);
  EXPECT_TRUE(cache.LoadStored("C:\\P\\broken.jpg", FileStamp{5, 5})->Unreadable);
  for (const FileStamp& changed : {FileStamp{1001, 7}, FileStamp{1000, 9}})
    EXPECT_EQ(cache.LoadStored("C:\\P\\a.jpg", changed), nullptr);
  EXPECT_EQ(cache.LoadStored("C:\\P\\other.jpg", a), nullptr);

  // b changed on disk and was made again; a left the library.
  cache.Put("C:\\P\\b.jpg", FileStamp{2100, 9}, Solid(64, 20, RGBPixel(1, 2, 3)), false);
  TBGList library(TBGList::Ownership::Owns);
  for (const char* name : {"C:\\P\\b.jpg", "C:\\P\\broken.jpg"}) {
    auto item = std::make_unique<TBGItem>();
    item->FileName = name;
    library.Add(item.release());
  }
  SaveLibraryThumbnails(cache, library);
  ThumbnailCache again(fs, kCache, 64, 1 << 20);
  EXPECT_EQ(again.StoredCount(), 2u);
  EXPECT_EQ(again.LoadStored("C:\\P\\a.jpg", a), nullptr);
  EXPECT_EQ(again.LoadStored("C:\\P\\b.jpg", b), nullptr);
  ASSERT_TRUE(again.LoadStored("C:\\P\\b.jpg", FileStamp{2100, 9}));
  EXPECT_EQ(again.Find("C:\\P\\b.jpg")->Picture.Height, 20);
  // A thumbnail size other than the file's starts anew.
  ThumbnailCache larger(fs, kCache, 96, 1 << 20);
  EXPECT_EQ(larger.StoredCount(), 0u);
}

// A save adds what is new at the end of the file, leaving what it held where it is; once
// half of the file is no longer used it is written anew, only with what is used.
TEST(ThumbnailCache, SavesAppendUntilHalfIsDead) {
  MemoryFileSystem fs;
  auto save = [&](const std::vector<int>& made, int keepFrom) {
    ThumbnailCache cache(fs, kCache, 32, 1 << 20);
    for (int i : made)
      cache.Put("C:\\" + std::to_string(i), FileStamp{1, i}, Solid(32, 32, RGBPixel(uint8_t(i), 0, 0)), false);
    cache.Save([keepFrom](const std::string& path) { return std::stoi(path.substr(3)) >= keepFrom; });
    return fs.Get(kCache);
  };
  const std::string first = save({0, 1, 2, 3, 4, 5, 6, 7}, 0);
  const std::string second = save({8, 9}, 0);
  EXPECT_EQ(second.substr(0, first.size()), first);  // appended
  EXPECT_GT(second.size(), first.size());
  const std::string third = save({}, 7);  // six of ten dropped: more than half is dead
  EXPECT_LT(third.size(), first.size());
  ThumbnailCache cache(fs, kCache, 32, 1 << 20);
  EXPECT_EQ(cache.StoredCount(), 3u);
  for (int i : {7, 8, 9}) {
    const ThumbnailPtr t = cache.LoadStored("C:\\" + std::to_string(i), FileStamp{1, i});
    ASSERT_TRUE(t) << i;
    EXPECT_NEAR(PixR(t->Picture.At(5, 5)), i, 6);
  }
}

// A damaged or foreign cache file is no cache: nothing is read from it, and the next
// save replaces it.
TEST(ThumbnailCache, DamagedFilesAreStartedAnew) {
  MemoryFileSystem fs;
  {
    ThumbnailCache cache(fs, kCache, 64, 1 << 20);
    for (int i = 0; i < 5; ++i)
      cache.Put("C:\\P\\" + std::to_string(i) + ".png", FileStamp{uint64_t(i), 1}, Solid(8, 8, 0xFF808080u), false);
    cache.Save([](const std::string&) { return true; });
  }
  const std::string whole = fs.Get(kCache);
  const size_t trailer = whole.size() - 40;  // paths at, hashes at, count, live bytes, end magic
  const size_t hashesAt = static_cast<size_t>(GetLe(whole.data() + trailer + 8, 8));
  const std::string huge("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
  for (const std::string& bad :
       {whole.substr(0, whole.size() - 1), whole.substr(0, 20), std::string("garbage"),
        whole.substr(0, trailer - 6) + whole.substr(trailer),  // an entry cut short
        std::string(whole).replace(trailer, 8, huge),          // where the paths start
        std::string(whole).replace(trailer + 16, 8, huge),     // the count
        std::string(whole).replace(hashesAt, 16,
                                   whole.substr(hashesAt + 8, 8) + whole.substr(hashesAt, 8))}) {  // unsorted
    fs.Put(kCache, bad);
    ThumbnailCache cache(fs, kCache, 64, 1 << 20);
    EXPECT_EQ(cache.StoredCount(), 0u) << bad.size();
    EXPECT_EQ(cache.LoadStored("C:\\P\\1.png", FileStamp{1, 1}), nullptr);
    cache.Put("C:\\P\\x.png", FileStamp{9, 9}, Solid(8, 8, 0xFF000000u), false);
    cache.Save([](const std::string&) { return true; });
    EXPECT_EQ(ThumbnailCache(fs, kCache, 64, 1 << 20).StoredCount(), 1u);
  }
}

// A damaged entry of the index costs its own thumbnail only, which is made again; the
// next save leaves it out.
TEST(ThumbnailCache, ADamagedEntryLosesOnlyItsThumbnail) {
  MemoryFileSystem fs;
  {
    ThumbnailCache cache(fs, kCache, 64, 1 << 20);
    for (int i = 0; i < 300; ++i)
      cache.Put("C:\\P\\" + std::to_string(i) + ".png", FileStamp{uint64_t(i), 1}, Solid(8, 8, 0xFF808080u), false);
    cache.Save([](const std::string&) { return true; });
  }
  std::string file = fs.Get(kCache);
  const size_t trailer = file.size() - 40, count = 300;
  const size_t entriesAt = static_cast<size_t>(GetLe(file.data() + trailer + 8, 8)) + count * 8;
  const size_t damaged = entriesAt + 7 * 40;  // the eighth entry: where its thumbnail is, past the thumbnails
  const std::string name = file.substr(static_cast<size_t>(GetLe(file.data() + damaged, 8)),
                                       static_cast<size_t>(GetLe(file.data() + damaged + 8, 4)));
  file.replace(damaged + 28, 8, std::string("\xFF\xFF\xFF\x7F\x00\x00\x00\x00", 8));
  fs.Put(kCache, file);
  ThumbnailCache cache(fs, kCache, 64, 1 << 20);
  EXPECT_EQ(cache.StoredCount(), count);
  for (int i = 0; i < 300; ++i) {
    const std::string path = "C:\\P\\" + std::to_string(i) + ".png";
    EXPECT_EQ(cache.LoadStored(path, FileStamp{uint64_t(i), 1}) != nullptr, path != name) << path;
  }
  cache.Put("C:\\P\\new.png", FileStamp{1, 2}, Solid(8, 8, 0xFF000000u), false);
  cache.Save([](const std::string&) { return true; });
  EXPECT_EQ(ThumbnailCache(fs, kCache, 64, 1 << 20).StoredCount(), count);  // one dropped, one added
}

// A thumbnail in the file is never larger than the thumbnail's edge: one that says it is (a
// crafted file pointing at a camera photo) is not decoded, and is made again instead.
TEST(ThumbnailCache, AStoredPictureLargerThanAThumbnailIsNotDecoded) {
  MemoryFileSystem fs;
  {
    ThumbnailCache cache(fs, kCache, 64, 1 << 20);
    cache.Put("C:\\P\\fits.jpg", FileStamp{1, 1}, Solid(64, 40, 0xFF808080u), false);
    cache.Put("C:\\P\\large.jpg", FileStamp{2, 2}, Solid(65, 40, 0xFF808080u), false);
    cache.Put("C:\\P\\tall.jpg", FileStamp{3, 3}, Solid(20, 900, 0xFF808080u), false);
    cache.Save([](const std::string&) { return true; });
  }
  ThumbnailCache cache(fs, kCache, 64, 1 << 20);
  EXPECT_TRUE(cache.LoadStored("C:\\P\\fits.jpg", FileStamp{1, 1}));
  EXPECT_EQ(cache.LoadStored("C:\\P\\large.jpg", FileStamp{2, 2}), nullptr);
  EXPECT_EQ(cache.LoadStored("C:\\P\\tall.jpg", FileStamp{3, 3}), nullptr);
}

// Memory holds what was drawn last, up to its bound.
TEST(ThumbnailCache, MemoryIsBounded) {
  MemoryFileSystem fs;
  const size_t one = 32 * 32 * 4;
  ThumbnailCache cache(fs, kCache, 32, 10 * one + 200);
  for (int i = 0; i < 40; ++i) {
    cache.Put("C:\\" + std::to_string(i), FileStamp{1, int64_t{i} + 1}, Solid(32, 32, 0xFF000000u), false);
    cache.Find("C:\\0");  // drawn again and again
  }
  EXPECT_LE(cache.MemoryBytes(), 10 * one + 200);
  EXPECT_TRUE(cache.Find("C:\\0"));
  EXPECT_TRUE(cache.Find("C:\\39"));
  EXPECT_FALSE(cache.Find("C:\\1"));
  EXPECT_EQ(cache.PendingCount(), 40u);  // all still reach the file
}

// The workers make what is wanted: sound pictures at most the edge in size, a picture the
// decoders refuse and a missing file as unreadable; a changed file is made again.
TEST(ThumbnailLoader, MakesWhatIsWanted) {
  MemoryFileSystem fs;
  fs.Put("C:\\P\\wide.bmp", EncodeBmp(test::Pattern(400, 100)));
  fs.Put("C:\\P\\photo.jpg", test::MakeJpeg(test::Pattern(300, 300)));
  fs.Put("C:\\P\\broken.png", "\x89PNG\r\n\x1a\nrubbish");
  ThumbnailCache cache(fs, kCache, 64, 1 << 20);
  std::atomic<int> ready{0};
  {
    ThumbnailLoader loader(fs, cache, 2, 0xFFFFFFFFu, nullptr, [&] { ++ready; });
    loader.Want({"C:\\P\\wide.bmp", "C:\\P\\photo.jpg", "C:\\P\\broken.png", "C:\\P\\missing.gif"});
    for (int i = 0; i < 500 && !(ready == 4 && loader.Idle()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ready.load(), 4);
    loader.Want({"C:\\P\\wide.bmp"});  // already in memory: nothing to do
    EXPECT_TRUE(loader.Idle());
  }
  const ThumbnailPtr wide = cache.Find("C:\\P\\wide.bmp");
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::make_pair(wide->Picture.Width, wide->Picture.Height), std::make_pair(64, 16));
  EXPECT_EQ(cache.Find("C:\\P\\photo.jpg")->Picture.Width, 64);
  EXPECT_TRUE(cache.Find("C:\\P\\broken.png")->Unreadable);
  EXPECT_TRUE(cache.Find("C:\\P\\missing.gif")->Unreadable);
  cache.Save([](const std::string&) { return true; });

  // Opened again: the stored ones come from the cache file, the changed one is decoded.
  fs.Put("C:\\P\\wide.bmp", EncodeBmp(test::Pattern(100, 300)));  // another size: another stamp
  ThumbnailCache again(fs, kCache, 64, 1 << 20);
  ThumbnailLoader loader(fs, again, 1, 0xFFFFFFFFu, nullptr, nullptr);
  loader.Want({"C:\\P\\wide.bmp", "C:\\P\\photo.jpg"});
  for (int i = 0; i < 500 && !(again.Find("C:\\P\\wide.bmp") && again.Find("C:\\P\\photo.jpg")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(again.Find("C:\\P\\wide.bmp"));
  EXPECT_EQ(again.Find("C:\\P\\wide.bmp")->Picture.Height, 64);  // the new, upright one
  EXPECT_EQ(again.PendingCount(), 1u);                           // the photo was read, not made
}

TEST(ThumbnailView, RememberedInItsOwnFile) {
  MemoryFileSystem fs;
  EXPECT_FALSE(LoadThumbnailView(fs, "C:\\D\\"));
  SaveThumbnailView(fs, "C:\\D\\", true);
  EXPECT_TRUE(LoadThumbnailView(fs, "C:\\D\\"));
  SaveThumbnailView(fs, "C:\\D\\", false);
  EXPECT_FALSE(LoadThumbnailView(fs, "C:\\D\\"));
  fs.Put("C:\\D\\libview.cfg", "\x01\x02[View\nThumbnails=yes");
  EXPECT_FALSE(LoadThumbnailView(fs, "C:\\D\\"));
}

}  // namespace
}  // namespace tap
