// A large PNG composed onto a 1920 x 1080 screen against the floor: a bare libpng decode
// of the same file (stdio reads, every row into one buffer, nothing else).
//   bench_png <picture.png> [benchmark flags]
#include <benchmark/benchmark.h>
#include <png.h>

#include "RatioReporter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "model/StdFileSystem.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"

namespace {

std::string g_png;

void BareLibpng(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(g_png.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!f || !png || !info || setjmp(png_jmpbuf(png))) {
      state.SkipWithError("not a readable PNG");
      png_destroy_read_struct(&png, &info, nullptr);
      if (f) std::fclose(f);
      break;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int p = 0; p < passes; ++p)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    benchmark::DoNotOptimize(row.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
  }
}

// On every core, as the wallpaper a user waits for is composed (the rows decoded ahead on
// a thread of their own), and on one, as the next one is composed ahead.
void Composed(benchmark::State& state) {
  tap::StdFileSystem fs;
  tap::SetDecodeThreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tap::TBitmap target;
    if (!tap::ComposePicture(fs, g_png, tap::bgpStretch, 1920, 1080, 0xFF000000u, target))
      state.SkipWithError("not a readable PNG");
  }
}

BENCHMARK(BareLibpng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Composed)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  g_png = tap::bench::TakeArguments(argc, argv, 1, "<picture.png>")[0];
  tap::bench::RatioReporter reporter;
  tap::bench::RunBenchmarks(argc, argv, reporter);
  double bare = 0;
  for (const auto& [name, s] : reporter.seconds)
    if (name.rfind("BareLibpng", 0) == 0) bare = s;
  for (const auto& [name, s] : reporter.seconds) {
    if (bare <= 0 || name.rfind("Composed/", 0) != 0) continue;
    const int threads = std::atoi(name.c_str() + 9);
    std::printf("Composed onto 1920 x 1080 on %d thread%s in %.0f ms, %.2fx the bare libpng decode's %.0f ms%s\n",
                threads, threads == 1 ? "" : "s", s * 1e3, s / bare, bare * 1e3, threads > 1 ? " (target: 1.05x)" : "");
  }
  benchmark::Shutdown();
  return 0;
}
