#include "host/run_board.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "host/board_snapshot.h"
#include "host/host_settings.h"
#include "host/line_wiring.h"
#include "host/modem_settings_file.h"
#include "lifecycle/program.h"
#include "platform/console/attachable_console.h"
#include "platform/pc/host_loop.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace tw::host {
namespace fs = std::filesystem;

namespace {

// CONFIG.@SC's bytes as the board keeps it, or "" when it cannot be read (the board's start-up
// then says so).
std::string read_config(const fs::path& board) {
  std::ifstream in(board / "TWBBS" / "CONFIG.@SC", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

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
  const HostSettings& settings = std::get<HostSettings>(loaded);
  auto specs = line_specs(options, settings);
  if (auto* error = std::get_if<std::string>(&specs)) {
    std::cerr << "tarnwick: " << (options.board / kHostSettingsFile).string() << ": " << *error
              << "\n";
    return 2;
  }
  const std::string config_bytes = read_config(options.board);
  if (const std::string unwired = unwired_modem_port(config_bytes, std::get<0>(specs));
      !unwired.empty()) {
    std::cerr << "tarnwick: " << unwired << "\n";
    return 2;
  }
  auto modem = read_modem_settings(settings);
  if (auto* error = std::get_if<std::string>(&modem)) {
    std::cerr << "tarnwick: " << (options.board / kHostSettingsFile).string() << ": " << *error
              << "\n";
    return 2;
  }
  auto allowed = read_host_allowances(settings);
  if (auto* error = std::get_if<std::string>(&allowed)) {
    std::cerr << "tarnwick: " << (options.board / kHostSettingsFile).string() << ": " << *error
              << "\n";
    return 2;
  }
  if (!options.headless && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    std::cerr << "tarnwick: the console needs a terminal; use --headless to run without one\n";
    return 2;
  }

  // Held for the run (a killed board lets it go): the tools that repair the stores refuse while
  // it is held.
  const int lock = lock_board_directory(options.board);
  if (lock < 0) {
    std::cerr << "tarnwick: a board is already running in " << options.board.string() << "\n";
    return 2;
  }
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }
  } unlock{lock};

  // Headless, the console is offered on the board directory's socket, for `tarnwick console`.
  std::unique_ptr<platform::ConsoleRenderer> attachable;
  if (options.headless) {
    auto opened = platform::open_attachable_console(fs::absolute(options.board), ::geteuid());
    if (auto* error = std::get_if<std::string>(&opened)) {
      std::cerr << "tarnwick: " << *error << "\n";
      return 2;
    }
    attachable = std::move(std::get<0>(opened));
  }

  platform::Pc::Devices devices;
  devices.clock = std::make_unique<platform::SystemClock>();
  // The lines are opened before the console takes the terminal, so their messages stay
  // readable; they live in the PC, which owns the clock they run on.
  std::vector<ComLine> lines = open_lines(
      std::get<0>(specs), std::get<platform::ModemSettings>(modem), options.board / kSshHostKeyFile,
      web_page_source(options.board, config_bytes), *devices.clock, std::cerr);
  devices.rows = options.rows;
  // Someone may attach and type at a headless board's console, so it waits for keys as any.
  devices.headless = false;
  if (attachable) {
    devices.renderer = std::move(attachable);
  } else {
    try {
      devices.renderer = platform::make_terminal_console();
    } catch (const std::exception& e) {
      std::cerr << "tarnwick: " << e.what() << "\n";
      return 2;
    }
  }
  platform::Pc pc(std::move(devices));
  pc.watch_stop_signal();
  // Headless, nobody sees the screen: what the sysop must know goes to standard error.
  if (options.headless) {
    pc.set_notice_writer([](std::string_view text) { std::cerr << "tarnwick: " << text << "\n"; });
  }
  pc.dos().map_drive('C', fs::absolute(options.board));
  pc.dos().set_current_drive('C');
  if (!pc.dos().change_directory("\\TWBBS")) {
    std::cerr << "tarnwick: cannot enter C:\\TWBBS\n";
    lines.clear();  // before the PC and its clock go
    return 2;
  }
  attach_lines(pc, std::move(lines));
  // The serial driver is resident: one for the whole process, handed to every run of the board.
  serial::PortDriver port(pc);
  platform::HostLoop loop;
  const platform::ProgramEnd end =
      loop.run(pc, lifecycle::board_program(port, std::get<board::HostAllowances>(allowed)));
  // The board's last screen stays in the terminal, and why it stopped follows it.
  pc.close_console();
  if (!end.reason.empty()) std::cerr << "tarnwick: " << end.reason << "\n";
  return end.status;
}

}  // namespace tw::host
