#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>

#include "AllocationCounter.h"
#include "MemoryFileSystem.h"
#include "Pictures.h"
#include "model/StdFileSystem.h"
#include "render/BmpFile.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap {
namespace {

constexpr uint32_t kDesk = RGBPixel(0, 0x80, 0x80);

TEST(AutoPosition, TheCasesThatDecideIt) {
  struct Case {
    int sW, sH, tW, tH;
    TBGPos mode;
  } cases[] = {
      {100, 100, 1024, 768, bgpTile},
      {400, 300, 1024, 768, bgpCenter},
      {800, 600, 1024, 768, bgpStretch},
      {1000, 400, 1024, 768, bgpAutoFit},
      {480, 300, 1600, 1200, bgpTile},    // 1600 x 0.3 is a little more than 480 in
                                          // extended precision
      {384, 300, 1280, 1024, bgpCenter},  // 1280 x 0.3 rounds to exactly 384
      {512, 384, 1024, 768, bgpCenter},   // exactly half is not more than half
      {513, 100, 1024, 768, bgpAutoFit},
      {307, 230, 1024, 768, bgpTile},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseAutoPosition(c.sW, c.sH, c.tW, c.tH), c.mode) << c.sW << "x" << c.sH;
}

TEST(AutoPosition, AutoFitByAspect) {
  EXPECT_EQ(ResolvePosition(bgpAuto, 1000, 400, 1024, 768), bgpFitToWidth);
  EXPECT_EQ(ResolvePosition(bgpAutoFit, 400, 1000, 1024, 768), bgpFitToHeight);
  EXPECT_EQ(ResolvePosition(bgpAutoFit, 1024, 768, 1024, 768), bgpFitToHeight);  // equal aspect
  EXPECT_EQ(ResolvePosition(bgpStretch, 1, 1, 1024, 768), bgpStretch);
}

TEST(Placement, RectanglesOfEachMode) {
  struct Case {
    TBGPos mode;
    int sW, sH, tW, tH;
    Placement want;
  } cases[] = {
      {bgpFitToWidth, 1000, 400, 1024, 768, {0, 179, 1024, 410, true, false, true}},
      {bgpFitToHeight, 400, 1000, 1024, 768, {358, 0, 307, 768, true, false, true}},
      {bgpCenter, 1025, 10, 1024, 768, {0, 379, 1025, 10, true, false, true}},  // -1 div 2 = 0
      {bgpCenter, 1026, 10, 1024, 768, {-1, 379, 1026, 10, true, false, true}},
      {bgpStretch, 5, 5, 1024, 768, {0, 0, 1024, 768, false, false, true}},
  };
  for (const Case& c : cases) {
    const Placement p = PlacePicture(c.mode, c.sW, c.sH, c.tW, c.tH);
    EXPECT_EQ(std::tie(p.X, p.Y, p.W, p.H, p.Fill), std::tie(c.want.X, c.want.Y, c.want.W, c.want.H, c.want.Fill))
        << int(c.mode) << " " << c.sW;
  }
  EXPECT_FALSE(PlacePicture(8, 1, 1, 2, 2).Draws);
}

// Fill: scaled by the larger fit factor to cover the screen, centred, the overflow cut
// evenly (the odd pixel at the far edge), checked against a reference in plain doubles.
TEST(Placement, FillCoversTheScreenAndCropsEvenly) {
  struct Case {
    const char* name;
    int sW, sH, tW, tH;
  } cases[] = {
      {"wide", 4000, 1000, 1920, 1080},
      {"tall", 1000, 4000, 1920, 1080},
      {"exact fit", 3840, 2160, 1920, 1080},
      {"same size", 1920, 1080, 1920, 1080},
      {"one pixel", 1, 1, 1920, 1080},
      {"odd overflow", 5, 2, 4, 4},
      {"portrait screen", 3000, 2000, 1080, 1920},
      {"nearly the screen's shape", 1001, 1000, 100, 100},
      {"a half to round", 7, 4, 10, 10},
  };
  for (const Case& c : cases) {
    const double scale = std::max(double(c.tW) / c.sW, double(c.tH) / c.sH);
    const int w = static_cast<int>(std::nearbyint(c.sW * scale)), h = static_cast<int>(std::nearbyint(c.sH * scale));
    const Placement p = PlacePicture(bgpFill, c.sW, c.sH, c.tW, c.tH);
    EXPECT_EQ(p.W, w) << c.name;
    EXPECT_EQ(p.H, h) << c.name;
    EXPECT_GE(p.W, c.tW) << c.name;
    EXPECT_GE(p.H, c.tH) << c.name;
    EXPECT_TRUE(p.W == c.tW || p.H == c.tH) << c.name;  // one side fits exactly
    EXPECT_EQ(p.X, -((p.W - c.tW) / 2)) << c.name;      // cut evenly
    EXPECT_EQ(p.Y, -((p.H - c.tH) / 2)) << c.name;
    EXPECT_TRUE(p.Draws && !p.Tile) << c.name;
  }
}

// Through the whole pipeline: a picture of six coloured columns filled onto a square
// shows the middle two, and onto a wide screen shows all six, scaled.
TEST(Compose, FillCropsTheOverflowEvenly) {
  test::MemoryFileSystem fs;
  TBitmap stripes;
  stripes.Resize(6, 2);
  const uint32_t colors[6] = {RGBPixel(255, 0, 0),   RGBPixel(0, 255, 0),   RGBPixel(0, 0, 255),
                              RGBPixel(255, 255, 0), RGBPixel(0, 255, 255), RGBPixel(255, 0, 255)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) stripes.Row(y)[x] = colors[x];
  fs.Put("C:\\stripes.bmp", EncodeBmp(stripes));
  TBitmap out;
  ASSERT_TRUE(ComposePicture(fs, "C:\\stripes.bmp", bgpFill, 2, 2, 0, out));
  EXPECT_EQ(out.Pixels, (PixelVector{colors[2], colors[3], colors[2], colors[3]}));
  ASSERT_TRUE(ComposePicture(fs, "C:\\stripes.bmp", bgpFill, 12, 3, 0, out));  // wider than the picture's shape
  EXPECT_EQ(out.Width, 12);
  EXPECT_EQ(out.Row(1)[0], colors[0]);
  EXPECT_EQ(out.Row(1)[11], colors[5]);
}

TBitmap Solid(int w, int h, uint32_t color) {
  TBitmap b;
  b.Resize(w, h);
  b.Fill(color);
  return b;
}

// Which rows of column x show the desktop colour, as [first, last) runs.
std::vector<std::pair<int, int>> DeskRuns(const TBitmap& t, int x) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < t.Height; ++y) {
    if (t.At(x, y) != kDesk) continue;
    if (!runs.empty() && runs.back().second == y)
      runs.back().second++;
    else
      runs.push_back({y, y + 1});
  }
  return runs;
}

