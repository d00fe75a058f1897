// The start-up on a board as `tarnwick init` lays it down, new (no accounts) and full (32,767
// accounts, a 50 MB user file and its index): from reading CONFIG.@SC to the choice of the road
// (the screen probe, the configuration, the counters, the shared files, the response, mail and
// index checks). The wait screen's own modem pauses (a second before and after the init string)
// come on top by design and are not measured.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "board/board.h"
#include "board/store_access.h"
#include "host/board_init.h"
#include "lifecycle/start_up.h"
#include "platform/pc/pc.h"
#include "scratch_dir.h"
#include "serial/port_driver.h"
#include "store/system/counters_file.h"
#include "store/users/user_file.h"

namespace tw::lifecycle {
namespace {

namespace fs = std::filesystem;

void BM_StartUpToTheRoad(benchmark::State& state) {
  const bench::ScratchDir scratch("start");
  const fs::path& dir = scratch.path();
  const fs::path resp = dir / "resp";
  std::ofstream(resp) << std::string(24000, 'R');
  if (host::init_board(dir / "board", {resp, resp, resp, resp, resp})) {
    state.SkipWithError("cannot lay down a board");
    return;
  }
  platform::Pc::Devices devices;
  devices.clock = std::make_unique<platform::SystemClock>();
  platform::Pc pc(std::move(devices));
  pc.dos().map_drive('C', dir / "board");
  pc.dos().set_current_drive('C');
  (void)pc.dos().change_directory("\\TWBBS");
  serial::PortDriver port(pc);
  const auto accounts = static_cast<int>(state.range(0));
  if (accounts > 0) {
    // Accounts 1 to N, each with its own name, and the index and counters that go with them.
    std::ofstream users(dir / "board" / "TWBBS" / "DATA" / "USERS.@SC", std::ios::binary);
    store::UserRecord record;
    for (int k = 1; k <= accounts; ++k) {
      record.name = "CALLER NUMBER " + std::to_string(k);
      users << store::encode_record(record);
    }
    users.close();
    board::Board setup(pc, port);
    set_start_paths(setup);
    if (load_board(setup) != LoadResult::kLoaded) state.SkipWithError("not loaded");
    setup.counters.user_count = static_cast<int16_t>(accounts);
    board::save_counters(setup);
    board::update_index(setup, 2);
    setup.open.close_all();
  }
  for (auto _ : state) {
    board::Board board(pc, port);
    size_screen(board);
    set_start_paths(board);
    if (load_board(board) != LoadResult::kLoaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(choose_road(board));
  }
}
BENCHMARK(BM_StartUpToTheRoad)->Arg(0)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::lifecycle
