#pragma once
// The virtual modem on a real loopback socket, driven the way the UART drives it, with telnet
// clients made of plain sockets. Time is the virtual clock; sockets are served by the event loop
// without blocking.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/modem_line.h"

namespace tw::platform::testing {

class TestClient {
 public:
  explicit TestClient(int port, int family = AF_INET) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<uint16_t>(port));
      a->sin6_addr = in6addr_loopback;
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<uint16_t>(port));
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *a;
    }
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~TestClient() { close(); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  [[nodiscard]] bool connected() const { return connected_; }
  // Sends what the socket takes now; returns how much.
  size_t send(std::string_view bytes) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Takes what has arrived into got(); eof() once the other side has closed.
  void read() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        got_.append(buffer, static_cast<size_t>(n));
      } else {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof_ = true;
        return;
      }
    }
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  [[nodiscard]] std::string& got() { return got_; }
  [[nodiscard]] bool eof() const { return eof_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string got_;
  bool eof_ = false;
};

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
  void open(ModemSettings settings = {}) {
    settings.host = "127.0.0.1";
    settings.port = 0;
    auto opened = TelnetModemLine::open(settings, clock);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<TelnetModemLine>>(opened))
        << std::get<std::string>(opened);
    line = std::move(std::get<std::unique_ptr<TelnetModemLine>>(opened));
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
  void TearDown() override {
    if (line) loop.remove(line.get());
  }

  // Runs the event loop until `done` holds; loopback sockets answer within a few rounds.
  bool pump_until(const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
      if (done()) return true;
      loop.wait(0);
    }
    return done();
  }
  void pump() {
    for (int i = 0; i < 20; ++i)
      loop.wait(0);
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
  bool client_gets(TestClient& client, std::string_view text) {
    return pump_until([&] {
      client.read();
      return client.got().find(text) != std::string::npos;
    });
  }
  bool client_closed(TestClient& client) {
    return pump_until([&] {
      client.read();
      return client.eof();
    });
  }

  // A caller connects, passes the arrival checks and is answered; buffers are then empty.
  std::unique_ptr<TestClient> answered_caller() {
    auto client = std::make_unique<TestClient>(line->port());
    EXPECT_TRUE(client_gets(*client, "RETURN"));
    client->send(kWontTtype + "\r");
    EXPECT_TRUE(board_gets("RING"));
    board_sends("ATA\r");
    EXPECT_TRUE(board_gets("CONNECT 19200\r\n"));
    EXPECT_TRUE(line->carrier());
    board.clear();
    client->got().clear();
    return client;
  }

  VirtualClock clock;
  EventLoop loop{clock};
  std::unique_ptr<TelnetModemLine> line;
  std::string board;
  std::vector<std::string> statuses;
  int changes = 0;
};

}  // namespace tw::platform::testing
