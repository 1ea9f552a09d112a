// The library's search of a folder tree and its update of records, on a generated tree of
// 20,000 small pictures of the four types (some folders deep, some files too small, some
// not pictures), each measured against a plain walk of the same tree that reads the first
// 4 KB of every file (the floor); and the start-up walk of a watched folder, against a walk
// that only lists the tree when every picture is known already. Prints the ratios at the end.
//   bench_search [benchmark flags]
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Pictures.h"
#include "library/FolderWatch.h"
#include "library/Workers.h"
#include "model/StdFileSystem.h"
#include "render/BmpFile.h"

namespace {

namespace stdfs = std::filesystem;
constexpr int kPictures = 20000;

// The tree, made once and kept in the build folder.
std::string Tree() {
  static const std::string root = [] {
    const stdfs::path dir = stdfs::current_path() / "bench-search-tree";
    const stdfs::path done = dir / "complete";
    if (stdfs::exists(done)) return dir.string();
    stdfs::remove_all(dir);
    tap::TBitmap pattern = tap::test::Pattern(24, 24);
    std::vector<uint32_t> rgba;
    for (uint32_t px : pattern.Pixels) rgba.push_back((px << 8) | 0xFF);
    const std::string kinds[] = {
        tap::EncodeBmp(pattern), tap::test::MakePng(24, 24, rgba), tap::test::MakeJpeg(pattern),
        tap::test::MakeGif(24, 24, {0xFF000000u, 0xFFFF8000u}, {{0, 0, 24, 24, std::vector<uint8_t>(24 * 24, 1)}})};
    const char* exts[] = {".bmp", ".png", ".jpg", ".gif"};
    for (int i = 0; i < kPictures; ++i) {
      // Folders ten deep for one picture in eight, else two levels.
      stdfs::path folder = dir / ("f" + std::to_string(i % 40)) / ("g" + std::to_string(i % 13));
      if (i % 8 == 0)
        for (int d = 0; d < 8; ++d) folder /= "deep" + std::to_string(d);
      stdfs::create_directories(folder);
      std::ofstream(folder / ("p" + std::to_string(i) + exts[i % 4]), std::ios::binary) << kinds[i % 4];
      if (i % 10 == 0) std::ofstream(folder / ("tiny" + std::to_string(i) + ".bmp"), std::ios::binary) << "BM";
      if (i % 10 == 5) std::ofstream(folder / ("notes" + std::to_string(i) + ".txt")) << "not a picture";
    }
    std::ofstream(done) << "";
    return dir.string();
  }();
  return root;
}

std::string ProgramPath(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The floor: every file of the tree opened and its first 4 KB read.
void PlainWalk(benchmark::State& state) {
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    size_t bytes = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(Tree())) {
      if (!e.is_regular_file()) continue;
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      if (!f) continue;
      bytes += std::fread(buffer.data(), 1, buffer.size(), f);
      std::fclose(f);
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// The floor of a watched folder's walk when nothing is new: the tree listed, nothing read.
void PlainListing(benchmark::State& state) {
  for (auto _ : state) {
    size_t files = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(Tree())) files += e.is_regular_file() ? 1 : 0;
    benchmark::DoNotOptimize(files);
  }
}

tap::TSearchBGFlags Flags(bool update) {
  tap::TSearchBGFlags flags;
  flags.Path = ProgramPath(Tree());
  flags.MinSize = 16;  // the "tiny" files are smaller
  flags.UpdateExisting = update;
  return flags;
}

void SearchIntoEmpty(benchmark::State& state) {
  tap::StdFileSystem fs;
  for (auto _ : state) {
    tap::TBGList lib(tap::TBGList::Ownership::Owns);
    tap::SearchMonitor monitor;
    tap::RunSearch(Flags(false), lib, fs, monitor);
    if (monitor.Snapshot().Added != kPictures) state.SkipWithError("not every picture was added");
    state.PauseTiming();
    tap::FreeBGList(lib);
    state.ResumeTiming();
  }
}

void SearchAgainUpdating(benchmark::State& state) {
  tap::StdFileSystem fs;
  tap::TBGList lib(tap::TBGList::Ownership::Owns);
  tap::SearchMonitor first;
  tap::RunSearch(Flags(false), lib, fs, first);
  for (auto _ : state) {
    tap::SearchMonitor monitor;
    tap::RunSearch(Flags(true), lib, fs, monitor);
    if (monitor.Snapshot().Updated != kPictures) state.SkipWithError("not every picture was updated");
  }
}

void UpdateRecords(benchmark::State& state) {
  tap::StdFileSystem fs;
  tap::TBGList lib(tap::TBGList::Ownership::Owns);
  tap::SearchMonitor first;
  tap::RunSearch(Flags(false), lib, fs, first);
  const std::vector<tap::TBGItem*> items(lib.begin(), lib.end());
  for (auto _ : state) {
    tap::UpdateMonitor monitor;
    tap::RunUpdate(items, fs, monitor);
  }
}

// The start-up walk of the tree as a watched folder: into an empty library (every picture
// read, as the search reads), and with every picture known already (the usual start).
void WatchedFolderStart(benchmark::State& state, bool known) {
  tap::StdFileSystem fs;
  tap::TBGList lib(tap::TBGList::Ownership::Owns);
  if (known) {
    tap::SearchMonitor first;
    tap::RunSearch(Flags(false), lib, fs, first);
  }
  tap::TWatchedFolders folders;
  folders.Folders.push_back({tap::NormalizeFolder(ProgramPath(Tree())), "", tap::bgpAuto, true, false});
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    tap::FolderWatchRules rules(folders, "C:\\Data\\");
    const tap::WatchOutcome out = rules.Rescan(0, fs, tap::LibraryNames(lib), stop);
    if (static_cast<int>(out.Add.size()) != (known ? 0 : kPictures)) state.SkipWithError("wrong pictures added");
  }
}
void WatchedFolderStartNew(benchmark::State& state) { WatchedFolderStart(state, false); }
void WatchedFolderStartKnown(benchmark::State& state) { WatchedFolderStart(state, true); }

BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainListing)->Unit(benchmark::kMillisecond);
BENCHMARK(WatchedFolderStartNew)->Unit(benchmark::kMillisecond);
BENCHMARK(WatchedFolderStartKnown)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchIntoEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAgainUpdating)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("Tree: %s\n", Tree().c_str());
  tap::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double floor = reporter.seconds["PlainWalk"];
  std::printf("\n%d pictures, against a walk reading 4 KB of every file (%.1f ms):\n", kPictures, floor * 1e3);
  for (const char* name : {"SearchIntoEmpty", "SearchAgainUpdating", "UpdateRecords"}) {
    const double t = reporter.seconds[name];
    if (floor > 0 && t > 0) std::printf("%-20s %8.1f ms = %4.2fx (target: at most 2x)\n", name, t * 1e3, t / floor);
  }
  const double listing = reporter.seconds["PlainListing"];
  const double startNew = reporter.seconds["WatchedFolderStartNew"],
               startKnown = reporter.seconds["WatchedFolderStartKnown"];
  if (floor > 0 && startNew > 0)
    std::printf("%-24s %8.1f ms = %4.2fx the reading walk (target: at most 2x)\n", "WatchedFolderStartNew",
                startNew * 1e3, startNew / floor);
  if (listing > 0 && startKnown > 0)
    std::printf("%-24s %8.1f ms = %4.2fx a listing of the tree (%.1f ms; target: a few times)\n",
                "WatchedFolderStartKnown", startKnown * 1e3, startKnown / listing, listing * 1e3);
  benchmark::Shutdown();
  return 0;
}
