// The file section at size: one shared location of 50,000 files under 100 directories of 500
// records (a tenth of the files missing on disk, a tenth with names in mixed case there). Each
// command is timed against the plain work it cannot avoid, measured in the same iteration:
// reading every file list once and listing the location once.
//   W  the compiled list of every file (FILELIST.TXT), then Q at the protocol menu
//   F  a search that matches nothing
//   G  the global newscan, the last 50 files of each directory new (5,000 rows)
//   U  an upload's duplicate search for a name no directory holds (it stops at local mode)
//   S  sorting every directory by name, and by date
// The board runs as a local call on a headless PC whose clock moves only while the board waits;
// the caller types the script's next key each time it does.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "scratch_dir.h"
#include "serial/port_driver.h"
#include "store/files/file_records.h"
#include "store/new_board.h"
#include "store/system/system_counters.h"
#include "xferbase/directory_utility.h"
#include "xferbase/listings.h"
#include "xferbase/open_area.h"
#include "xferbase/upload.h"

namespace tw::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 100;
constexpr int kPerDirectory = 500;

class LargeBoard {
 public:
  LargeBoard() {
    const fs::path twbbs = scratch_.path() / "TWBBS";
    const fs::path files = twbbs / "FILES";
    const fs::path big = files / "BIG";
    fs::create_directories(big);
    fs::create_directories(twbbs / "DATA");
    fs::create_directories(twbbs / "BATCH");
    config_ = store::new_board_config();
    std::string directory_list;
    store::DirRecord sysop;
    sysop.name = "The SYSOP directory!";
    sysop.title_file = "DIR.1";
    sysop.location = config_.file_directory + "SYSOP\\";
    sysop.download_level = 99;
    directory_list += store::encode_record(sysop);
    int32_t serial = 0;
    for (int d = 0; d < kDirectories; ++d) {
      store::DirRecord dir;
      dir.name = "Directory " + std::to_string(d + 2);
      dir.title_file = "DIR." + std::to_string(d + 2);
      dir.location = config_.file_directory + "BIG\\";
      dir.file_count = kPerDirectory;
      dir.max_files = 500;
      std::string list;
      for (int k = 0; k < kPerDirectory; ++k) {
        const int n = d * kPerDirectory + k;
        char name[16];
        std::snprintf(name, sizeof name, "f%05d.zip", n);
        store::FileRecord file;
        file.file_name = name;
        file.description = "File number " + std::to_string(n) + " of the big location";
        file.long_description = "*-*";
        file.uploader = "Somebody  (#2)";
        file.serial = ++serial;
        list += store::encode_record(file);
        if (n % 10 == 3) continue;  // a tenth missing on disk
        std::string on_disk = name;
        if (n % 10 == 7) on_disk[0] = 'F', on_disk[6] = 'Z';  // a tenth in mixed case
        std::ofstream(big / on_disk, std::ios::binary) << std::string(100 + n % 900, 'x');
      }
      dir.newest_serial = serial;
      directory_list += store::encode_record(dir);
      std::ofstream(files / ("DIR." + std::to_string(d + 2)), std::ios::binary) << list;
    }
    std::ofstream(twbbs / "DATA" / "DIRDATA.@SC", std::ios::binary) << directory_list;
    counters_ = store::new_board_counters();
    counters_.directory_count = kDirectories + 1;
    counters_.directory_id_counter = kDirectories + 1;
    counters_.file_serial = serial;
    std::ofstream(twbbs / "BBSDATA.@SC", std::ios::binary)
        << store::format_system_counters(counters_);

    platform::Pc::Devices devices;
    platform::ScriptedWait& scripted = platform::simulate_time(devices);
    pc_ = std::make_unique<platform::Pc>(std::move(devices));
    // The caller types one key each time the board waits; with none left, time passes.
    scripted.set_idle_handler([this, clock = &scripted.clock()](int timeout_ms) {
      if (!script_.empty()) {
        pc_->keyboard().type(script_.substr(0, 1));
        script_.erase(0, 1);
      } else if (timeout_ms >= 0) {
        clock->advance_ms(timeout_ms);
      } else {
        throw std::logic_error("the board waits for a key the script does not have");
      }
    });
    pc_->dos().map_drive('C', scratch_.path());
    pc_->dos().set_current_drive('C');
    (void)pc_->dos().change_directory("\\TWBBS");
    port_ = std::make_unique<serial::PortDriver>(*pc_);
  }
  ~LargeBoard() {
    port_.reset();
    pc_.reset();
  }

