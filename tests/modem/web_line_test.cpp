// Web callers on the virtual modem's line: the page's requests and the call's WebSocket from
// plain sockets (the frames built by hand), served by the line on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "modem/line_fixture.h"
#include "platform/modem/ws_server.h"
#include "support/ws_client.h"

namespace tw::platform::testing {
namespace {

using tw::testing::kWsExampleAccept;
using tw::testing::ws_frame;
using tw::testing::ws_upgrade;
using tw::testing::WsOpcode;
using tw::testing::WsReader;

const std::string kPrompt = "\r\nPress ESC twice or RETURN to reach the board...\r\n";
const std::string kBusy = "The line is busy. Please call again later.\r\n";

// A browser's WebSocket to the call: its socket and what it has read.
struct WebClient {
  explicit WebClient(int port) : socket(port) {}
  tw::testing::TestClient socket;
  WsReader reader;
  void type(std::string_view utf8, WsOpcode opcode = WsOpcode::kBinary) {
    socket.send(ws_frame(opcode, utf8));
  }
};

class WebLineTest : public LineTest {
 public:
  void open_with_web(ModemSettings settings = {}, std::string trusted_proxy = "") {
    std::ofstream(page_dir / "index.html") << "<title>@BOARD_NAME@</title>";
    std::ofstream(page_dir / "tarnwick.js") << std::string(100'000, 'j');
    std::ofstream(page_dir / ".." / "outside.txt") << "not the page's";
    auto page = WebPage::load(page_dir, "Test BBS");
    ASSERT_TRUE(std::holds_alternative<WebPage>(page));
    WsServer::Options options;
    options.host = "127.0.0.1";
    options.request_seconds = settings.esc_gate_seconds;
    options.trusted_proxy = std::move(trusted_proxy);
    auto server = WsServer::open(options, std::move(std::get<WebPage>(page)));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WsServer>>(server))
        << std::get<std::string>(server);
    open(settings, nullptr, std::move(std::get<std::unique_ptr<WsServer>>(server)));
  }

  // The whole answer to one request that asks for the connection to close after it.
  std::string http(const std::string& request) {
    tw::testing::TestClient client(line->web_port());
    client.send(request);
    EXPECT_TRUE(client_closed(client)) << request;
    return client.got();
  }

  // A browser whose call's WebSocket is open.
  std::unique_ptr<WebClient> web_client(std::string_view extra = "") {
    auto client = std::make_unique<WebClient>(line->web_port());
    client->socket.send(ws_upgrade("/call", "dGhlIHNhbXBsZSBub25jZQ==", "13", extra));
    EXPECT_TRUE(pump_until([&] {
      client->socket.read();
      return client->reader.take(client->socket.got());
    }));
    EXPECT_TRUE(client->reader.head().starts_with("HTTP/1.1 101")) << client->reader.head();
    EXPECT_NE(client->reader.head().find(kWsExampleAccept), std::string::npos);
    return client;
  }
  bool web_gets(WebClient& client, std::string_view text) {
    return pump_until([&] {
      client.socket.read();
      client.reader.take(client.socket.got());
      return client.reader.data().find(text) != std::string::npos;
    });
  }
  bool web_closed(WebClient& client) {
    return pump_until([&] {
      client.socket.read();
      client.reader.take(client.socket.got());
      return client.socket.eof();
    });
  }
  std::unique_ptr<WebClient> answered_web_caller(std::string_view extra = "") {
    auto client = web_client(extra);
    EXPECT_TRUE(web_gets(*client, kPrompt));
    client->type("\x1b\x1b");
    EXPECT_TRUE(board_gets("RING"));
    board_sends("ATA\r");
    EXPECT_TRUE(board_gets("CONNECT 19200\r\n"));
    board.clear();
    client->reader.data().clear();
    return client;
  }

