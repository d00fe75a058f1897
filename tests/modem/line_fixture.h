#pragma once
// The virtual modem on a real loopback socket, driven the way the UART drives it, with telnet
// clients made of plain sockets. Time is the virtual clock; sockets are served by the event loop
// without blocking.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/modem/modem_line.h"
#include "platform/modem/ssh_server.h"
#include "support/host_line.h"
#include "support/real_deadline.h"
#include "support/socket_client.h"
#include "support/ssh_client.h"
#include "support/test_pc.h"

namespace tw::platform::testing {

using tw::testing::open_descriptors;
using tw::testing::SshTestClient;
using tw::testing::TestClient;

// What the line sends a new caller, and a caller who finds the line taken.
inline const std::string kPrompt = "\r\nPress ESC twice or RETURN to reach the board...\r\n";
inline const std::string kBusy = "The line is busy. Please call again later.\r\n";

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

inline const std::string kWontTtype = bytes({255, 252, 24});

class LineTest : public ::testing::Test {
 public:
  // Opens the line on a free loopback port with DTR up and echo off, as the board sets it.
  void open(ModemSettings settings = {}, std::unique_ptr<SshServer> ssh = nullptr,
            std::unique_ptr<WsServer> web = nullptr) {
    settings.host = "127.0.0.1";
    settings.port = 0;
    auto opened = ModemLine::open(settings, clock, std::move(ssh), std::move(web));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ModemLine>>(opened))
        << std::get<std::string>(opened);
    line = std::move(std::get<std::unique_ptr<ModemLine>>(opened));
    line->set_status_listener([this](const std::string& s) { statuses.push_back(s); });
    line->set_change_listener([this] { ++changes; });
    loop.add(line.get());
    line->set_modem_control(true, true);
    board_sends("ATE0\r");
    ASSERT_TRUE(board_gets("OK\r\n"));
    pump();
    board.clear();
    statuses.clear();
  }
  // The same with SSH beside telnet, on another free port (the host key in a fresh directory).
  void open_with_ssh(ModemSettings settings = {}) {
    auto server = SshServer::open("127.0.0.1", 0, key_dir.path() / "ssh_host_ed25519_key");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SshServer>>(server))
        << std::get<std::string>(server);
    open(settings, std::move(std::get<std::unique_ptr<SshServer>>(server)));
  }
  void TearDown() override {
    if (line) loop.remove(line.get());
  }

  // Runs the event loop until `done` holds, within a limit of real time. It looks without
  // blocking: the other side (a libssh client, a test's socket) is driven from `done`.
  bool pump_until(const std::function<bool()>& done) {
    for (const tw::testing::RealDeadline limit; !limit.passed();) {
      if (done()) return true;
      loop.wait(0);
    }
    return done();
  }
  // Runs the event loop until a look finds nothing to do twice in a row: what the sockets have
  // now is taken (loopback bytes arrive as they are written).
  void pump() {
    const tw::testing::RealDeadline limit;
    for (int idle = 0; idle < 2 && !limit.passed();)
      idle = loop.wait(0) ? 0 : idle + 1;
  }
  void advance_ms(int64_t ms) {
    clock.advance_ms(ms);
    pump();
  }

  // What the UART would read and write.
  void board_reads() {
    while (const auto b = line->receive())
      board.push_back(static_cast<char>(*b));
  }
  void board_sends(std::string_view text) {
    for (char c : text)
      line->transmit(static_cast<uint8_t>(c));
  }
  bool board_gets(std::string_view text) {
    return pump_until([&] {
      board_reads();
      return board.find(text) != std::string::npos;
    });
  }
  // For either kind of client (TestClient, SshTestClient).
  template <typename Client>
  bool client_gets(Client& client, std::string_view text) {
    return pump_until([&] {
      client.read();
      return client.got().find(text) != std::string::npos;
    });
  }
  template <typename Client>
  bool client_closed(Client& client) {
    return pump_until([&] {
      client.read();
      return client.eof();
    });
  }

  std::unique_ptr<SshTestClient> ssh_client(const char* user = "joe") {
    return std::make_unique<SshTestClient>(
        line->ssh_port(), [this] { loop.wait(0); }, user);
  }

  // A caller connects, passes the arrival checks and is answered; buffers are then empty.
  std::unique_ptr<TestClient> answered_caller() {
    auto client = std::make_unique<TestClient>(line->port());
    EXPECT_TRUE(client_gets(*client, "RETURN"));
    client->send(kWontTtype + "\r");
    answer(*client);
    return client;
  }
  // The same over SSH, with this terminal type.
  std::unique_ptr<SshTestClient> answered_ssh_caller(const char* terminal = "ansi") {
    auto client = ssh_client();
    EXPECT_TRUE(client->start(terminal));
    EXPECT_TRUE(client_gets(*client, "RETURN"));
    client->send("\r");
    answer(*client);
    return client;
  }
  // The caller leaving while a child runs on the lent line hangs the child up.
  template <typename Client>
  void hang_up_during_a_child(Client& client) {
    const int pid =
        tw::testing::spawn_on(line->lend(), {"sh", "-c", "echo ready; exec sleep 1000"});
    line->child_started(pid);
    ASSERT_TRUE(client_gets(client, "ready"));
    client.close();
    ASSERT_TRUE(pump_until([&] { return !line->carrier(); }));
    pump();
    EXPECT_EQ(tw::testing::child_end(pid, true), SIGHUP);
    line->take_back();
  }

  // The board answers the caller the modem rings for.
  template <typename Client>
  void answer(Client& client) {
    EXPECT_TRUE(board_gets("RING"));
    board_sends("ATA\r");
    EXPECT_TRUE(board_gets("CONNECT 19200\r\n"));
    EXPECT_TRUE(line->carrier());
    board.clear();
    client.got().clear();
  }

  // The board writes `sent` to a caller who reads nothing, until the line has stopped taking
  // bytes for a while (the socket's buffers are full): how far it got, and the most the line
  // held queued meanwhile.
  struct HeldBack {
    size_t offset = 0;
    size_t most_queued = 0;
  };
  HeldBack write_until_held_back(const std::string& sent) {
    HeldBack held;
    auto held_since = std::chrono::steady_clock::now();
    for (const tw::testing::RealDeadline limit; !limit.passed() && held.offset < sent.size();) {
      if (line->can_transmit()) held_since = std::chrono::steady_clock::now();
      while (held.offset < sent.size() && line->can_transmit())
        line->transmit(static_cast<uint8_t>(sent[held.offset++]));
      loop.wait(0);
      held.most_queued = std::max(held.most_queued, line->output_queued());
      if (std::chrono::steady_clock::now() - held_since > std::chrono::milliseconds(200)) break;
    }
    return held;
  }

  tw::testing::TempDir key_dir;
  VirtualClock clock;
  EventLoop loop{clock};
  std::unique_ptr<ModemLine> line;
  std::string board;
  std::vector<std::string> statuses;
  int changes = 0;
};

}  // namespace tw::platform::testing
