#pragma once
// One SSH caller's connection: a libssh server session on the caller's socket, non-blocking and
// driven from the line's wait, so libssh never waits on the socket itself: the line polls it
// like a telnet caller's and lets libssh read or write when poll() says it can.
//
// The handshake begins at once. Authentication accepts any user name with no password and no
// prompt (the "none" method; a client that offers a password, a key or keyboard-interactive
// is let in the same way and nothing it offers is kept): the board does its own logon. One
// session channel is accepted; its pty request gives the terminal type and the window size,
// and its shell request begins the caller's session, which the board answers. Nothing else is
// ever granted: exec, subsystems (sftp), environment variables, X11, agent forwarding, port
// forwarding both ways and further channels are refused.
//
// Output waits here until the session has begun (the arrival gate's prompt is written before
// the handshake ends); then it goes to the channel as the caller's window allows, a piece at a
// time, the next one only when libssh has written the last. The caller's typing stays in
// libssh's channel buffer until the line reads it, so the channel's window holds a caller back
// while the line takes nothing. The caller closing the channel, sending its end, disconnecting
// or breaking the protocol ends the connection.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/modem/caller_connection.h"
#include "platform/modem/ssh_session.h"

struct ssh_session_struct;
struct ssh_channel_struct;

namespace tw::platform {

class SshConnection final : public CallerConnection {
 public:
  static constexpr size_t kWriteChunk = 8192;

  // Takes a session that ssh_bind_accept_fd() has put on the caller's socket; the session owns
  // the socket from then on.
  SshConnection(ssh_session_struct* session, std::string address, CharsetMode mode);
  ~SshConnection() override;

  [[nodiscard]] int fd() const override;
  [[nodiscard]] std::string_view protocol() const override { return "ssh"; }
  [[nodiscard]] std::string_view user_name() const override { return caller_.user(); }
  [[nodiscard]] const SshSession& session() const { return caller_; }

  void start() override {}
  [[nodiscard]] bool read_some(size_t limit) override;
  [[nodiscard]] bool flush() override;
  [[nodiscard]] size_t pending_output() const override { return out_.size() - sent_ + in_library_; }

  void send(std::string_view board_bytes) override;
  void send_text(std::string_view text) override;
  // Once everything pending is written: exit status 0, the end of the channel and its close.
  void shut_output() override;

  void set_transparent(bool on) override { caller_.set_transparent(on); }
  [[nodiscard]] bool established() const override { return caller_.began(); }
  [[nodiscard]] bool terminal_type_settled() const override { return caller_.began(); }
  [[nodiscard]] std::string_view terminal_type() const override { return caller_.terminal_type(); }
  [[nodiscard]] bool utf8() const override { return caller_.utf8(); }
  [[nodiscard]] short poll_events(bool read) const override;
  [[nodiscard]] bool needs_service(bool read) const override;

 private:
  struct Callbacks;
  enum class Stage : uint8_t { kKeyExchange, kSession, kEnded };

  // Lets libssh take what the socket holds: the handshake, then the session's messages,
  // answered by the callbacks. False once the connection has ended.
  bool advance();
  bool still_connected();
  // Lets libssh write what it holds; false once the connection has failed.
  bool drain();
  void queue(std::string_view bytes);
  void close_channel();

  ssh_session_struct* session_;
  ssh_channel_struct* channel_ = nullptr;
  std::unique_ptr<Callbacks> callbacks_;
  SshSession caller_;
  Stage stage_ = Stage::kKeyExchange;
  std::string out_;  // for the caller, from sent_ on not yet handed to libssh
  size_t sent_ = 0;
  bool writing_ = false;        // libssh holds output the socket has not taken yet
  size_t in_library_ = 0;       // the last piece handed over, while libssh still holds some of it
  uint32_t available_ = 0;      // the caller's typing in libssh's channel buffer
  bool channel_ended_ = false;  // the caller sent the channel's end or closed it
  bool output_shut_ = false;
  bool channel_closed_ = false;  // this side has closed the channel

  friend struct Callbacks;
};

}  // namespace tw::platform
