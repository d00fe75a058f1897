// The terminal's keys as the PC keyboard would give them.

#define NCURSES_WIDECHAR 1
// Like the define above, this must come before curses.h is included. It keeps the header from
// defining macros with short names such as clear, move and erase, which would rewrite C++ members
// of the same name.
#define NCURSES_NOMACROS 1

#include <curses.h>

#include "platform/console/console_renderer.h"
#include "platform/console/keyboard.h"
#include "platform/console/terminal_console.h"
#include "platform/core/cp437.h"

namespace tw::platform {

std::string decode_terminal_char(char32_t c) {
  if (c == 127) return "\b";  // the Backspace key of most terminals
  // Tested before the table lookup, which would return 127 unchanged as an ASCII byte.
  const std::optional<uint8_t> byte = unicode_to_cp437(c);
  if (!byte) return {};
  // Built with an explicit length, so character 0 gives a one-byte string and stays distinct from
  // the empty "no key" result.
  return std::string(1, static_cast<char>(*byte));
}

std::string decode_terminal_key(int key) {
  // Values from KEY_MIN up are taken as curses key codes, so a typed character such as U+2500 must
  // go to decode_terminal_char directly. Negative values fall through to the empty result.
  if (key >= 0 && key < KEY_MIN) return decode_terminal_char(static_cast<char32_t>(key));
  if (key >= KEY_F(1) && key <= KEY_F(10)) {
    // The ten scan codes are consecutive: F3 gives scan::kF1 + 2.
    return extended_key(static_cast<uint8_t>(scan::kF1 + (key - KEY_F(1))));
  }
  switch (key) {
    case KEY_F(11):
      return extended_key(scan::kF11);
    case KEY_F(12):
      return extended_key(scan::kF12);
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\b";
    case KEY_BTAB:  // Shift+Tab
      return extended_key(15);
    case KEY_HOME:
    case KEY_A1:
      return extended_key(scan::kHome);
    case KEY_UP:
      return extended_key(scan::kUp);
    case KEY_PPAGE:
    case KEY_A3:
      return extended_key(scan::kPgUp);
    case KEY_LEFT:
      return extended_key(scan::kLeft);
    case KEY_RIGHT:
      return extended_key(scan::kRight);
    case KEY_END:
    case KEY_C1:
      return extended_key(scan::kEnd);
    case KEY_DOWN:
      return extended_key(scan::kDown);
    case KEY_NPAGE:
    case KEY_C3:
      return extended_key(scan::kPgDn);
    case KEY_IC:
      return extended_key(scan::kIns);
    case KEY_DC:
      return extended_key(scan::kDel);
    default:
      return {};
  }
}

}  // namespace tw::platform
