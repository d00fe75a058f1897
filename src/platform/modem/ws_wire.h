#pragma once
// One socket that libwebsockets serves for the web side of a modem line: first the page's HTTP
// requests, then, once the browser asks for the call, a WebSocket. The wire is what the
// library's callbacks and the board share: the callbacks fill it (the caller's bytes, the end of
// the connection), the board's side reads and empties it. It does no I/O of its own.

#include <cstddef>
#include <cstdint>
#include <string>

struct lws;
struct lws_context;

namespace tw::platform {

class WebPage;

struct WsWire {
  // The most a caller's single message may hold: a person typing or pasting sends far less (the
  // page sends a paste in pieces); a larger one closes the connection as too big.
  static constexpr size_t kMaxMessage = 64 * 1024;
  // The caller's bytes held here, not yet read by the line, beyond which they are lost.
  static constexpr size_t kMaxHeld = 1 << 20;
  static constexpr size_t kWriteChunk = 16 * 1024;

  lws_context* context = nullptr;
  lws* wsi = nullptr;  // null once the library has let the connection go
  int fd = -1;
  std::string peer;     // the socket's own address
  std::string address;  // the caller's, after a trusted proxy's forwarded address
  int64_t accepted_ms = 0;

  bool upgraded = false;     // the call's WebSocket is open
  bool ended = false;        // closed, by either side or by a protocol error
  bool peer_closed = false;  // the caller's close frame came
  size_t message = 0;        // bytes of the message being received so far

  std::string in;  // the caller's bytes, from the frames' payloads
  std::string out;
  bool want_write = false;  // the library was asked for a writable callback
  bool closing = false;     // a close frame follows what is in `out`

  // The HTTP response in progress.
  const std::string* body = nullptr;
  size_t body_sent = 0;

  // True while the library holds bytes of a frame the socket has not taken yet.
  [[nodiscard]] bool holds_output() const;
  // What poll() should watch the socket for (input when `read`).
  [[nodiscard]] short poll_events(bool read) const;
  // Lets the library handle what poll() found on the socket.
  void service(short events, short revents);
  // Asks for a writable callback and, when the socket can take it, writes now.
  void write_now();
  // Lets the connection go at once (the library closes the socket), if it has not gone.
  void drop();
};

}  // namespace tw::platform
