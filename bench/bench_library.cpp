// Loading and saving a library file of 100,000 records, each measured against reading and
// writing the same bytes raw in the same run; and the library window's work on the same
// records (rebuilding the shown list, Find, a column sort, a drop of 1,000 rows) against
// one pass that reads every record's title. Prints the ratios at the end.
//   bench_library [--records=N] [benchmark options]     (100,000 records unless given)
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <malloc.h>
#include <string>

#include "library/LibraryLogic.h"
#include "model/BGInfo.h"
#include "model/LibraryFile.h"
#include "model/StdFileSystem.h"

namespace {

int g_records = 100000;  // --records

struct Fixture {
  std::string dir;
  std::string bytes;
  tap::StdFileSystem fs;
  tap::TBGList lib{tap::TBGList::Ownership::Owns};
  tap::TBGItem current;
  tap::TBGCategories categories;
  std::vector<tap::TBGItem*> loaded;  // the library's order as loaded

  void RestoreLoadedOrder() {
    for (int i = 0; i < lib.Count(); ++i) lib.Set(i, loaded[static_cast<size_t>(i)]);
  }

  Fixture() {
    dir = (std::filesystem::temp_directory_path() / "tapestrel-bench").string() + "/";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < g_records; ++i) {
      auto* item = new tap::TBGItem;
      // Names in no particular order, as a library filled over years has them.
      item->FileName = "C:\\Users\\Someone\\Pictures\\Holidays 2024\\IMG_" +
                       std::to_string(100000 + static_cast<int64_t>(i) * 7919 % g_records) + ".jpg";
      item->Category = i % 12;
      item->Width = 4000 + i % 97;
      item->Height = 3000 - i % 89;
      item->FileSize = 2000000 + i * 13;
      item->Position = static_cast<tap::TBGPos>(i % 7);
      tap::UpdateBGTexts(*item);
      lib.Add(item);
    }
    loaded.assign(lib.begin(), lib.end());
    for (int c = 0; c < 12; ++c) categories.Names[static_cast<size_t>(c)] = "Category " + std::to_string(c);
    categories.Count = 12;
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
    if (lib.Count() != g_records) state.SkipWithError("wrong record count");
    state.PauseTiming();  // freeing the records belongs to shutdown, not to loading
    tap::FreeBGList(lib);
    state.ResumeTiming();
  }
}

// The load a starting program makes: none of the heap's memory touched before (it is given
// back to the system first), and the heap the records take counted per record.
size_t g_bytesPerRecord = 0;
void LoadLibraryCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    tap::TBGList lib(tap::TBGList::Ownership::Owns);
    tap::TBGItem current;
    tap::LoadBGLib(F().fs, F().dir, lib, current);
    state.PauseTiming();
    if (lib.Count() != g_records) state.SkipWithError("wrong record count");
    g_bytesPerRecord = (mallinfo2().uordblks - before) / static_cast<size_t>(g_records);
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

// The floor of the window's work: one pass that reads every record's title.
void TitlePass(benchmark::State& state) {
  for (auto _ : state) {
    size_t total = 0;
    for (const tap::TBGItem* item : F().lib)
      for (char c : item->Title()) total += static_cast<unsigned char>(c);
    benchmark::DoNotOptimize(total);
  }
}

void RebuildCategory(benchmark::State& state) {
  tap::TBGList cur;
  for (auto _ : state) tap::FilterByCategory(F().lib, cur, 5);
}

void RebuildAll(benchmark::State& state) {
  tap::TBGList cur;
  for (auto _ : state) tap::FilterByCategory(F().lib, cur, -1);
}

void Find(benchmark::State& state) {
  tap::TBGList found;
  for (auto _ : state) tap::FindBackgrounds(F().lib, F().categories, "img_1", found);  // every title matches
}

const char* const kCaptions[] = {"Title", "Type", "Dimensions", "Size", "Category", "Position", "Path"};

// Sorts one after another, as the library window does, its sorter keeping its memory.
void Sort(benchmark::State& state) {
  const std::string caption = kCaptions[state.range(0)];
  state.SetLabel(caption);
  bool ascending = true;
  tap::ColumnSorter sorter;
  for (auto _ : state) {
    tap::ApplyOrder(F().lib, F().lib, sorter.Order(F().lib, tap::ColumnKindOf(caption), F().categories, ascending));
    ascending = !ascending;
  }
}

// The first sort after the library was loaded: the list in its order as loaded, and
// nothing of the sort's scratch memory touched yet (the heap's free memory is given back
// first, as a new process has none).
void SortCold(benchmark::State& state) {
  const std::string caption = kCaptions[state.range(0)];
  state.SetLabel(caption);
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    F().RestoreLoadedOrder();
    malloc_trim(0);
    tap::ColumnSorter sorter;
    state.ResumeTiming();
    tap::ApplyOrder(F().lib, F().lib, sorter.Order(F().lib, tap::ColumnKindOf(caption), F().categories, ascending));
    ascending = !ascending;
  }
}

