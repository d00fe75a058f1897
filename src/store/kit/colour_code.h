#pragma once
// A colour code as board texts keep it: byte 3 and a selector, a digit 0-9 or ':'. The terminal
// turns it into an ANSI sequence for the caller and a colour on the local screen; stores that
// write texts for the text display (the caller log) write it as it is.

#include <array>
#include <string>
#include <string_view>

namespace tw::store {

inline constexpr char kColourCodeLead = 3;

[[nodiscard]] inline std::string colour_code(char selector) {
  return std::string{kColourCodeLead, selector};
}
[[nodiscard]] inline std::string colour_code(int digit) {
  return colour_code(static_cast<char>('0' + digit));
}

// The ANSI sequence each selector stands for on a caller's terminal, '0' to ':' in order. The
// terminal sends them; a program that hands board texts to other terminals (an offline-mail
// packet) writes them in place of the codes.
inline constexpr std::array<std::string_view, 11> kColourCodeAnsi = {
    "\x1b[0m",           // 0 normal
    "\x1b[0;36;1m",      // 1 bright cyan
    "\x1b[0;33;1m",      // 2 yellow
    "\x1b[0;35;1m",      // 3 bright magenta
    "\x1b[0;31;1m",      // 4 bright red
    "\x1b[0;32;1m",      // 5 bright green
    "\x1b[0;34;1m",      // 6 bright blue
    "\x1b[0;7m",         // 7 reverse video
    "\x1b[0;37;44;1m",   // 8 bright white on blue
    "\x1b[0;37;41;1m",   // 9 bright white on red
    "\x1b[0;37;42;1m"};  // : bright white on green

// The sequence for a selector; one outside the table is the normal colour.
[[nodiscard]] constexpr std::string_view colour_code_ansi(char selector) {
  return selector >= '0' && selector <= ':' ? kColourCodeAnsi[static_cast<size_t>(selector - '0')]
                                            : kColourCodeAnsi[0];
}

}  // namespace tw::store
