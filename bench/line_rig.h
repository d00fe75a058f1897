#pragma once
// A real PC for the line benchmarks: the system clock, no console, the virtual modem on a
// loopback port the system chose (COM1; with SSH beside telnet on another, when asked), the
// resident serial driver, and a new board laid down in a temporary directory as drive C: with
// one account, so the board starts at the wait screen.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "board/store_access.h"
#include "host/board_init.h"
#include "loopback.h"
#include "platform/modem/modem_line.h"
#include "platform/modem/ssh_server.h"
#include "platform/modem/ws_server.h"
#include "platform/pc/pc.h"
#include "scratch_dir.h"
#include "serial/port_driver.h"
#include "store/system/system_counters.h"
#include "store/users/user_file.h"
#include "store/users/user_record.h"

namespace tw::bench {

namespace fs = std::filesystem;

class LineRig {
 public:
  // With `web`, the web side beside telnet too, serving a page of its own.
  explicit LineRig(const std::string& name, bool ssh = false, bool web = false) : scratch_(name) {
    const fs::path resp = scratch_.path() / "resp";
    std::ofstream(resp) << std::string(24000, 'R');
    if (host::init_board(drive_c(), {resp, resp, resp, resp, resp}))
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
    std::unique_ptr<platform::SshServer> server;
    if (ssh) {
      auto ssh_opened = platform::SshServer::open("127.0.0.1", 0, host_key());
      if (auto* error = std::get_if<std::string>(&ssh_opened)) throw std::runtime_error(*error);
      server = std::move(std::get<std::unique_ptr<platform::SshServer>>(ssh_opened));
    }
    std::unique_ptr<platform::WsServer> web_side;
    if (web) {
      const fs::path page = scratch_.path() / "web";
      fs::create_directories(page);
      std::ofstream(page / "index.html") << "<title>@BOARD_NAME@</title>";
      auto loaded = platform::WebPage::load(page, "Bench BBS");
      if (auto* error = std::get_if<std::string>(&loaded)) throw std::runtime_error(*error);
      platform::WsServer::Options options;
      options.host = "127.0.0.1";
      auto web_opened =
          platform::WsServer::open(options, std::move(std::get<platform::WebPage>(loaded)));
      if (auto* error = std::get_if<std::string>(&web_opened)) throw std::runtime_error(*error);
      web_side = std::move(std::get<std::unique_ptr<platform::WsServer>>(web_opened));
    }
    auto opened =
        platform::ModemLine::open(settings, pc_->clock(), std::move(server), std::move(web_side));
    if (auto* error = std::get_if<std::string>(&opened)) throw std::runtime_error(*error);
    auto line = std::move(std::get<std::unique_ptr<platform::ModemLine>>(opened));
    line_ = line.get();
    pc_->attach_line(1, std::move(line));
    port_ = std::make_unique<serial::PortDriver>(*pc_);
  }
  ~LineRig() {
    port_.reset();
    pc_.reset();
  }
  LineRig(const LineRig&) = delete;
  LineRig& operator=(const LineRig&) = delete;

  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  [[nodiscard]] serial::PortDriver& port() { return *port_; }
  [[nodiscard]] platform::ModemLine& line() { return *line_; }
  [[nodiscard]] fs::path drive_c() const { return scratch_.path() / "board"; }
  [[nodiscard]] fs::path host_key() const { return scratch_.path() / "ssh_host_ed25519_key"; }

  // Output still on its way to the caller: in the driver's ring or the socket's queue.
  [[nodiscard]] bool output_pending() {
    return port_->PortTxCount() > 0 || line_->output_queued() > 0;
  }

 private:
  // One account, so the start-up takes the road to the wait screen.
  void add_sysop() {
    store::UserRecord user;
    user.name = "SYSOP";
    user.password = "SECRET";
    user.security_level = 99;
    user.mail_sent = 1;
    const fs::path data = drive_c() / "TWBBS" / "DATA";
    std::ofstream(data / "USERS.@SC", std::ios::binary) << store::encode_record(user);
    std::vector<store::IndexEntry> index{{user.name, 1}};
    std::ofstream(data / "ALPHAUSR.@SC", std::ios::binary) << store::encode_records(index);
    const fs::path counters_path = drive_c() / "TWBBS" / "BBSDATA.@SC";
    std::string text;
    {
      std::ifstream in(counters_path, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    store::SystemCounters counters = store::parse_system_counters(text);
    counters.user_count = 1;
    std::ofstream(counters_path, std::ios::binary) << store::format_system_counters(counters);
  }

  ScratchDir scratch_;
  std::unique_ptr<platform::Pc> pc_;
  platform::ModemLine* line_ = nullptr;
  std::unique_ptr<serial::PortDriver> port_;
};

// The call up: port open as the wait screen opens it, a caller through the arrival gate, RING,
// ATA, CONNECT.
inline bool connect_call(LineRig& rig, Caller& caller) {
  serial::PortDriver& port = rig.port();
  if (port.PortOpen(1, 1024, 128) != 0) return false;
  port.PortSetLine("N", 8, 1);
  port.PortSetSpeed(38400);
  port.PortSetDtr(1);
  caller.send("\r");  // RETURN at the gate
  std::string from_modem;
  // Within ten seconds of real time: the modem is on real sockets.
  auto modem_says = [&](std::string_view text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      for (std::string c = port.PortReadChar(); !c.empty(); c = port.PortReadChar())
        from_modem += c;
      if (from_modem.find(text) != std::string::npos) return true;
      rig.pc().wait(10);
    }
    return false;
  };
  if (!modem_says("RING")) return false;
  port.PortSend("ATA\r");
  return modem_says("CONNECT") && caller.read_until("RETURN");
}

}  // namespace tw::bench
