// Reading a picture's size the quick way, and its preview in the Settings dialog's box,
// against decoding it whole, on the same file.
//   bench_picture <picture> [benchmark flags]
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <map>
#include <string>

#include "model/BGInfo.h"
#include "model/StdFileSystem.h"
#include "render/PictureLoader.h"

namespace {

std::string g_picture;

void ReadInfo(benchmark::State& state) {
  tap::StdFileSystem fs;
  for (auto _ : state) {
    tap::TBGItem item;
    tap::ReadBGInfo(item, g_picture, fs);
    if (item.Width == 0) state.SkipWithError("picture not readable");
  }
}

void FullDecode(benchmark::State& state) {
  tap::StdFileSystem fs;
  for (auto _ : state) {
    tap::TBitmap bmp;
    if (!tap::LoadPicture(fs, g_picture, {}, bmp)) state.SkipWithError("picture not readable");
  }
}

// A preview box at 150 % scaling (about 600 x 250): the Settings dialog's favorite, the
// library window's and the wizard's previews all decode this way.
void FavoritePreview(benchmark::State& state) {
  tap::StdFileSystem fs;
  for (auto _ : state) {
    tap::TBitmap bmp;
    if (!tap::LoadPictureFitted(fs, g_picture, 600, 250, 0xFFF0F0F0u, bmp)) state.SkipWithError("picture not readable");
  }
}

BENCHMARK(ReadInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(FavoritePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(FullDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_picture = tap::bench::TakeArguments(argc, argv, 1, "<picture>")[0];
  tap::bench::RatioReporter reporter;
  tap::bench::RunBenchmarks(argc, argv, reporter);
  const double info = reporter.seconds["ReadInfo"], full = reporter.seconds["FullDecode"];
  if (info > 0 && full > 0)
    std::printf(
        "\nReadBGInfo (the wizard's preparation) %.3f ms, full decode %.1f ms: %.0fx faster (target: at least 100x)\n",
        info * 1e3, full * 1e3, full / info);
  const double preview = reporter.seconds["FavoritePreview"];
  if (preview > 0 && full > 0)
    std::printf("Preview (favorite, library, wizard) %.1f ms: %.2fx the full decode's time\n", preview * 1e3,
                preview / full);
  benchmark::Shutdown();
  return 0;
}
