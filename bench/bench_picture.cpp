// Reading a picture's size the quick way against decoding it whole, on the same file.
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

BENCHMARK(ReadInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(FullDecode)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <picture> [benchmark flags]\n", argv[0]);
    return 2;
  }
  g_picture = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  tap::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double info = reporter.seconds["ReadInfo"], full = reporter.seconds["FullDecode"];
  if (info > 0 && full > 0)
    std::printf("\nReadBGInfo %.3f ms, full decode %.1f ms: %.0fx faster (target: at least 100x)\n", info * 1e3,
                full * 1e3, full / info);
  benchmark::Shutdown();
  return 0;
}
