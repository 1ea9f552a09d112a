// The library window's thumbnails: the first screen of them from the cache file and from
// cold (decoded by the workers at the reduced scale), against the floor of decoding the
// same pictures at the same scale with libjpeg alone; and the memory the thumbnails hold.
//   bench_thumbs <scratch folder> [benchmark flags]
// The folder receives 48 camera-size JPEGs (4000 x 3000, made once) and a cache file of
// 100,000 thumbnails, as a library of 100,000 pictures leaves it.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "library/Thumbnails.h"
#include "model/StdFileSystem.h"
#include "render/JpegEncoder.h"
#include "render/PictureLoader.h"

namespace {

constexpr int kPictures = 48;     // different camera pictures on disk
constexpr int kLibrary = 100000;  // thumbnails in the cache file
constexpr int kFirstScreen = 40;  // what a maximised window shows at once
constexpr int kEdge = 128;
constexpr size_t kMemory = 48u << 20;

std::string g_folder;
std::vector<std::string> g_paths;  // kLibrary names; the first kPictures exist

std::string Picture(int i) { return g_folder + "IMG_" + std::to_string(1000 + i) + ".jpg"; }

// A photograph's worth of detail: smooth light with a fine texture, so the JPEG is of a
// camera's size and cost, not a flat colour's.
void MakePictures() {
  std::filesystem::create_directories(g_folder);
  for (int i = 0; i < kPictures; ++i) {
    if (std::filesystem::exists(Picture(i))) continue;
    tap::TBitmap p;
    p.Resize(4000, 3000);
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < p.Width; ++x) {
        const int n = ((x * 7919 + y * 104729 + i * 31) >> 3) & 31;
        p.Row(y)[x] = tap::RGBPixel(static_cast<uint8_t>((x / 16 + i * 9) % 200 + n),
                                    static_cast<uint8_t>((y / 12 + i * 5) % 200 + n),
                                    static_cast<uint8_t>((x + y) / 28 % 200 + n));
      }
    tap::StdFileSystem().WriteFile(Picture(i), tap::EncodeJpeg(p, 90));
  }
}

// The cache file a library of kLibrary pictures leaves once every thumbnail was made.
void MakeCacheFile(tap::IFileSystem& fs) {
  std::filesystem::remove(g_folder + tap::kThumbnailFileName);
  tap::ThumbnailCache cache(fs, g_folder + tap::kThumbnailFileName, kEdge, kMemory);
  tap::TBitmap thumb;
  for (int i = 0; i < kLibrary; ++i) {
    tap::FileStamp stamp{uint64_t(1000000 + i), int64_t(i)};
    if (i < kPictures) {
      stamp = *fs.Stamp(g_paths[i]);
      tap::LoadPictureFitted(fs, g_paths[i], kEdge, kEdge, 0xFFFFFFFFu, thumb);
    }
    cache.Put(g_paths[i], stamp, thumb, false);
  }
  cache.Save([](const std::string&) { return true; });
}

int Workers() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Opening the window again: the cache file's index, then the first screen's thumbnails,
// each file's stamp looked at as the workers do.
void FirstScreenFromCache(benchmark::State& state) {
  tap::StdFileSystem fs;
  for (auto _ : state) {
    tap::ThumbnailCache cache(fs, g_folder + tap::kThumbnailFileName, kEdge, kMemory);
    for (int i = 0; i < kFirstScreen; ++i)
      if (!cache.LoadStored(g_paths[i], *fs.Stamp(g_paths[i]))) state.SkipWithError("not in the cache file");
  }
}

// The first opening: the workers decode the first screen at the reduced scale.
void FirstScreenCold(benchmark::State& state) {
  tap::StdFileSystem fs;
  const std::vector<std::string> screen(g_paths.begin(), g_paths.begin() + kFirstScreen);
  for (auto _ : state) {
    std::filesystem::remove(g_folder + "cold.cache");
    tap::ThumbnailCache cache(fs, g_folder + "cold.cache", kEdge, kMemory);
    tap::ThumbnailLoader loader(fs, cache, Workers(), 0xFFFFFFFFu, nullptr, nullptr);
    loader.Want(screen);
    while (!loader.Idle()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!cache.Find(screen.back())) state.SkipWithError("not made");
  }
}

// The floor: libjpeg alone decoding each picture at the largest reduction that still
// covers the thumbnail, as djpeg -scale does, one after another on one core.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void OnJpegError(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }

bool DecodeAtScale(const std::string& data, std::vector<JSAMPLE>& row) {
  jpeg_decompress_struct d;
  JpegError err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&d, TRUE);
  d.scale_num = 1;
  d.scale_denom = 8;
  while (d.scale_denom > 1 && (d.image_width / d.scale_denom < kEdge || d.image_height / d.scale_denom < kEdge))
    d.scale_denom /= 2;
  jpeg_start_decompress(&d);
  row.resize(static_cast<size_t>(d.output_width) * d.output_components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

void DecodeFloor(benchmark::State& state) {
  tap::StdFileSystem fs;
  std::vector<JSAMPLE> row;
  for (auto _ : state)
    for (int i = 0; i < kFirstScreen; ++i)
      if (!DecodeAtScale(fs.ReadFile(g_paths[i % kPictures]), row)) state.SkipWithError("not decoded");
}

BENCHMARK(FirstScreenFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstScreenCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeFloor)->Unit(benchmark::kMillisecond);

// What memory holds of thumbnails, after as many were made as a scroll through a library
// of 100,000 makes: bounded by the cache's bound, whatever the library's size.
double HeldAfterScroll(tap::IFileSystem& fs, int made) {
  tap::ThumbnailCache cache(fs, g_folder + "scroll.cache", kEdge, kMemory);
  tap::TBitmap thumb;
  thumb.Resize(kEdge, kEdge * 3 / 4);
  for (int i = 0; i < made; ++i) cache.Put(g_folder + "S" + std::to_string(i), {1, i + 1}, thumb, false);
  const double held = static_cast<double>(cache.MemoryBytes());
  std::filesystem::remove(g_folder + "scroll.cache");
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  g_folder = tap::bench::TakeArguments(argc, argv, 1, "<scratch folder>")[0];
  if (!g_folder.empty() && g_folder.back() != '/') g_folder += '/';
  for (int i = 0; i < kLibrary; ++i) g_paths.push_back(Picture(i));
  MakePictures();
  tap::StdFileSystem fs;
  MakeCacheFile(fs);
  tap::bench::RatioReporter reporter;
  tap::bench::RunBenchmarks(argc, argv, reporter);
  const double cached = reporter.seconds["FirstScreenFromCache"], cold = reporter.seconds["FirstScreenCold/real_time"],
               floor = reporter.seconds["DecodeFloor"];
  std::printf("\nFirst screen (%d thumbnails) of a library of %d, from the cache file: %.1f ms (target: under 20 ms)\n",
              kFirstScreen, kLibrary, cached * 1e3);
  if (cold > 0 && floor > 0)
    std::printf(
        "From cold on %d workers: %.0f ms, %.2fx the one-core decode floor (%.0f ms; target: within 1.3x), "
        "%.2fx the floor shared by %d cores\n",
        Workers(), cold * 1e3, cold / floor, floor * 1e3, cold / (floor / Workers()), Workers());
  for (int made : {1000, 10000, 100000})
    std::printf("Thumbnails held in memory after %d were made: %.1f MB (bound %.0f MB)\n", made,
                HeldAfterScroll(fs, made) / 1048576.0, kMemory / 1048576.0);
  benchmark::Shutdown();
  return 0;
}