  // A board for one command: the caller at level 99, a local call, no pauses; the last 50 files
  // of each directory are new.
  std::unique_ptr<board::Board> board() {
    auto b = std::make_unique<board::Board>(*pc_, *port_);
    b->config = config_;
    b->counters = counters_;
    b->files[store::FileNameTable::kCounters] = "\\TWBBS\\BBSDATA.@SC";
    b->files[store::FileNameTable::kBatch] = "C:\\TWBBS\\BATCH\\";
    b->files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
    b->user.security_level = 99;
    b->user.page_length = 0;
    b->user.ansi = 1;
    b->call.user_name = "Sysop";
    b->call.account_number = 1;
    b->call.file_mark = counters_.file_serial - 50 * kDirectories;  // mixed below
    return b;
  }
  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  void script(std::string keys) { script_ = std::move(keys); }

 private:
  bench::ScratchDir scratch_{"files"};
  store::BoardConfig config_;
  store::SystemCounters counters_;
  std::unique_ptr<platform::Pc> pc_;
  std::unique_ptr<serial::PortDriver> port_;
  std::string script_;
};

// The plain work: every file list read once, record by record, and the location listed once.
double baseline_seconds(LargeBoard& large) {
  auto b = large.board();
  const auto start = std::chrono::steady_clock::now();
  xferbase::FileArea area(*b);
  store::load_directories(area);
  size_t names = 0;
  for (int16_t n = 1; n <= b->counters.directory_count; ++n) {
    store::open_file_list(area, n);
    for (int16_t k = 1; k <= area.dir.file_count; ++k)
      names += store::read_file_record(area, k).file_name.trimmed().size();
  }
  for (auto f = b->pc.dos().find_file("C:\\TWBBS\\FILES\\BIG\\*.*", 1); !f.name.empty();
       f = b->pc.dos().find_file("", 0)) {
    ++names;
  }
  benchmark::DoNotOptimize(names);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The board every command runs on: built once for the whole run (it takes long), and removed
// with its directory when the program ends.
LargeBoard& large_board() {
  static LargeBoard large;
  return large;
}

void run_against_baseline(benchmark::State& state, const std::string& keys,
                          const std::function<void(xferbase::FileArea&)>& command,
                          int16_t start_in = 2) {
  LargeBoard& large = large_board();
  double command_total = 0;
  double baseline_total = 0;
  for (auto _ : state) {
    baseline_total += baseline_seconds(large);
    auto b = large.board();
    large.script(keys);
    const auto start = std::chrono::steady_clock::now();
    {
      xferbase::FileArea area(*b);
      store::load_directories(area);
      int16_t visible = start_in;
      (void)store::select_directory(area, visible);
      command(area);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    command_total += seconds;
    state.SetIterationTime(seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["command_ms"] = command_total / n * 1e3;
  state.counters["baseline_ms"] = baseline_total / n * 1e3;
  state.counters["command_vs_baseline"] = command_total / baseline_total;
}

void BM_WholeSystemList(benchmark::State& state) {
  run_against_baseline(state, "YQ", [](xferbase::FileArea& a) { xferbase::whole_system_list(a); });
}
void BM_FindWithoutMatch(benchmark::State& state) {
  run_against_baseline(state, "nothing-here\r",
                       [](xferbase::FileArea& a) { xferbase::find_files(a); });
}
void BM_FilesGlobalNewscan(benchmark::State& state) {
  // Enter to start, then Enter at the page prompt closing each directory.
  run_against_baseline(state, std::string(kDirectories + 1, '\r'),
                       [](xferbase::FileArea& a) { xferbase::global_newscan(a); });
}
void BM_UploadDuplicateCheck(benchmark::State& state) {
  // From the sysop directory, which has room: the full ones refuse an upload before the search.
  run_against_baseline(
      state, "UNIQUE.ZIP\r", [](xferbase::FileArea& a) { xferbase::upload(a); }, 1);
}
void BM_SortByName(benchmark::State& state) {
  run_against_baseline(state, "SYNQ",
                       [](xferbase::FileArea& a) { xferbase::directory_utility(a); });
}
void BM_SortByDate(benchmark::State& state) {
  run_against_baseline(state, "SYDQ",
                       [](xferbase::FileArea& a) { xferbase::directory_utility(a); });
}

BENCHMARK(BM_WholeSystemList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindWithoutMatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilesGlobalNewscan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UploadDuplicateCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SortByDate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace tw::bench
