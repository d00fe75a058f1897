// The start-up on a new board as `tarnwick init` lays it down: from reading CONFIG.@SC to the
// choice of the road (the screen probe, the configuration, the counters, the shared files, the
// response, mail and index checks). The wait screen's own modem pauses (a second before and
// after the init string) come on top by design and are not measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "board/board.h"
#include "host/board_init.h"
#include "lifecycle/start_up.h"
#include "platform/pc.h"
#include "serial/port_driver.h"

namespace tw::lifecycle {
namespace {

namespace fs = std::filesystem;

void BM_StartUpToTheRoad(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("tarnwick-bench-start-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path resp = dir / "resp";
  std::ofstream(resp) << std::string(24000, 'R');
  if (host::init_board(dir / "board", resp)) {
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
  for (auto _ : state) {
    board::Board board(pc, port);
    size_screen(board);
    set_start_paths(board);
    if (load_board(board) != LoadResult::kLoaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(choose_road(board));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartUpToTheRoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::lifecycle
