// The user file's index on a full board of 32,767 accounts: finding a name (and how many index
// records that reads), rebuilding the index, and the selection sort the rebuild's order is
// defined by, for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "board/board.h"
#include "board/user_file.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace tw::board {
namespace {

namespace fs = std::filesystem;

constexpr int kFullBoard = 32767;

// A name of 6 to 20 capital letters and blanks, different for every account.
std::string account_name(int number, std::mt19937& rng) {
  std::string name;
  const int length = 6 + static_cast<int>(rng() % 10);
  for (int i = 0; i < length; ++i)
    name += static_cast<char>('A' + rng() % 26);
  return name + " " + std::to_string(number);
}

class FullBoard {
 public:
  explicit FullBoard(int accounts) {
    dir_ = fs::temp_directory_path() / ("tarnwick-bench-users-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "DATA");
    pc_.dos().map_drive('C', dir_);
    std::mt19937 rng(1992);
    std::ofstream out(dir_ / "DATA" / "USERS.@SC", std::ios::binary);
    UserRecord record;
    for (int k = 1; k <= accounts; ++k) {
      names_.push_back(account_name(k, rng));
      record.name = names_.back();
      out << encode_record(record);
    }
    out.close();
    board_.files[FileNameTable::kUsers] = "C:\\DATA\\USERS.@SC";
    board_.files[FileNameTable::kAlphaIndex] = "C:\\DATA\\ALPHAUSR.@SC";
    board_.counters.user_count = static_cast<int16_t>(accounts);
    update_index(board_, 2);
  }
  ~FullBoard() {
    board_.open.close_all();
    fs::remove_all(dir_);
  }
  Board& board() { return board_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  static platform::Pc::Devices devices() {
    platform::Pc::Devices d;
    d.clock = std::make_unique<platform::VirtualClock>();
    return d;
  }
  fs::path dir_;
  platform::Pc pc_{devices()};
  serial::PortDriver port_{pc_};
  Board board_{pc_, port_};
  std::vector<std::string> names_;
};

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

std::vector<IndexEntry> unsorted_entries(int count) {
  std::mt19937 rng(1992);
  std::vector<IndexEntry> entries;
  for (int k = 1; k <= count; ++k)
    entries.push_back(IndexEntry{FixedText<30>(account_name(k, rng)), static_cast<int16_t>(k)});
  return entries;
}

void BM_StableSortNames(benchmark::State& state) {
  const std::vector<IndexEntry> start = unsorted_entries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<IndexEntry> entries = start;
    sort_index(entries);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_StableSortNames)->Arg(4096)->Arg(kFullBoard)->Unit(benchmark::kMillisecond);

// The selection sort: for each position the smallest remaining name is swapped into it.
void BM_SelectionSortNames(benchmark::State& state) {
  const std::vector<IndexEntry> start = unsorted_entries(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<IndexEntry> entries = start;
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
