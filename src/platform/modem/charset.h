#pragma once
// Code page 437 for terminals that speak UTF-8: board bytes shown as their PC glyphs on the way
// out, and typed UTF-8 read back as code page 437 bytes on the way in. Which terminals get the
// translation is decided by the terminal type their client announces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tw::platform
