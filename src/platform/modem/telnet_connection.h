#pragma once
// One telnet caller's socket: the telnet session on it and the bytes waiting to be written.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/modem/caller_connection.h"
#include "platform/modem/telnet_session.h"

namespace tw::platform {

class TelnetConnection final : public CallerConnection, private TelnetSession::Sink {
 public:
  // Takes ownership of a connected, non-blocking socket.
  TelnetConnection(int fd, std::string address, CharsetMode mode);
  ~TelnetConnection() override;

  [[nodiscard]] int fd() const override { return fd_; }
  [[nodiscard]] std::string_view protocol() const override { return "telnet"; }
  [[nodiscard]] TelnetSession& session() { return session_; }
  [[nodiscard]] const TelnetSession& session() const { return session_; }

  void start() override { session_.start(); }
  [[nodiscard]] bool read_some(size_t limit) override;
  [[nodiscard]] bool flush() override;
  [[nodiscard]] size_t pending_output() const override { return out_.size() - sent_; }

  void send(std::string_view board_bytes) override { session_.send(board_bytes); }
  void send_text(std::string_view text) override { session_.send_text(text); }
  // A FIN for the caller once everything pending is written.
  void shut_output() override;

  void set_transparent(bool on) override { session_.set_transparent(on); }
  [[nodiscard]] bool terminal_type_settled() const override {
    return session_.terminal_type_settled();
  }
  [[nodiscard]] std::string_view terminal_type() const override { return session_.terminal_type(); }
  [[nodiscard]] bool utf8() const override { return session_.utf8(); }
  [[nodiscard]] short poll_events(bool read) const override;

 private:
  void to_network(std::string_view bytes) override;
  void to_board(std::string_view bytes) override { deliver(bytes); }

  int fd_;
  TelnetSession session_;
  std::string out_;
  size_t sent_ = 0;
  bool output_shut_ = false;
};

}  // namespace tw::platform
