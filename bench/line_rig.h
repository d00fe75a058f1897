#pragma once
// A real PC for the line benchmarks: the system clock, no console, the virtual modem on a
// loopback port the system chose (COM1), the resident serial driver, and a new board laid down
// in a temporary directory as drive C: with one account, so the board starts at the wait screen.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "board/system_counters.h"
#include "board/user_file.h"
#include "board/user_record.h"
#include "host/board_init.h"
#include "platform/modem/modem_line.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace tw::bench {

namespace fs = std::filesystem;

class LineRig {
 public:
  explicit LineRig(const std::string& name)
      : dir_(fs::temp_directory_path() /
             ("tarnwick-bench-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path resp = dir_ / "resp";
    std::ofstream(resp) << std::string(24000, 'R');
    if (host::init_board(drive_c(), {resp, resp, resp}))
      throw std::runtime_error("cannot lay down a board");
    add_sysop();

    platform::Pc::Devices devices;
    devices.clock = std::make_unique<platform::SystemClock>();
    pc_ = std::make_unique<platform::Pc>(std::move(devices));
    pc_->dos().map_drive('C', drive_c());
    pc_->dos().set_current_drive('C');
    (void)pc_->dos().change_directory("\\TWBBS");

    platform::ModemSettings settings;
    settings.port = 0;
    auto opened = platform::TelnetModemLine::open(settings, pc_->clock());
    if (auto* error = std::get_if<std::string>(&opened)) throw std::runtime_error(*error);
    auto line = std::move(std::get<std::unique_ptr<platform::TelnetModemLine>>(opened));
    line_ = line.get();
    pc_->attach_line(1, std::move(line));
    port_ = std::make_unique<serial::PortDriver>(*pc_);
  }
  ~LineRig() {
    port_.reset();
    pc_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  LineRig(const LineRig&) = delete;
  LineRig& operator=(const LineRig&) = delete;

  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  [[nodiscard]] serial::PortDriver& port() { return *port_; }
  [[nodiscard]] platform::TelnetModemLine& line() { return *line_; }
  [[nodiscard]] fs::path drive_c() const { return dir_ / "board"; }

  // Output still on its way to the caller: in the driver's ring or the socket's queue.
  [[nodiscard]] bool output_pending() {
    return port_->PortTxCount() > 0 || line_->output_queued() > 0;
  }

 private:
  // One account, so the start-up takes the road to the wait screen.
  void add_sysop() {
    board::UserRecord user;
    user.name = "SYSOP";
    user.password = "SECRET";
    user.security_level = 99;
    user.mail_sent = 1;
    const fs::path data = drive_c() / "TWBBS" / "DATA";
    std::ofstream(data / "USERS.@SC", std::ios::binary) << board::encode_record(user);
    std::vector<board::IndexEntry> index{{user.name, 1}};
    std::ofstream(data / "ALPHAUSR.@SC", std::ios::binary) << board::encode_records(index);
    const fs::path counters_path = drive_c() / "TWBBS" / "BBSDATA.@SC";
    std::string text;
    {
      std::ifstream in(counters_path, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    board::SystemCounters counters = board::parse_system_counters(text);
    counters.user_count = 1;
    std::ofstream(counters_path, std::ios::binary) << board::format_system_counters(counters);
  }

  fs::path dir_;
  std::unique_ptr<platform::Pc> pc_;
  platform::TelnetModemLine* line_ = nullptr;
  std::unique_ptr<serial::PortDriver> port_;
};

}  // namespace tw::bench
