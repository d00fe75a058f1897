#include "host/run_board.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/host_settings.h"
#include "lifecycle/program.h"
#include "platform/host_loop.h"
#include "platform/pc.h"
#include "serial/port_driver.h"

namespace tw::host {
namespace fs = std::filesystem;

int run_board(const RunOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(options.board / "TWBBS", ec)) {
    std::cerr << "tarnwick: " << options.board.string()
              << " holds no board (no TWBBS directory); lay one down with: tarnwick init "
              << options.board.string() << "\n";
    return 2;
  }
  auto loaded = HostSettings::load(options.board / kHostSettingsFile);
  if (auto* error = std::get_if<std::string>(&loaded)) {
    std::cerr << "tarnwick: " << *error << "\n";
    return 2;
  }
  if (!options.headless && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    std::cerr << "tarnwick: the console needs a terminal; use --headless to run without one\n";
    return 2;
  }

  platform::Pc::Devices devices;
  devices.clock = std::make_unique<platform::SystemClock>();
  devices.rows = options.rows;
  if (!options.headless) {
    try {
      devices.renderer = platform::make_terminal_console();
    } catch (const std::exception& e) {
      std::cerr << "tarnwick: " << e.what() << "\n";
      return 2;
    }
  }
  platform::Pc pc(std::move(devices));
  pc.dos().map_drive('C', fs::absolute(options.board));
  pc.dos().set_current_drive('C');
  if (!pc.dos().change_directory("\\TWBBS")) {
    std::cerr << "tarnwick: cannot enter C:\\TWBBS\n";
    return 2;
  }
  pc.host_status().line = "";
  // The serial driver is resident: one for the whole process, handed to every run of the board.
  serial::PortDriver port(pc);
  platform::HostLoop loop;
  return loop.run(pc, lifecycle::board_program(port));
}

}  // namespace tw::host