TEST(Compose, FitToWidthThroughTheWholePipeline) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\wide.bmp", EncodeBmp(Solid(1000, 400, RGBPixel(255, 0, 0))));
  TBitmap t;
  ASSERT_TRUE(ComposePicture(fs, "C:\\p\\wide.bmp", bgpAuto, 1024, 768, kDesk, t));
  ASSERT_EQ(t.Width, 1024);
  ASSERT_EQ(t.Height, 768);
  using Runs = std::vector<std::pair<int, int>>;
  for (int x : {0, 500, 1023}) EXPECT_EQ(DeskRuns(t, x), (Runs{{0, 179}, {589, 768}}));
  EXPECT_EQ(t.At(0, 179), RGBPixel(255, 0, 0));
  EXPECT_EQ(t.At(1023, 588), RGBPixel(255, 0, 0));
}

TEST(Compose, StretchAndTileCoverEverything) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\tiny.bmp", EncodeBmp(test::Pattern(3, 2)));
  const TBitmap src = test::Pattern(3, 2);
  for (TBGPos mode : {bgpStretch, bgpTile}) {
    TBitmap t;
    ASSERT_TRUE(ComposePicture(fs, "C:\\p\\tiny.bmp", mode, 8, 5, kDesk, t));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        ASSERT_NE(t.At(x, y), kDesk) << int(mode) << " " << x << "," << y;
        if (mode == bgpTile) {
          ASSERT_EQ(t.At(x, y), src.At(x % 3, y % 2));
        }
      }
  }
}

TEST(Compose, CenterCutsAndShowsTheDesktopAround) {
  const TBitmap src = test::Pattern(4, 3);
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\small.bmp", EncodeBmp(src));
  TBitmap t;
  ASSERT_TRUE(ComposePicture(fs, "C:\\p\\small.bmp", bgpCenter, 7, 5, kDesk, t));  // at (1, 1)
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(t.At(x, y), inside ? src.At(x - 1, y - 1) : kDesk) << x << "," << y;
    }
  TBitmap narrow;
  ASSERT_TRUE(ComposePicture(fs, "C:\\p\\small.bmp", bgpCenter, 2, 3, kDesk, narrow));  // 4 on 2: x = -1
  EXPECT_EQ(narrow.At(0, 0), src.At(1, 0));
  EXPECT_EQ(narrow.At(1, 2), src.At(2, 2));
}

