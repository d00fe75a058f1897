// The user file's index on a full board of 32,767 accounts: finding a name (and how many index
// records that reads), rebuilding the index, and the selection sort the rebuild's order is
// defined by, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "board/store_access.h"
#include "full_board.h"
#include "store/users/user_file.h"

namespace tw::board {
namespace {

void BM_FindUser(benchmark::State& state) {
  FullBoard full(kFullBoard);
  size_t next = 0;
  int most_reads = 0;
  int64_t reads = 0;
  int64_t lookups = 0;
  for (auto _ : state) {
    int n = 0;
    const int16_t found = find_user(full.board(), full.names()[next], &n);
    benchmark::DoNotOptimize(found);
    if (found != static_cast<int16_t>(next + 1)) state.SkipWithError("a name was not found");
    most_reads = std::max(most_reads, n);
    reads += n;
    ++lookups;
    next = (next + 7919) % full.names().size();
  }
  state.counters["most_index_reads"] = most_reads;
  state.counters["index_reads_per_find"] =
      static_cast<double>(reads) / static_cast<double>(std::max<int64_t>(lookups, 1));
}
BENCHMARK(BM_FindUser);

// Every name of the board looked up once: the largest number of index reads any name needs.
void BM_FindEveryUserOnce(benchmark::State& state) {
  FullBoard full(kFullBoard);
  int most_reads = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < full.names().size(); ++k) {
      int n = 0;
      benchmark::DoNotOptimize(find_user(full.board(), full.names()[k], &n));
      most_reads = std::max(most_reads, n);
    }
  }
  state.counters["most_index_reads"] = most_reads;
}
BENCHMARK(BM_FindEveryUserOnce)->Unit(benchmark::kMillisecond);

// The whole rebuild: the names read from the 50 MB user file, sorted, the index written.
void BM_IndexRebuild(benchmark::State& state) {
  FullBoard full(kFullBoard);
  for (auto _ : state)
    update_index(full.board(), 2);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

std::vector<store::IndexEntry> unsorted_entries(int count) {
  std::mt19937 rng(1992);
  std::vector<store::IndexEntry> entries;
  for (int k = 1; k <= count; ++k)
    entries.push_back(
        store::IndexEntry{store::FixedText<30>(account_name(k, rng)), static_cast<int16_t>(k)});
  return entries;
}

void BM_StableSortNames(benchmark::State& state) {
  const std::vector<store::IndexEntry> start = unsorted_entries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<store::IndexEntry> entries = start;
    store::sort_index(entries);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_StableSortNames)->Arg(4096)->Arg(kFullBoard)->Unit(benchmark::kMillisecond);

// The selection sort: for each position the smallest remaining name is swapped into it.
void BM_SelectionSortNames(benchmark::State& state) {
  const std::vector<store::IndexEntry> start = unsorted_entries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<store::IndexEntry> entries = start;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
      size_t smallest = i;
      for (size_t j = i + 1; j < entries.size(); ++j) {
        if (std::memcmp(entries[j].name.data(), entries[smallest].name.data(), 30) < 0) {
          smallest = j;
        }
      }
      std::swap(entries[i], entries[smallest]);
    }
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_SelectionSortNames)
    ->Arg(4096)
    ->Arg(kFullBoard)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw::board
