#include "host/run_board.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "host/board_snapshot.h"
#include "host/host_settings.h"
#include "host/line_wiring.h"
#include "host/modem_settings_file.h"
#include "lifecycle/program.h"
#include "platform/console/attachable_console.h"
#include "platform/pc/host_loop.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/echomail/network_settings.h"

namespace tw::host {
namespace fs = std::filesystem;

namespace {

// CONFIG.@SC's bytes as the board keeps it, or "" when it cannot be read (the board's start-up
// then says so).
std::string read_config(const fs::path& board) {
  std::ifstream in(board / "TWBBS" / "CONFIG.@SC", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The network settings, or nullptr without a settings file; binkd's configuration follows them.
std::variant<std::shared_ptr<const store::NetworkSettings>, std::string> load_network(
    const fs::path& board) {
  const fs::path file = board / store::kNetworkSettingsFile;
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::shared_ptr<const store::NetworkSettings>();
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = store::parse_network_settings(text, fs::absolute(board));
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  auto settings =
      std::make_shared<const store::NetworkSettings>(std::get<store::NetworkSettings>(parsed));
  const std::string binkd = store::binkd_config_text(*settings);
  std::ifstream old(settings->binkd_config(), std::ios::binary);
  const std::string was((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  for (const fs::path& directory : settings->directories()) {
    fs::create_directories(directory, ec);
    if (ec) return "cannot make " + directory.string() + ": " + ec.message();
  }
  if (was != binkd) {
    const fs::path temporary = settings->binkd_config().string() + ".new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << binkd;
    out.close();
    if (!out) return "cannot write " + settings->binkd_config().string();
    fs::rename(temporary, settings->binkd_config(), ec);
    if (ec) return "cannot write " + settings->binkd_config().string();
  }
  return settings;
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
  // Echomail: the network settings beside tarnwick.conf, and binkd's configuration made from
  // them (rewritten only when they changed).
  auto network = load_network(options.board);
  if (auto* error = std::get_if<std::string>(&network)) {
    std::cerr << "tarnwick: " << (options.board / store::kNetworkSettingsFile).string() << ": "
              << *error << "\n";
    return 2;
  }
  board::HostAllowances allowances = std::get<board::HostAllowances>(allowed);
  allowances.network = std::get<std::shared_ptr<const store::NetworkSettings>>(network);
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
  const platform::ProgramEnd end = loop.run(pc, lifecycle::board_program(port, allowances));
  // The board's last screen stays in the terminal, and why it stopped follows it.
  pc.close_console();
  if (!end.reason.empty()) std::cerr << "tarnwick: " << end.reason << "\n";
  return end.status;
}

}  // namespace tw::host