// A few bytes may declare a giant picture. Read row by row, it costs no more memory than
// the screen it is drawn on, in every mode, and a long panorama is a picture like any.
TEST(Compose, MemoryFollowsTheScreenNotThePicture) {
  const int side = static_cast<int>(std::min(16000.0, std::sqrt(static_cast<double>(kMaxPicturePixels))));
  test::GifFrame frame;
  frame.left = side / 2, frame.top = side / 2, frame.w = 2, frame.h = 2, frame.indexes = {1, 1, 1, 1};
  const std::string gif = test::MakeGif(side, side, {0xFF000000u, 0xFFFF0000u}, {frame});
  std::string rle("BM", 2);  // a run-length bitmap of side x side: one red run, then the end
  auto u32 = [&rle](uint32_t v) {
    for (int i = 0; i < 4; ++i) rle += static_cast<char>(v >> (8 * i));
  };
  u32(0), u32(0), u32(54 + 8);
  u32(40), u32(static_cast<uint32_t>(side)), u32(static_cast<uint32_t>(side)), u32(1 | 8 << 16), u32(1), u32(0);
  u32(2835), u32(2835), u32(2), u32(0), u32(0), u32(0x0000FF);
  rle += std::string("\x04\x01\x00\x01", 4);
  std::vector<uint32_t> rgba(31000 * 100, 0x00FF00FFu);  // green, opaque
  const std::string panorama = test::MakePng(31000, 100, rgba);

  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\canvas.gif", gif);
  fs.Put("C:\\p\\runs.bmp", rle);
  fs.Put("C:\\p\\panorama.png", panorama);
  const int64_t wholeCanvas = int64_t{side} * side * 4;
  for (const char* name : {"C:\\p\\canvas.gif", "C:\\p\\runs.bmp", "C:\\p\\panorama.png"}) {
    PictureInfo info;
    ASSERT_TRUE(ReadPictureInfo(fs, name, info)) << name;
    for (TBGPos mode : {bgpStretch, bgpAutoFit, bgpCenter, bgpTile}) {
      TBitmap target;
      test::ResetAllocationPeak();
      ASSERT_TRUE(ComposePicture(fs, name, mode, 320, 240, kDesk, target)) << name << " " << mode;
      const size_t peak = test::AllocationPeakSinceReset();
      if (!test::AllocationsCounted()) continue;
      // The target, the file, a few rows and the scaler's ring; never the whole picture.
      EXPECT_LT(peak, fs.Get(name).size() + 4 * 320 * 240 + (size_t{4} << 20)) << name << " " << mode;
      EXPECT_LT(static_cast<int64_t>(peak), wholeCanvas / 8) << name << " " << mode;
    }
  }
  // Held whole, the giant is refused; the panorama is not.
  TBitmap whole;
  EXPECT_EQ(DecodePicture(bgtGIF, gif, {}, whole), int64_t{side} * side <= kMaxWholePixels);
  ASSERT_TRUE(DecodePicture(bgtPNG, panorama, {}, whole));
  EXPECT_EQ(whole.At(30999, 99), RGBPixel(0, 255, 0));
}

// A PNG file is read piece by piece from the disk: composing one holds neither its
// pixels nor its bytes.
TEST(Compose, PngFilesAreReadPieceByPiece) {
  const int w = 2000, h = 2000;
  std::vector<uint32_t> rgba(size_t{w} * h);
  uint32_t seed = 12345;
  for (uint32_t& px : rgba) px = (seed = seed * 1664525u + 1013904223u) | 0xFF;  // noise: it hardly compresses
  const std::string png = test::MakePng(w, h, rgba);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tapestrel-compose-test";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "noise.png").string();
  StdFileSystem fs;
  fs.WriteFile(file, png);
  TBitmap target;
  test::ResetAllocationPeak();
  ASSERT_TRUE(ComposePicture(fs, file, bgpStretch, 64, 48, kDesk, target));
  if (test::AllocationsCounted()) {
    EXPECT_LT(test::AllocationPeakSinceReset(), png.size() / 8) << "of a " << png.size() << "-byte file";
  }
  PictureInfo info;
  test::ResetAllocationPeak();
  ASSERT_TRUE(ReadPictureInfo(fs, file, info));
  EXPECT_EQ(info.Width, w);
  if (test::AllocationsCounted()) {
    EXPECT_LT(test::AllocationPeakSinceReset(), png.size() / 8);
  }
  std::filesystem::remove_all(dir);
}

