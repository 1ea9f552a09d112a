// Loading and saving a library file of 100,000 records, each measured against reading and
// writing the same bytes raw in the same run. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "model/LibraryFile.h"
#include "model/StdFileSystem.h"

namespace {

constexpr int kRecords = 100000;

struct Fixture {
  std::string dir;
  std::string bytes;
  tap::StdFileSystem fs;
  tap::TBGList lib{tap::TBGList::Ownership::Owns};
  tap::TBGItem current;

  Fixture() {
    dir = (std::filesystem::temp_directory_path() / "tapestrel-bench").string() + "/";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kRecords; ++i) {
      auto* item = new tap::TBGItem;
      item->FileName = "C:\\Users\\Someone\\Pictures\\Holidays 2024\\IMG_" + std::to_string(100000 + i) + ".jpg";
      item->Category = i % 12;
      item->Width = 4000 + i % 97;
      item->Height = 3000 - i % 89;
      item->FileSize = 2000000 + i * 13;
      item->Position = static_cast<tap::TBGPos>(i % 7);
      lib.Add(item);
    }
    current = *lib[0];
    tap::SaveBGLib(fs, dir, lib, current);
    bytes = fs.ReadFile(dir + tap::kLibraryFileName);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void RawRead(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen((F().dir + tap::kLibraryFileName).c_str(), "rb");
    std::string data(F().bytes.size(), '\0');
    const size_t got = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
}

void LoadLibrary(benchmark::State& state) {
  for (auto _ : state) {
    tap::TBGList lib(tap::TBGList::Ownership::Owns);
    tap::TBGItem current;
    tap::LoadBGLib(F().fs, F().dir, lib, current);
    if (lib.Count() != kRecords) state.SkipWithError("wrong record count");
    state.PauseTiming();  // freeing the records belongs to shutdown, not to loading
    tap::FreeBGList(lib);
    state.ResumeTiming();
  }
}

void RawWrite(benchmark::State& state) {
  const std::string path = F().dir + "raw.cfg";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(F().bytes.data(), 1, F().bytes.size(), f);
    std::fclose(f);
  }
}

void SaveLibrary(benchmark::State& state) {
  for (auto _ : state) tap::SaveBGLib(F().fs, F().dir, F().lib, F().current);
}

BENCHMARK(RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveLibrary)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  F();
  tap::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* raw) {
    const auto a = reporter.seconds.find(ours), b = reporter.seconds.find(raw);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) return;
    std::printf("%-12s %8.2f ms = %5.1fx %s (target: at most 10x)\n", ours, a->second * 1e3, a->second / b->second, raw);
  };
  std::printf("\nLibrary file of %d records, %zu bytes:\n", kRecords, F().bytes.size());
  ratio("LoadLibrary", "RawRead");
  ratio("SaveLibrary", "RawWrite");
  benchmark::Shutdown();
  return 0;
}
