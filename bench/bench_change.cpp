// "Change Background" from the command to the wallpaper call, with the next wallpaper
// composed ahead and without, on a 1920 x 1080 screen with the calendar off:
//   bench_change <24-MP JPEG> <16000 x 16000 PNG> <work folder> [benchmark flags]
// With it prepared, the change checks what the wallpaper was made from (the pictures'
// stamps and the settings) and renames the file; without, it decodes and composes.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <thread>

#include "app/Changer.h"
#include "model/StdFileSystem.h"
#include "Pictures.h"
#include "render/Compose.h"
#include "render/PictureLoader.h"

namespace {

std::string g_photo, g_png, g_tile, g_work;

tap::FixedDesktop Screen() { return tap::FixedDesktop({{0, 0, 1920, 1080}}, 0xFF000000u); }

tap::TBGItem Record(const std::string& file, tap::TBGPos position) {
  tap::TBGItem r;
  r.FileName = file;
  r.Position = position;
  return r;
}

// Composed as today, at the change.
void Compose(benchmark::State& state, const std::string& file, tap::TBGPos position) {
  tap::StdFileSystem fs;
  tap::FixedDesktop desk = Screen();
  const tap::TBGItem record = Record(file, position);
  for (auto _ : state)
    if (!tap::ComposeWallpaper(record, tap::TBGSetting{}, g_work, fs, desk, {}).empty())
      state.SkipWithError("picture not readable");
}

// Composed ahead (untimed), then the change: the key checked, the file renamed, installed.
void Prepared(benchmark::State& state, const std::string& file, tap::TBGPos position) {
  tap::StdFileSystem fs;
  tap::FixedDesktop desk = Screen();
  const tap::TBGItem record = Record(file, position);
  const tap::TBGSetting setting;
  const tap::TMonitorSetting monitors;
  const tap::DesktopState desktop{1920, 1080, 32, 46000, desk.Monitors()};
  const std::string next = g_work + tap::kNextWallpaperFileName, shown = g_work + tap::kWallpaperFileName;
  for (auto _ : state) {
    state.PauseTiming();
    const tap::WallpaperKey made =
        tap::MakeWallpaperKey({&record}, setting, monitors, desktop, 0xFF000000u, 96, g_work, fs);
    if (!tap::ComposeWallpaperFile({&record}, setting, monitors, next, fs, desk, {}).Written)
      state.SkipWithError("picture not readable");
    state.ResumeTiming();
    if (tap::MakeWallpaperKey({&record}, setting, monitors, desktop, 0xFF000000u, 96, g_work, fs) != made)
      state.SkipWithError("key changed");
    fs.MoveReplace(next, shown);
    desk.ApplyWallpaper(shown, false);
  }
}

void ComposeJpeg(benchmark::State& s) { Compose(s, g_photo, tap::bgpFill); }
void PreparedJpeg(benchmark::State& s) { Prepared(s, g_photo, tap::bgpFill); }
void ComposePng(benchmark::State& s) { Compose(s, g_png, tap::bgpStretch); }
void PreparedPng(benchmark::State& s) { Prepared(s, g_png, tap::bgpStretch); }
void ComposeTile(benchmark::State& s) { Compose(s, g_tile, tap::bgpTile); }
void PreparedTile(benchmark::State& s) { Prepared(s, g_tile, tap::bgpTile); }

BENCHMARK(ComposeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(PreparedJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposePng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PreparedPng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ComposeTile)->Unit(benchmark::kMillisecond);
BENCHMARK(PreparedTile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto args = tap::bench::TakeArguments(argc, argv, 3, "<photo.jpg> <huge.png> <work folder>");
  g_photo = args[0];
  g_png = args[1];
  g_work = args[2] + "/";
  g_tile = g_work + "tile-96x64.bmp";
  {
    tap::TBitmap tile;
    tile.Resize(96, 64, tap::RGBPixel(90, 120, 150));
    tap::StdFileSystem().WriteFile(g_tile, tap::EncodeBmp(tile));
  }
  // A change is composed on the thread the user waits on, which decodes on every core.
  tap::SetDecodeThreads(static_cast<int>(std::thread::hardware_concurrency()));
  tap::bench::RatioReporter reporter;
  tap::bench::RunBenchmarks(argc, argv, reporter);
  std::printf("\nFrom the command to the wallpaper call (target: 50 ms or less with the next one prepared)\n");
  // A benchmark's name may carry its settings ("/iterations:2") after the function's.
  auto seconds = [&](const std::string& name) {
    for (const auto& [run, s] : reporter.seconds)
      if (run == name || run.rfind(name + "/", 0) == 0) return s;
    return 0.0;
  };
  for (const char* what : {"Jpeg", "Png", "Tile"}) {
    const double composed = seconds(std::string("Compose") + what);
    const double prepared = seconds(std::string("Prepared") + what);
    if (composed > 0 && prepared > 0)
      std::printf("  %-5s composed %8.1f ms, prepared %6.2f ms: %.4fx\n", what, composed * 1e3, prepared * 1e3,
                  prepared / composed);
  }
  const auto size = tap::StdFileSystem().FileSize(g_work + tap::kWallpaperFileName);
  std::printf(
      "Disk: one more screen-sized bitmap, %.1f MB at 1920 x 1080. Memory between changes: none (the\n"
      "prepared wallpaper is only a file); the worker's peak is a composition's (bench/compose.sh).\n",
      size ? static_cast<double>(*size) / 1e6 : 0.0);
  benchmark::Shutdown();
  return 0;
}