// A preview is shrunk to its box with its proportions kept (never enlarged), and a large
// JPEG is decoded at the reduced scale the box needs, not whole.
TEST(Preview, FitsTheBoxAtAReducedScale) {
  test::MemoryFileSystem fs;
  struct Case {
    int w, h, boxW, boxH, outW, outH;
  } cases[] = {{400, 100, 200, 150, 200, 50},
               {100, 400, 200, 150, 38, 150},
               {50, 40, 200, 150, 50, 40},
               {300, 225, 200, 150, 200, 150},
               {5000, 1, 200, 150, 200, 1}};
  for (const Case& c : cases) {
    const TBitmap pattern = test::Pattern(c.w, c.h);
    std::vector<uint32_t> rgba;
    for (uint32_t px : pattern.Pixels) rgba.push_back((px << 8) | 0xFF);
    fs.Put("C:\\p.png", test::MakePng(c.w, c.h, rgba));
    TBitmap out;
    ASSERT_TRUE(LoadPictureFitted(fs, "C:\\p.png", c.boxW, c.boxH, kDesk, out)) << c.w << "x" << c.h;
    EXPECT_EQ(std::make_pair(out.Width, out.Height), std::make_pair(c.outW, c.outH)) << c.w << "x" << c.h;
  }
  fs.Put("C:\\broken.png", "not a picture");
  TBitmap out;
  EXPECT_FALSE(LoadPictureFitted(fs, "C:\\broken.png", 200, 150, kDesk, out));
  EXPECT_EQ(out.Width, 0);

  const TBitmap photo = test::Pattern(2400, 1600);
  fs.Put("C:\\photo.jpg", test::MakeJpeg(photo));
  test::ResetAllocationPeak();
  ASSERT_TRUE(LoadPictureFitted(fs, "C:\\photo.jpg", 240, 180, kDesk, out));
  if (test::AllocationsCounted()) {
    EXPECT_LT(test::AllocationPeakSinceReset(), size_t{2400} * 1600 * 4 / 8);
  }
  EXPECT_EQ(std::make_pair(out.Width, out.Height), std::make_pair(240, 160));
}

// A picture of no pixels (a GIF may declare one) is nothing to repeat or stretch.
TEST(Compose, EmptyPictureDoesNotHangTheTiler) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\p\\empty.gif", test::MakeGif(0, 0, {RGBPixel(1, 2, 3)}, {}));
  for (TBGPos mode : {bgpTile, bgpStretch, bgpCenter}) {
    TBitmap t;
    if (ComposePicture(fs, "C:\\p\\empty.gif", mode, 4, 4, kDesk, t)) {
      EXPECT_EQ(t.Pixels, Solid(4, 4, kDesk).Pixels) << int(mode);
    }
  }
}

TEST(Scale, AveragesTheCoveredPixels) {
  TBitmap src;
  src.Resize(4, 1);
  const uint8_t v[] = {0, 100, 200, 250};
  for (int x = 0; x < 4; ++x) src.Row(0)[x] = RGBPixel(v[x], v[x], v[x]);
  TBitmap half = Solid(2, 1, 0);
  DrawScaled(src, half, 0, 0, 2, 1);
  EXPECT_EQ(half.At(0, 0), RGBPixel(50, 50, 50));
  EXPECT_EQ(half.At(1, 0), RGBPixel(225, 225, 225));

  TBitmap third = Solid(2, 1, 0);  // 3 -> 2: the middle pixel is split between both
  src.Resize(3, 1);
  const uint8_t w[] = {30, 90, 240};
  for (int x = 0; x < 3; ++x) src.Row(0)[x] = RGBPixel(w[x], 0, 0);
  DrawScaled(src, third, 0, 0, 2, 1);
  EXPECT_EQ(PixR(third.At(0, 0)), 50);   // (2 x 30 + 90) / 3
  EXPECT_EQ(PixR(third.At(1, 0)), 190);  // (90 + 2 x 240) / 3

  TBitmap big = Solid(3, 3, 0);  // enlarging repeats
  DrawScaled(Solid(1, 1, RGBPixel(9, 8, 7)), big, 0, 0, 3, 3);
  for (uint32_t p : big.Pixels) EXPECT_EQ(p, RGBPixel(9, 8, 7));

  TBitmap cut = Solid(2, 2, kDesk);  // drawn partly off the target
  DrawScaled(test::Pattern(8, 8), cut, -3, -3, 4, 4);
  EXPECT_NE(cut.At(0, 0), kDesk);
  EXPECT_EQ(cut.At(1, 1), kDesk);
}

