#pragma once
// The pieces of the ncursesw console that need no terminal: where the PC screen and the host's
// own status go on a terminal of a given size, what the host area says, and how a typed
// character becomes a PC key.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console_renderer.h"

namespace tw::platform {

// How a terminal of term_rows x term_columns holds the PC screen and the host area.
struct ConsoleLayout {
  enum class HostPlace { kNone, kBelow, kRight };
  int shown_rows = 0;     // PC rows drawn, from the top
  int shown_columns = 0;  // PC columns drawn, from the left
  bool clipped = false;   // the terminal is smaller than the PC screen
  HostPlace host = HostPlace::kNone;
  int host_row = 0;  // 0-based terminal position and size of the host area
  int host_column = 0;
  int host_width = 0;
  int host_height = 0;
  bool operator==(const ConsoleLayout&) const = default;
};

// Below the screen when the terminal is taller than it; else to its right when the terminal is
// at least kHostRightColumns wide; else nowhere.
inline constexpr int kHostRightColumns = 100;
[[nodiscard]] ConsoleLayout plan_console(int term_rows, int term_columns, int screen_rows);

// The host area's lines (ASCII), each at most layout.host_width bytes and at most
// layout.host_height of them: the Scroll Lock state and its keys, the line's state, a note when
// the terminal is too small for the screen, and the function keys with their second bindings.
[[nodiscard]] std::vector<std::string> host_area_lines(const HostStatus& status,
                                                       const ConsoleLayout& layout, int term_rows,
                                                       int term_columns, int screen_rows);

// A character typed on a UTF-8 terminal as a PC key: ASCII and control codes as themselves
// (DEL as backspace), other characters as their code page 437 byte, or "" when there is none.
[[nodiscard]] std::string decode_terminal_char(char32_t c);

// The screen as the console leaves it in the terminal: rows 1 to the last that holds anything
// (or to through_row, when that is further down), each character as glyph(byte) gives it in the
// terminal's character set, trailing blanks on black left out. With colour, each change of
// colours is an SGR sequence (the 16 foregrounds as 30-37 and 90-97, the 8 backgrounds as
// 40-47) and every line ends with them reset.
[[nodiscard]] std::string last_screen_text(const Screen& screen, bool colour,
                                           const std::function<std::string(uint8_t)>& glyph,
                                           int through_row = 0);

}  // namespace tw::platform
