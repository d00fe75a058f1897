#pragma once
// Code page 437 for terminals that speak UTF-8: board bytes shown as their PC glyphs on the way
// out, and typed UTF-8 read back as code page 437 bytes on the way in. Which terminals get the
// translation is decided by the terminal type their client announces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/modem/modem_settings.h"

namespace tw::platform {

// Appends one board byte as a UTF-8 terminal should show it: the code page 437 glyph, except the
// control bytes a terminal acts on (NUL, BEL, BS, TAB, LF, FF, CR, ESC), which pass unchanged so
// that line ends, bells and ANSI sequences keep working.
void append_board_byte_as_utf8(std::string& out, uint8_t byte);

// Reads typed UTF-8 one byte at a time. A complete character comes out as its code page 437
// byte; characters code page 437 cannot show, and malformed sequences, come out as nothing.
class Utf8ToCp437 {
 public:
  [[nodiscard]] std::optional<uint8_t> feed(uint8_t byte);

 private:
  char32_t code_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  int length_ = 0;  // bytes in the sequence being read
};

// True for terminal types that want UTF-8 (xterm*, putty, linux, screen*, tmux*, vt100 and the
// like, in any case); false for BBS terminals (syncterm, ansi, ansi-bbs, pcansi) and for names
// it does not know, which get code page 437 bytes unchanged.
[[nodiscard]] bool terminal_type_wants_utf8(std::string_view terminal_type);

// The printable ASCII of a name a client sends (a terminal type, a user name), blanks left out,
// at most `limit` bytes of it.
[[nodiscard]] std::string printable_name(std::string_view text, size_t limit);

// The translation one caller's terminal gets, whatever protocol carries it: code page 437
// unchanged, or shown as UTF-8 and typed UTF-8 read back. With CharsetMode::kAuto it follows the
// terminal type the client names (unchanged until then).
class CallerCharset {
 public:
  explicit CallerCharset(CharsetMode mode) : mode_(mode), utf8_(mode == CharsetMode::kUtf8) {}
  void terminal_named(std::string_view terminal_type) {
    if (mode_ == CharsetMode::kAuto) utf8_ = terminal_type_wants_utf8(terminal_type);
  }
  [[nodiscard]] bool utf8() const { return utf8_; }
  // A byte the caller typed: the board's byte, or nothing while a character is incomplete or
  // has no code page 437 form.
  [[nodiscard]] std::optional<uint8_t> from_caller(uint8_t byte) {
    return utf8_ ? decoder_.feed(byte) : std::optional<uint8_t>(byte);
  }
  // Board bytes for the caller, appended to `wire`.
  void to_caller(std::string_view board_bytes, std::string& wire) const;

 private:
  CharsetMode mode_;
  bool utf8_;
  Utf8ToCp437 decoder_;
};

}  // namespace tw::platform