// Records what the composition asks of the desktop.
class FakeDesktop : public IDesktop {
 public:
  int ScreenWidth() override { return 64; }
  int ScreenHeight() override { return 48; }
  uint32_t DesktopColor() override { return kDesk; }
  void ApplyWallpaper(const std::string& path, bool tiled) override {
    applied.push_back(path);
    tiledAt.push_back(tiled);
  }
  std::vector<bool> tiledAt;
  std::vector<std::string> applied;
};

TEST(Compose, WallpaperIsSavedThenInstalledAndABadPictureChangesNothing) {
  test::MemoryFileSystem fs;
  FakeDesktop desk;
  fs.Put("C:\\p\\a.bmp", EncodeBmp(test::Pattern(16, 12)));
  TBGItem item;
  item.FileName = "C:\\p\\a.bmp";
  TBGSetting settings;
  EXPECT_TRUE(ComposeWallpaper(item, settings, "C:\\d\\", fs, desk, {}).empty());
  const std::string bmp = fs.Get("C:\\d\\bgfile.bmp");
  EXPECT_EQ(bmp.size(), 54u + 64 * 3 * 48);
  EXPECT_EQ(desk.applied, std::vector<std::string>{"C:\\d\\bgfile.bmp"});

  fs.Put("C:\\p\\fake.jpg", EncodeBmp(test::Pattern(4, 4)));  // a bitmap named .jpg
  item.FileName = "C:\\p\\fake.jpg";
  const auto notices = ComposeWallpaper(item, settings, "C:\\d\\", fs, desk, {});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Title, "Background Error");
  EXPECT_EQ(notices[0].Text,
            "The background \"fake.jpg\" is not valid.\rPlease check the file and replace it with "
            "another one.");
  EXPECT_EQ(fs.Get("C:\\d\\bgfile.bmp"), bmp);
  EXPECT_EQ(desk.applied.size(), 1u);

  ApplyWallpaper(true, "C:\\d\\", desk);
  EXPECT_EQ(desk.applied.back(), "");
}

// A wallpaper composed from the top is written at its places in the file: on the disk the
// same bytes as in memory; a write that fails part-way (a full disk, a stop asked for)
// leaves the old file and no copy, and is told of the file itself.
TEST(Compose, AWallpaperWrittenAtItsPlacesOnTheDisk) {
  const std::string dir = ::testing::TempDir() + "tapestrel-placed-" + std::to_string(::getpid()) + "/";
  StdFileSystem disk;
  disk.CreateDirectories(dir);
  const std::string picture = EncodeBmp(test::NoisyPattern(300, 211));
  disk.WriteFile(dir + "a.bmp", picture);
  test::MemoryFileSystem memory;
  memory.Put("C:\\a.bmp", picture);
  FixedDesktop desk({{0, 0, 257, 190}}, kDesk);
  TBGItem item;
  item.Position = bgpCenter;
  item.FileName = dir + "a.bmp";
  ASSERT_TRUE(ComposeWallpaperFile({&item}, TBGSetting{}, TMonitorSetting{}, dir + "bgfile.bmp", disk, desk, {}).Written);
  item.FileName = "C:\\a.bmp";
  ASSERT_TRUE(ComposeWallpaperFile({&item}, TBGSetting{}, TMonitorSetting{}, "C:\\bgfile.bmp", memory, desk, {}).Written);
  EXPECT_EQ(disk.ReadFile(dir + "bgfile.bmp"), memory.Get("C:\\bgfile.bmp"));

  // Out of order, with a gap that reads as zeros.
  std::unique_ptr<IFileWriter> file = disk.OpenWrite(dir + "placed");
  file->WriteAt(6, "tail");
  file->WriteAt(0, "he");
  file->Finish();
  EXPECT_EQ(disk.ReadFile(dir + "placed"), std::string("he\0\0\0\0tail", 10));

  memory.Put("C:\\bgfile.bmp", "before");
  memory.unwritable.insert("c:\\bgfile.bmp.tmp");
  try {
    ComposeWallpaperFile({&item}, TBGSetting{}, TMonitorSetting{}, "C:\\bgfile.bmp", memory, desk, {});
    ADD_FAILURE() << "written on a full disk";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"C:\\bgfile.bmp\".");
  }
  memory.unwritable.clear();
  std::atomic<bool> stop{false};
  StoppableFileSystem stoppable(disk, stop);
  file = stoppable.OpenWrite(dir + "stopped");
  file->WriteAt(0, "x");
  stop = true;
  EXPECT_THROW(file->WriteAt(1, "y"), EFileError);
  EXPECT_THROW(file->Finish(), EFileError);
  file.reset();
  EXPECT_EQ(memory.Get("C:\\bgfile.bmp"), "before");
  EXPECT_FALSE(memory.Has("C:\\bgfile.bmp.tmp"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tap