  tw::testing::TempDir page_root;
  std::filesystem::path page_dir = [this] {
    std::filesystem::create_directories(page_root.path() / "web");
    return page_root.path() / "web";
  }();
};

TEST_F(WebLineTest, AWebCallFromThePageToTheCallerLeaving) {
  open_with_web();
  const size_t descriptors = tw::testing::open_descriptors();
  const std::string page = http("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
  EXPECT_TRUE(page.ends_with("\r\n\r\n<title>Test BBS</title>")) << page;
  const std::string script = http("GET /tarnwick.js HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(script.ends_with(std::string(100'000, 'j'))) << script.size();
  EXPECT_NE(script.find("content-type: text/javascript"), std::string::npos);
  EXPECT_EQ(line->visitors(), 0u) << "a page request is not a caller";

  auto client = web_client();
  ASSERT_TRUE(web_gets(*client, kPrompt));
  EXPECT_EQ(line->visitors(), 1u);
  EXPECT_EQ(line->web_requests(), 0u);
  client->type("\x1b");
  client->type("\x1b", WsOpcode::kText);  // text and binary frames alike
  ASSERT_TRUE(board_gets("\r\nRING\r\n"));
  EXPECT_NE(line->describe().find("ringing for 127.0.0.1 over web on telnet"), std::string::npos)
      << line->describe();
  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("\r\nCONNECT 19200\r\n"));
  EXPECT_FALSE(line->caller_carries_files());
  EXPECT_EQ(line->caller_terminal_type(), "xterm");
  board.clear();
  client->reader.data().clear();

  // The page speaks UTF-8: the board's code page 437 goes out as Unicode, typed UTF-8 comes in
  // as code page 437; CR stays CR.
  board_sends("\xC4\xDB\xB0 ok\r\n");
  ASSERT_TRUE(web_gets(*client, "\u2500\u2588\u2591 ok\r\n"));
  client->type("\u00e9t\u00e9\r");
  ASSERT_TRUE(board_gets("\x82t\x82\r"));

  // The caller's close is a hang-up then and there.
  client->socket.send(ws_frame(WsOpcode::kClose, std::string("\x03\xE8", 2)));
  ASSERT_TRUE(pump_until([&] { return !line->carrier(); }));
  client.reset();
  advance_ms(ModemLine::kDepartureMs);
  EXPECT_EQ(tw::testing::open_descriptors(), descriptors);
}

TEST_F(WebLineTest, OnlyAGetOfThePagesOwnFilesIsAnswered) {
  open_with_web();
  const struct {
    const char* request;
    const char* status;
  } cases[] = {
      {"GET /index.html HTTP/1.1", "HTTP/1.1 200"},
      {"HEAD / HTTP/1.1", "HTTP/1.1 200"},
      {"GET /../outside.txt HTTP/1.1", "HTTP/1.1 404"},
      {"GET /%2e%2e/outside.txt HTTP/1.1", "HTTP/1.1 404"},
      {"GET /..%2foutside.txt HTTP/1.1", "HTTP/1.1 404"},
      {"GET //etc/passwd HTTP/1.1", "HTTP/1.1 404"},
      {"GET /etc/passwd HTTP/1.1", "HTTP/1.1 404"},
      {"GET /web/ HTTP/1.1", "HTTP/1.1 404"},
      {"GET /call HTTP/1.1", "HTTP/1.1 404"},  // the call's path without an upgrade
      {"POST / HTTP/1.1\r\nContent-Length: 3", "HTTP/1.1 405"},
  };
  for (const auto& c : cases) {
    const std::string answer =
        http(std::string(c.request) + "\r\nHost: x\r\nConnection: close\r\n\r\nabc");
    EXPECT_TRUE(answer.starts_with(c.status)) << c.request << ": " << answer.substr(0, 80);
    EXPECT_EQ(answer.find("not the page's"), std::string::npos) << c.request;
  }
  // Other methods and broken requests get no file either, and the connection goes.
  for (const std::string& request :
       {std::string("PUT / HTTP/1.1\r\n\r\n"), std::string("DELETE / HTTP/1.1\r\n\r\n"),
        std::string("GARBAGE\r\n\r\n"), std::string("GET\r\n\r\n"),
        std::string("GET /tarnwick.js%00.html HTTP/1.1\r\n\r\n"),
        std::string("GET /tarnwick.js\0 HTTP/1.1\r\n\r\n", 30)}) {
    const std::string answer = http(request);
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << request << ": " << answer;
  }
  EXPECT_EQ(line->web_requests(), 0u);
}

TEST_F(WebLineTest, AMessageSplitAtEveryByteArrivesWhole) {
  open_with_web();
  auto client = answered_web_caller();
  // "h\u00e9llo" as five fragments of one byte of payload each (the \u00e9 cut in two), each
  // frame written a byte at a time.
  const std::string text = "h\u00e9llo";
  std::string wire;
  for (size_t i = 0; i < text.size(); ++i) {
    const WsOpcode op = i == 0 ? WsOpcode::kText : WsOpcode::kContinuation;
    wire += ws_frame(op, text.substr(i, 1), i + 1 == text.size());
  }
  wire += ws_frame(WsOpcode::kPing, "p");  // a control frame between messages
  wire += ws_frame(WsOpcode::kBinary, "!");
  for (char c : wire) {
    client->socket.send(std::string(1, c));
    pump();
  }
  ASSERT_TRUE(board_gets("h\x82llo!"));
  EXPECT_EQ(board, "h\x82llo!");
  EXPECT_TRUE(pump_until([&] {
    client->socket.read();
    client->reader.take(client->socket.got());
    return client->reader.pongs() == 1;
  }));
  EXPECT_TRUE(line->carrier());
}

// Each bad client in turn, then all at once, while a call is on: the call goes on, each bad
// client is let go within the gate's time, and nothing is left open.
TEST_F(WebLineTest, BadClientsAreLetGoAndTheCallGoesOn) {
  open_with_web();
  auto caller = answered_web_caller();
  const size_t descriptors = tw::testing::open_descriptors();
  const auto call_still_works = [&](const std::string& what) {
    board_sends("echo " + what);
    EXPECT_TRUE(web_gets(*caller, "echo " + what)) << what;
    caller->type(what);
    EXPECT_TRUE(board_gets(what)) << what;
    caller->reader.data().clear();
    board.clear();
  };

  std::vector<std::unique_ptr<tw::testing::TestClient>> bad;
  const auto connect = [&](const std::string& bytes) {
    bad.push_back(std::make_unique<tw::testing::TestClient>(line->web_port()));
    bad.back()->send(bytes);
    pump();
  };
  const std::string upgraded = ws_upgrade();
  connect("GET / HTTP/1.1\r\nHost: " + std::string(10'000, 'x') + "\r\n\r\n");  // oversized
  connect("\x16\x03\x01\x02\x00garbage\r\n\r\n");                               // TLS at plain HTTP
  connect(ws_upgrade("/call", ""));                                             // no key
  connect(ws_upgrade("/call", "dGhlIHNhbXBsZSBub25jZQ==", "8"));                // an old version
  connect(ws_upgrade("/elsewhere"));
  connect(upgraded + ws_frame(WsOpcode::kBinary, "unmasked", true, false));
  connect(upgraded + ws_frame(WsOpcode::kBinary, std::string(70'000, 'x')));  // too big
  connect(upgraded + ws_frame(WsOpcode::kBinary, "half a frame").substr(0, 8));
  std::string pings;
  for (int i = 0; i < 2000; ++i)
    pings += ws_frame(WsOpcode::kPing, "flood");
  connect(upgraded + pings);
  connect(upgraded);  // at the gate, never typing, never reading
  call_still_works("after the bad clients");

  bad.back()->close();  // a close in the middle of a frame
  bad[7]->close();
  for (int i = 0; i < 200; ++i) {
    bad.push_back(std::make_unique<tw::testing::TestClient>(line->web_port()));
    if (i % 8 == 7) pump();  // within the listener's backlog
  }
  pump();
  call_still_works("after 200 connections");
  EXPECT_LE(line->web_requests(), WsServer::kMaxRequests);
  EXPECT_LE(line->visitors(), ModemLine::kMaxVisitors);

  advance_ms(ModemSettings{}.esc_gate_seconds * 1000);
  advance_ms(ModemLine::kDepartureMs);
  EXPECT_EQ(line->web_requests(), 0u);
  EXPECT_EQ(line->visitors(), 0u);
  EXPECT_EQ(line->departures(), 0u);
  call_still_works("after the gate's time");
  bad.clear();
  pump();
  EXPECT_EQ(tw::testing::open_descriptors(), descriptors);
}

TEST_F(WebLineTest, AWebCallerWhoStopsReadingHoldsTheBoardBackButLosesNothing) {
  open_with_web();
  auto client = answered_web_caller();
  // A receive buffer of its own size (not grown by the kernel as the data comes), so that the
  // kernel's buffers fill well before the board has sent it all.
  const int small = 256 * 1024;
  ::setsockopt(client->socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::string sent;
  for (int i = 0; sent.size() < (8 << 20); ++i)
    sent += "line " + std::to_string(i) + "\r\n";
  const HeldBack held = write_until_held_back(sent);
  size_t offset = held.offset;
  EXPECT_LT(offset, sent.size());  // held back
  EXPECT_FALSE(line->can_transmit());
  EXPECT_LE(held.most_queued, ModemLine::kTransmitHighWater + ModemLine::kCallerRun);

  // Once the caller reads again, everything arrives, in order, and a paste the other way
  // reaches the board whole.
  ASSERT_TRUE(pump_until([&] {
    client->socket.read();
    client->reader.take(client->socket.got());
    while (offset < sent.size() && line->can_transmit())
      line->transmit(static_cast<uint8_t>(sent[offset++]));
    return client->reader.data().size() == sent.size();
  })) << client->reader.data().size()
      << " of " << sent.size() << ", offset " << offset << ", queued " << line->output_queued();
  EXPECT_TRUE(client->reader.data() == sent);
  const std::string paste(256 * 1024, 'p');
  for (size_t at = 0; at < paste.size(); at += 4096)
    client->socket.send(ws_frame(WsOpcode::kBinary, std::string_view(paste).substr(at, 4096)));
  std::string received;
  ASSERT_TRUE(pump_until([&] {
    while (const auto b = line->receive())
      received.push_back(static_cast<char>(*b));
    return received.size() == paste.size();
  }));
  EXPECT_TRUE(received == paste);
}

TEST_F(WebLineTest, TheTrustedProxysForwardedAddressIsTheCallersForTheLimits) {
  ModemSettings settings;
  settings.limit_loopback = true;
  settings.limit_calls = 3;
  open_with_web(settings, "127.0.0.1");
  const std::string from_far = "X-Forwarded-For: 203.0.113.9\r\n";
  auto first = answered_web_caller(from_far);
  EXPECT_NE(line->describe().find("call from 203.0.113.9 over web"), std::string::npos)
      << line->describe();
  // The far address's third arrival is one too many within the window; another address through
  // the same proxy is not held to it.
  auto second = web_client(from_far);
  ASSERT_TRUE(web_gets(*second, kBusy));
  auto third = web_client(from_far);
  ASSERT_TRUE(web_gets(*third, "Too many calls from your address"));
  auto other = web_client("X-Forwarded-For: 198.51.100.7\r\n");
  ASSERT_TRUE(web_gets(*other, kBusy));
}

}  // namespace
}  // namespace tw::platform::testing
