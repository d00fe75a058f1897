#pragma once
// One web caller's connection: the WebSocket a browser's page opened for the call, served by
// libwebsockets on the board's own wait (see ws_server.h). The line polls the socket like a
// telnet caller's; what poll() finds is handed to the library, whose callbacks put the caller's
// bytes on the wire.
//
// The page is the board's own and speaks UTF-8 both ways, so the board's code page 437 is shown
// as UTF-8 and typed UTF-8 is read back, whatever modem_charset says. Board bytes go out in
// binary frames (a child program's bytes are not always UTF-8); the caller's text and binary
// frames are taken alike. The caller closing the WebSocket, or breaking the protocol, ends the
// connection.

#include <memory>
#include <string>
#include <string_view>

#include "platform/modem/caller_connection.h"
#include "platform/modem/charset.h"
#include "platform/modem/ws_wire.h"

namespace tw::platform {

class WsConnection final : public CallerConnection {
 public:
  explicit WsConnection(std::unique_ptr<WsWire> wire);
  ~WsConnection() override;

  [[nodiscard]] int fd() const override { return wire_->ended ? -1 : wire_->fd; }
  [[nodiscard]] std::string_view protocol() const override { return "web"; }
  // Not a file transfer's line: the page has no protocol to run one.
  [[nodiscard]] bool carries_files() const override { return false; }

  void start() override {}
  void polled(short revents) override;
  [[nodiscard]] bool read_some(size_t limit) override;
  [[nodiscard]] bool flush() override;
  [[nodiscard]] size_t pending_output() const override;

  void send(std::string_view board_bytes) override;
  void send_text(std::string_view text) override;
  // Once everything pending is written: a close frame (normal closure).
  void shut_output() override;

  void set_transparent(bool on) override { transparent_ = on; }
  [[nodiscard]] bool terminal_type_settled() const override { return true; }
  // The page's terminal.
  [[nodiscard]] std::string_view terminal_type() const override { return "xterm"; }
  [[nodiscard]] bool utf8() const override { return true; }
  [[nodiscard]] short poll_events(bool read) const override;
  [[nodiscard]] bool needs_service(bool read) const override;

 private:
  void queue(std::string_view bytes);

  std::unique_ptr<WsWire> wire_;
  CallerCharset charset_{CharsetMode::kUtf8};
  bool transparent_ = false;
};

}  // namespace tw::platform