// A sort from a list another column ordered, as after a click on a new column (Sort
// mostly times a second click on the same one, which turns the order round). The other is
// the dimensions (the title for them), whose order scatters the records over memory as
// every other column's does: the sizes would be the order they were made in.
void SortFromOther(benchmark::State& state) {
  const std::string caption = kCaptions[state.range(0)];
  state.SetLabel(caption);
  const tap::ColumnKind other = caption == "Dimensions" ? tap::ColumnKind::Title : tap::ColumnKind::Dimensions;
  tap::ColumnSorter sorter;
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    tap::ApplyOrder(F().lib, F().lib, sorter.Order(F().lib, other, F().categories, true));
    state.ResumeTiming();
    tap::ApplyOrder(F().lib, F().lib, sorter.Order(F().lib, tap::ColumnKindOf(caption), F().categories, ascending));
    ascending = !ascending;
  }
}

void Drop(benchmark::State& state) {
  std::vector<bool> selected(g_records);
  for (int i = 0; i < g_records; i += 100) selected[static_cast<size_t>(i)] = true;  // 1 % of the rows
  for (auto _ : state) tap::ApplyOrder(F().lib, F().lib, tap::DropOrder(selected, g_records / 2 + 1).Order);
}

// The statistics tab: the overview and every chart view of the whole library.
void Statistics(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tap::OverviewRows(F().lib, F().lib, F().categories.Count));
    for (const auto& counts : tap::CountAllViews(F().lib, F().categories))
      benchmark::DoNotOptimize(tap::PieSlices(counts));
  }
}

// The same right after a sort (the records scattered over memory, as the window has them)
// with none of the statistics' memory touched yet.
void StatisticsCold(benchmark::State& state) {
  tap::ColumnSorter sorter;
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    tap::ApplyOrder(F().lib, F().lib, sorter.Order(F().lib, tap::ColumnKind::Title, F().categories, ascending));
    ascending = !ascending;
    malloc_trim(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tap::OverviewRows(F().lib, F().lib, F().categories.Count));
    for (const auto& counts : tap::CountAllViews(F().lib, F().categories))
      benchmark::DoNotOptimize(tap::PieSlices(counts));
  }
}

BENCHMARK(RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLibraryCold)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(TitlePass)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Find)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(SortCold)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(SortFromOther)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(Drop)->Unit(benchmark::kMillisecond);
BENCHMARK(Statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(StatisticsCold)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--records=", 10) == 0 && std::atoi(argv[i] + 10) > 0) {
      g_records = std::atoi(argv[i] + 10);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  F();
  tap::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const std::string& ours, const char* raw, int target) {
    const auto a = reporter.seconds.find(ours), b = reporter.seconds.find(raw);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) return;
    std::printf("%-16s %8.2f ms = %5.1fx %s (target: at most %dx)\n", ours.c_str(), a->second * 1e3,
                a->second / b->second, raw, target);
  };
  std::printf("\nLibrary file of %d records, %zu bytes:\n", g_records, F().bytes.size());
  ratio("LoadLibrary", "RawRead", 10);
  ratio("LoadLibraryCold", "RawRead", 10);
  if (reporter.seconds.count("LoadLibraryCold"))
    std::printf(
        "Loaded cold: %.0f ns and %zu bytes of heap a record (target: the same time a record from 10,000 "
        "to 1,000,000 within 1.3x; under 150 bytes)\n",
        reporter.seconds["LoadLibraryCold"] * 1e9 / g_records, g_bytesPerRecord);
  ratio("SaveLibrary", "RawWrite", 2);
  std::printf("\nLibrary window on %d records, against one pass reading every title:\n", g_records);
  ratio("RebuildCategory", "TitlePass", 5);
  ratio("RebuildAll", "TitlePass", 5);
  ratio("Find", "TitlePass", 5);
  // At a million records, where neither fits in the caches; at 100,000 the title pass reads
  // records the caches still hold, and every ratio is larger.
  for (const char* sort : {"Sort/", "SortCold/", "SortFromOther/"})
    for (int i = 0; i < 7; ++i) ratio(sort + std::to_string(i), "TitlePass", g_records >= 1000000 ? 5 : 25);
  ratio("Drop", "TitlePass", 10);
  for (const char* run : {"Statistics", "StatisticsCold"})
    if (reporter.seconds.count(run))
      std::printf("%s, the overview and all six views%s: %.1f ms (target: at most 20 ms at 100,000)\n", run,
                  std::strcmp(run, "Statistics") == 0 ? "" : " right after a sort", reporter.seconds[run] * 1e3);
  benchmark::Shutdown();
  return 0;
}
