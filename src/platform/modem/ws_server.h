#pragma once
// The web side of a modem line: its listening sockets, the page, and libwebsockets serving both
// on the board's own wait. Accepting is the line's own (TcpListener::accept_from on listener());
// the server then gives the socket to the library, which answers the page's GET requests and the
// browser's WebSocket upgrade (RFC 6455) on /call.
//
// The library runs without a thread or a poll() of its own: each socket is polled in the
// board's wait and what poll() found is handed to lws_service_fd(); the library's own timers are
// never needed, since every connection here has a deadline of the server's (and the line's).
//
// A connection that has not asked for the call is a page request, not a caller: it meets none of
// the arrival checks, and is let go after request_seconds whether it is done or not. At most
// kMaxRequests are served at once, kMaxRequestsPerAddress for one address; past that the oldest
// (of that address, or of any) goes. A connection whose WebSocket has opened is handed to the
// line as a WsConnection (take_callers), where the arrival checks meet it as they meet a telnet
// caller. Only GET and HEAD of the page's files are answered; any other method is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/modem/tcp_listener.h"
#include "platform/modem/web_page.h"
#include "platform/modem/ws_connection.h"
#include "platform/modem/ws_wire.h"

struct lws_vhost;

namespace tw::platform {

class WsServer {
 public:
  static constexpr size_t kMaxRequests = 64;
  static constexpr size_t kMaxRequestsPerAddress = 16;
  // The WebSocket's path; the page's script opens it.
  static constexpr std::string_view kCallPath = "/call";

  struct Options {
    std::string host;  // "" for every address
    int port = 0;
    int request_seconds = 30;
    // The address of a TLS proxy in front whose X-Forwarded-For the arrival checks believe; ""
    // for none.
    std::string trusted_proxy;
  };

  [[nodiscard]] static std::variant<std::unique_ptr<WsServer>, std::string> open(
      const Options& options, WebPage page);
  ~WsServer();
  WsServer(const WsServer&) = delete;
  WsServer& operator=(const WsServer&) = delete;

  [[nodiscard]] const TcpListener& listener() const { return listener_; }
  [[nodiscard]] int port() const { return listener_.port(); }
  [[nodiscard]] const WebPage& page() const { return page_; }

  // Takes a socket the line has just accepted.
  void adopt(TcpListener::Accepted accepted, int64_t now_ms);
  void prepare(PollSet& set, int64_t now_ms);
  // Serves what the wait found on the page requests' sockets; true when it did anything.
  bool dispatch(const PollSet& set, int64_t now_ms);
  // The connections whose WebSocket has opened since the last call, for the line.
  [[nodiscard]] std::vector<std::unique_ptr<WsConnection>> take_callers();
  // Page requests being served.
  [[nodiscard]] size_t requests() const { return requests_.size(); }

  // For the library's callback.
  struct Callback;

 private:
  WsServer() = default;
  struct Request {
    std::unique_ptr<WsWire> wire;
    long poll_index = -1;
  };
  void make_room_for(const std::string& peer);

  Options options_;
  WebPage page_;
  TcpListener listener_;
  lws_context* context_ = nullptr;
  lws_vhost* vhost_ = nullptr;
  std::vector<Request> requests_;
  std::vector<std::unique_ptr<WsConnection>> callers_;
};

}  // namespace tw::platform
