#pragma once
// One telnet caller's socket: the telnet session on it, the bytes waiting to be written, and the
// caller's typing handed to whoever holds the connection (the arrival checks, the ringing line,
// the call). Reads and writes never block.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/modem/telnet_session.h"

namespace tw::platform {

class TelnetConnection final : private TelnetSession::Sink {
 public:
  // More output than this waiting for a caller who does not read is dropped.
  static constexpr size_t kMaxPendingOutput = 1 << 20;

  // Takes ownership of a connected, non-blocking socket.
  TelnetConnection(int fd, std::string address, CharsetMode mode);
  ~TelnetConnection() override;
  TelnetConnection(const TelnetConnection&) = delete;
  TelnetConnection& operator=(const TelnetConnection&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] TelnetSession& session() { return session_; }
  [[nodiscard]] const TelnetSession& session() const { return session_; }

  // Where the caller's typing goes (code page 437 bytes); nowhere until set.
  void set_data_handler(std::function<void(std::string_view)> handler) {
    data_handler_ = std::move(handler);
  }

  // Reads what the socket holds, at most `limit` bytes. False when the caller has gone (end of
  // stream or a socket error).
  [[nodiscard]] bool read_some(size_t limit);
  // Writes what the socket takes now. False when the socket failed.
  [[nodiscard]] bool flush();
  [[nodiscard]] size_t pending_output() const { return out_.size() - sent_; }

  // Board bytes for the caller, and plain text from the line.
  void send(std::string_view board_bytes) { session_.send(board_bytes); }
  void send_text(std::string_view text) { session_.send_text(text); }

  // Ends the output side once everything pending is written (a FIN for the caller).
  void shut_output();
  [[nodiscard]] bool output_shut() const { return output_shut_; }

  // Where poll() reported this socket in the current wait, -1 when not asked.
  long poll_index = -1;

 private:
  void to_network(std::string_view bytes) override;
  void to_board(std::string_view bytes) override;

  int fd_;
  std::string address_;
  TelnetSession session_;
  std::function<void(std::string_view)> data_handler_;
  std::string out_;
  size_t sent_ = 0;
  bool output_shut_ = false;
};

}  // namespace tw::platform
