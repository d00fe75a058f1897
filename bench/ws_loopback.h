/*
 * Measures an echo over a real WebSocket on the loopback interface, with both ends in one process.
 * The caller upgrades its connection in the constructor, then sends masked frames and collects the
 * payloads that come back until an expected text appears. The server runs its library loop on its
 * own thread, keeps what it reads per connection and writes it back once the socket can take it.
 * The server must be constructed first, since the caller needs its port.
 */
#pragma once
// The web line's side of the echo benchmark: a blocking WebSocket caller (the frames built and
// read here, as the page's browser would send and read them) and a plain echo server of the
// same library as the board's web side (libwebsockets, its own listening socket and its own
// service loop on a thread), which writes back each message it reads.

#include <libwebsockets.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback.h"

namespace tw::bench {

class WebCaller {
 public:
  explicit WebCaller(int port) : fd_(connect_loopback(port)) {
    send_raw(
        "GET /call HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // The head is read one byte at a time so that reading stops exactly after the blank line; a
    // larger read could swallow the start of the first frame, which belongs in wire_.
    while (head_.find("\r\n\r\n") == std::string::npos) {
      char c = 0;
      if (::recv(fd_, &c, 1, 0) != 1) throw std::runtime_error("no answer to the upgrade");
      head_ += c;
    }
    if (head_.rfind("HTTP/1.1 101", 0) != 0) throw std::runtime_error("no WebSocket: " + head_);
  }
  ~WebCaller() { close(); }
  WebCaller(const WebCaller&) = delete;
  WebCaller& operator=(const WebCaller&) = delete;

  // One masked binary frame of the bytes (UTF-8, as the page sends them).
  void send(std::string_view bytes) {
    std::string frame;
    frame.push_back(static_cast<char>(0x82));
    // The top bit marks the frame as masked and the low seven bits hold the length, so 3 bytes
    // give 0x83. Only lengths up to 125 fit here, because 126 and 127 announce a longer length
    // field.
    frame.push_back(static_cast<char>(0x80 | bytes.size()));  // keys: a few bytes
    const char key[4] = {1, 2, 3, 4};
    frame.append(key, 4);
    for (size_t i = 0; i < bytes.size(); ++i)
      frame.push_back(static_cast<char>(bytes[i] ^ key[i % 4]));
    send_raw(frame);
  }
  // Reads frames until their payloads hold `text` (from `from`); false at end of stream or
  // after limit_ms.
  bool read_until(std::string_view text, int limit_ms = 30'000, size_t from = 0) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      // The search comes before the wait, so text that an earlier read already brought in is found
      // without touching the socket. got_ keeps growing between calls; a caller clears it through
      // got() or passes `from` to skip old text.
      if (got_.find(text, std::min(from, got_.size())) != std::string::npos) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
              .count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      wire_.append(buffer, static_cast<size_t>(n));
      take_frames();
    }
  }
  [[nodiscard]] std::string& got() { return got_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 makes a second close do nothing, as when the destructor follows an explicit close().
    fd_ = -1;
  }

 private:
  void send_raw(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an error return instead of a SIGPIPE that would end the process.
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("the server refused the caller's bytes");
      done += static_cast<size_t>(n);
    }
  }
  // Moves each complete frame's payload from wire_ to got_ and leaves a partial frame for the next
  // read. Frames from a server are not masked, so the payload is copied as it stands.
  void take_frames() {
    for (;;) {
      if (wire_.size() < 2) return;
      size_t n = static_cast<uint8_t>(wire_[1]) & 0x7F;
      size_t at = 2;
      if (n == 126) {
        if (wire_.size() < 4) return;
        // A length field of 126 means the real length follows in two bytes, high byte first: 0x01
        // 0x2C is 300, and the payload then starts at offset 4.
        n = static_cast<size_t>(static_cast<uint8_t>(wire_[2])) << 8 |
            static_cast<uint8_t>(wire_[3]);
        at = 4;
      } else if (n == 127) {
        throw std::runtime_error("a frame too long for the benchmark");
      }
      if (wire_.size() < at + n) return;
      got_.append(wire_, at, n);
      wire_.erase(0, at + n);
    }
  }

  int fd_;
  std::string head_;
  std::string wire_;
  std::string got_;
};

class WsEchoServer {
 public:
  WsEchoServer() {
    lws_set_log_level(0, nullptr);
    lws_context_creation_info info{};
    // Port 0 lets the system choose a free port; the number it chose is read back from the vhost
    // below.
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = kProtocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    context_ = lws_create_context(&info);
    if (!context_) throw std::runtime_error("the plain WebSocket server would not start");
    lws_vhost* vhost = lws_get_vhost_by_name(context_, "default");
    port_ = lws_get_vhost_port(vhost);
    thread_ = std::thread([this] {
      while (!stop_)
        lws_service(context_, 100);
    });
  }
  ~WsEchoServer() {
    stop_ = true;
    // The loop looks at stop_ only between service calls, so the join waits for the current one to
    // return. The context may be destroyed only after that, as the thread still uses it.
    thread_.join();
    lws_context_destroy(context_);
  }
  [[nodiscard]] int port() const { return port_; }

 private:
  struct Session {
    std::string pending;
  };
  static int on_event(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* session = static_cast<Session*>(user);
    switch (reason) {
      case LWS_CALLBACK_ESTABLISHED:
        // The library hands over raw memory of sizeof(Session) bytes, so the string is constructed
        // in place here and destroyed by hand when the connection closes.
        new (session) Session();
        return 0;
      case LWS_CALLBACK_RECEIVE:
        session->pending.append(static_cast<const char*>(in), len);
        // Writing is done only in the writeable callback, which this call asks for. Data received
        // before it comes is joined in pending and goes back as one frame.
        lws_callback_on_writable(wsi);
        return 0;
      case LWS_CALLBACK_SERVER_WRITEABLE: {
        // lws_write puts the frame header in the LWS_PRE bytes before the payload, so the buffer
        // must reserve them.
        std::vector<unsigned char> buffer(LWS_PRE + session->pending.size());
        std::memcpy(buffer.data() + LWS_PRE, session->pending.data(), session->pending.size());
        const int n =
            lws_write(wsi, buffer.data() + LWS_PRE, session->pending.size(), LWS_WRITE_BINARY);
        session->pending.clear();
        return n < 0 ? -1 : 0;
      }
      case LWS_CALLBACK_CLOSED:
        session->~Session();
        return 0;
      default:
        return 0;
    }
  }
  static constexpr lws_protocols kProtocols[] = {
      {"echo", &WsEchoServer::on_event, sizeof(Session), 4096, 0, nullptr, 0},
      {nullptr, nullptr, 0, 0, 0, nullptr, 0},
  };

  lws_context* context_ = nullptr;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

}  // namespace tw::bench
