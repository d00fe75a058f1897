// What a browser (or anything else) sends to the web side of the line, from its first byte: the
// HTTP request, the WebSocket upgrade and the frames after it, through the library and the
// connection to the bytes the board reads. Nothing may crash, loop or grow without bound; the
// board never gets more bytes than were sent; and how the bytes were cut into writes changes
// nothing the board reads.
//
// The first byte picks the piece size of the cut run (bits 1-7, 1 to 128 bytes) and whether the
// rest follows a valid upgrade request, sent whole (bit 0 clear), or is the whole of what is
// sent (set).
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/modem/ws_server.h"

namespace {

using namespace tw::platform;
using tw::fuzz::check;

// The server every input is sent to, made once for the run (its page in a folder of its own).
std::unique_ptr<WsServer> server;

bool make_server() {
  char dir[] = "/tmp/tw-fuzz-ws-XXXXXX";
  if (!::mkdtemp(dir)) return false;
  std::ofstream(std::filesystem::path(dir) / "index.html") << "<title>@BOARD_NAME@</title>";
  auto page = WebPage::load(dir, "Fuzz BBS");
  if (!std::holds_alternative<WebPage>(page)) return false;
  WsServer::Options options;
  options.host = "127.0.0.1";
  auto opened = WsServer::open(options, std::move(std::get<WebPage>(page)));
  if (!std::holds_alternative<std::unique_ptr<WsServer>>(opened)) return false;
  server = std::move(std::get<std::unique_ptr<WsServer>>(opened));
  return true;
}

// One client on one end of a socket pair, the server on the other.
class Session {
 public:
  Session() {
    int fds[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0);
    client_ = fds[0];
    server->adopt(TcpListener::Accepted{fds[1], "127.0.0.1", 0}, 0);
  }
  ~Session() {
    callers_.clear();
    ::close(client_);
    settle();  // the server lets its side go
  }

  // Sends the upgrade request whole (a browser sends nothing more before the answer), then the
  // bytes in pieces, letting the server take each; then ends the client's sending.
  void send(std::string_view upgrade, std::string_view bytes, size_t piece) {
    if (!upgrade.empty()) send_piece(upgrade);
    for (size_t at = 0; at < bytes.size(); at += piece)
      send_piece(bytes.substr(at, piece));
    ::shutdown(client_, SHUT_WR);
    settle();
  }
  std::string board;

 private:
  void send_piece(std::string_view part) {
    while (!part.empty()) {
      const ssize_t n = ::send(client_, part.data(), part.size(), MSG_NOSIGNAL);
      if (n <= 0) break;  // the server has closed, or holds all it will take
      part.remove_prefix(static_cast<size_t>(n));
      settle();
    }
    settle();
  }
  // Serves until a look finds nothing more to do.
  void settle() {
    for (bool did = true; did;) {
      did = false;
      char buffer[65536];
      while (::recv(client_, buffer, sizeof buffer, 0) > 0) {
      }
      PollSet set;
      server->prepare(set, 0);
      std::vector<long> indexes;
      for (auto& c : callers_) {
        indexes.push_back(c->fd() >= 0 ? static_cast<long>(set.add(c->fd(), c->poll_events(true)))
                                       : -1);
      }
      ::poll(set.fds().data(), set.fds().size(), 0);
      did = server->dispatch(set, 0);
      for (size_t i = 0; i < callers_.size(); ++i) {
        if (indexes[i] >= 0 && set.revents(static_cast<size_t>(indexes[i])) != 0) {
          callers_[i]->polled(set.revents(static_cast<size_t>(indexes[i])));
          did = true;
        }
      }
      for (auto& c : server->take_callers()) {
        c->set_data_handler([this](std::string_view bytes) { board += bytes; });
        callers_.push_back(std::move(c));
        did = true;
      }
      for (auto& c : callers_) {
        if (c->needs_service(true)) {
          (void)c->read_some(4096);
          did = did || c->fd() >= 0;
        }
      }
      check(server->requests() <= WsServer::kMaxRequests);
    }
  }

  int client_ = -1;
  std::vector<std::unique_ptr<WsConnection>> callers_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!make_server()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool raw = (data[0] & 1) != 0;
  const size_t piece = static_cast<size_t>(data[0] >> 1) + 1;
  const std::string_view upgrade =
      raw ? std::string_view()
          : "GET /call HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n";
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string whole;
  {
    Session s;
    s.send(upgrade, bytes, bytes.size() + 1);
    whole = s.board;
  }
  Session cut;
  cut.send(upgrade, bytes, piece);
  check(cut.board.size() <= size);
  // How an HTTP request is cut may change what the library makes of what follows it; how the
  // frames after the upgrade are cut changes nothing.
  if (!raw) check(cut.board == whole);
  return 0;
}
