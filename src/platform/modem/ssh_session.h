#pragma once
// The board's side of an SSH caller's session channel, without the SSH library: what the client
// says of itself (the user name it logged in with, the terminal type and window size of its pty
// request), when the caller's session begins (the shell request, which the board answers: no
// host shell is ever started), and the bytes both ways. SSH needs no escaping, so the bytes pass
// as they are, apart from the charset: a UTF-8 terminal gets code page 437 as UTF-8 and its
// typing read back as code page 437, as on telnet. The choice follows the terminal type of the
// pty request (a client that asks for none gets code page 437 bytes unchanged).
//
// A client that asks for no pty (ssh -T) leaves its own terminal in line mode, which sends LF for
// RETURN: for such a caller a line end (LF, CR or CR LF) reaches the board as one CR, as telnet's
// line ends do. With a pty the client's raw terminal sends CR itself, and LF stays the caller's.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/modem/charset.h"
#include "platform/modem/modem_settings.h"

namespace tw::platform {

class SshSession {
 public:
  static constexpr size_t kMaxTerminalType = 64;
  static constexpr size_t kMaxUserName = 32;
  static constexpr int kMaxWindowSide = 9999;

  explicit SshSession(CharsetMode mode) : charset_(mode) {}

  // The name the client logged in with. The board does its own logon, so the name is only a
  // hint for the sysop's host line: printable ASCII, at most kMaxUserName of it.
  void set_user(std::string_view name);
  // The pty request; refused (false) once the session has begun.
  [[nodiscard]] bool request_pty(std::string_view terminal_type, int columns, int rows);
  void change_window(int columns, int rows);
  // The shell request: the caller's session begins. Only once (a second one is refused).
  [[nodiscard]] bool begin();

  // What the caller typed, appended to `board` as code page 437 bytes.
  void from_caller(std::string_view bytes, std::string& board);
  // Board bytes for the caller, appended to `wire`.
  void to_caller(std::string_view board_bytes, std::string& wire) const;

  // While transparent, bytes pass unchanged both ways (a child program owns the line).
  void set_transparent(bool on) { transparent_ = on; }

  [[nodiscard]] bool began() const { return began_; }
  [[nodiscard]] bool utf8() const { return charset_.utf8(); }
  [[nodiscard]] const std::string& user() const { return user_; }
  [[nodiscard]] const std::string& terminal_type() const { return terminal_type_; }
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }

 private:
  CallerCharset charset_;
  bool transparent_ = false;
  bool began_ = false;
  bool pty_ = false;
  bool after_cr_ = false;  // a caller without a pty: the last byte was a CR
  std::string user_;
  std::string terminal_type_;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace tw::platform
