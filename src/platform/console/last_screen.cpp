// The screen the console leaves in the terminal when the program ends.
#include <string>

#include "platform/console/screen.h"
#include "platform/console/terminal_console.h"

#include <algorithm>

namespace tw::platform {
namespace {

// PC colours 0-7 (black blue green cyan red magenta brown grey) as ANSI colour numbers.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E is foreground 14 on background 1, which gives 90 + 3 and 40 + 4, so the codes are
// 0;93;44. Blink (bit 7) is left out.
std::string sgr(uint8_t attr) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  const int fore = (fg & 8 ? 90 : 30) + kPcToAnsi[fg & 7];
  return "\x1b[0;" + std::to_string(fore) + ";" + std::to_string(40 + kPcToAnsi[bg]) + "m";
}

// The foreground is ignored, as an empty cell shows only its background.
bool blank(const Cell& cell) {
  return (cell.ch == ' ' || cell.ch == 0) && ((cell.attr >> 4) & 7) == 0;
}

}  // namespace

std::string last_screen_text(const Screen& screen, bool colour,
                             const std::function<std::string(uint8_t)>& glyph, int through_row) {
  const auto row_end = [&screen](int row) {
    int end = Screen::kColumns;
    while (end > 0 && blank(screen.cell(row, end)))
      --end;
    return end;
  };
  int last_row = screen.rows();
  while (last_row > 0 && row_end(last_row) == 0)
    --last_row;
  // Blank rows at the bottom are dropped, except those down to through_row; zero or less keeps
  // none of them.
  last_row = std::max(last_row, std::min(through_row, screen.rows()));
  std::string out;
  for (int row = 1; row <= last_row; ++row) {
    const int end = row_end(row);
    // No attribute equals -1, so the first cell drawn in a row sets its colour anew after the
    // reset that ended the row before.
    int shown_attr = -1;
    for (int column = 1; column <= end; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (colour && cell.attr != shown_attr) {
        out += sgr(cell.attr);
        shown_attr = cell.attr;
      }
      out += glyph(cell.ch);
    }
    if (colour && shown_attr >= 0) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace tw::platform
