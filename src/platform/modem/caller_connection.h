#pragma once
// One caller's connection to the virtual modem, whatever it speaks (telnet, SSH or WebSocket): the
// caller's typing handed to whoever holds the connection (the arrival checks, the ringing line, the
// call), the board's bytes for the caller, and the socket the line's wait watches. Reads and
// writes never block; the line decides when to read and how much.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace tw::platform {

class CallerConnection {
 public:
  // More output than this waiting for a caller who does not read is dropped.
  static constexpr size_t kMaxPendingOutput = 1 << 20;

  explicit CallerConnection(std::string address) : address_(std::move(address)) {}
  virtual ~CallerConnection() = default;
  CallerConnection(const CallerConnection&) = delete;
  CallerConnection& operator=(const CallerConnection&) = delete;

  // The socket to wait on; -1 once it is closed.
  [[nodiscard]] virtual int fd() const = 0;
  // The caller's numeric address.
  [[nodiscard]] const std::string& address() const { return address_; }
  // "telnet", "ssh" or "web", for the host line.
  [[nodiscard]] virtual std::string_view protocol() const = 0;
  // The name the caller logged in with, if the protocol has one (SSH): only a hint for the
  // sysop, never an account.
  [[nodiscard]] virtual std::string_view user_name() const { return {}; }

  // Where the caller's typing goes (code page 437 bytes); nowhere until set.
  void set_data_handler(std::function<void(std::string_view)> handler) {
    data_handler_ = std::move(handler);
  }

  // False when the caller's end cannot run a file transfer (a browser's page).
  [[nodiscard]] virtual bool carries_files() const { return true; }

  // Sends what the protocol says first (telnet's opening negotiation).
  virtual void start() = 0;
  // What the line's wait found on the socket, before the line reads or writes (for a connection
  // whose library must see the events themselves).
  virtual void polled(short revents) { (void)revents; }
  // Takes what the socket holds and hands at most `limit` bytes of the caller's typing on. False
  // when the caller has gone (end of stream, a socket or protocol error, the session closed).
  [[nodiscard]] virtual bool read_some(size_t limit) = 0;
  // Writes what the socket takes now. False when the connection failed.
  [[nodiscard]] virtual bool flush() = 0;
  // Bytes for the caller not yet on the wire.
  [[nodiscard]] virtual size_t pending_output() const = 0;

  // Board bytes for the caller, and plain ASCII text from the line itself (prompts, the busy
  // text), never translated.
  virtual void send(std::string_view board_bytes) = 0;
  virtual void send_text(std::string_view text) = 0;
  // Ends the caller's side once everything pending is written.
  virtual void shut_output() = 0;

  // While transparent, the caller's bytes and the board's pass unchanged (no charset, no
  // line-end folding): for a child program that owns the line, such as a file transfer.
  virtual void set_transparent(bool on) = 0;
  // True once the connection carries the caller's typing both ways (an SSH caller's session
  // has begun); a telnet connection does from the start.
  [[nodiscard]] virtual bool established() const { return true; }
  // True once the caller's terminal type is known or will not be.
  [[nodiscard]] virtual bool terminal_type_settled() const = 0;
  // The terminal type the caller's client named ("xterm-256color", "syncterm"); "" when it
  // named none.
  [[nodiscard]] virtual std::string_view terminal_type() const = 0;
  [[nodiscard]] virtual bool utf8() const = 0;

  // What the line's wait should watch the socket for, besides a hang-up: input when `read`,
  // and room to write when output is waiting for it.
  [[nodiscard]] virtual short poll_events(bool read) const = 0;
  // True when the connection has work that the socket will not announce: input it has taken in
  // already and not handed on (only asked when the line would read), or its end.
  [[nodiscard]] virtual bool needs_service(bool read) const {
    (void)read;
    return false;
  }

  // Where poll() reported this socket in the current wait, -1 when not asked.
  long poll_index = -1;

 protected:
  // Hands the caller's typing to the holder of the connection.
  void deliver(std::string_view bytes) {
    if (data_handler_) data_handler_(bytes);
  }

 private:
  std::string address_;
  std::function<void(std::string_view)> data_handler_;
};

}  // namespace tw::platform
