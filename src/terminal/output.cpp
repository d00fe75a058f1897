/*
 * Sends output two ways: send_remote carries bytes to the caller over the serial line, and the
 * local screen gets the matching print or cursor move. Text goes through print_text, which splits
 * it at colour codes and hands the plain pieces to emit. tab_to and cursor_left work out distances
 * from the local cursor, so it has to stand where the caller's does.
 */
#include "terminal/output.h"

#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "terminal/colour_codes.h"
#include "terminal/line_waits.h"

namespace tw::terminal {

namespace {

bool has_ansi(const board::Board& board) {
  return board.user.ansi != 0;
}

// A piece of text without colour codes: to the caller, then to the screen at the cursor.
void emit(board::Board& board, std::string_view chunk) {
  send_remote(board, chunk);
  board.pc.screen().print(chunk);
}

std::string csi(int n, char final_byte) {
  return "\x1b[" + std::to_string(n) + final_byte;
}

}  // namespace

// A failed wait marks the line dead, and later calls then return at the first test, so a stuck
// line costs one time limit and not one per piece of text. A missing carrier only drops the text;
// ending the call is left to the input waits.
void send_remote(board::Board& board, std::string_view text) {
  if (!board.call.remote() || text.empty() || line_dead(board)) return;
  if (board.port.PortCarrier() == 0) return;
  if (!wait_transmit_ready(board) || (board.call.rate_locked && !wait_clear_to_send(board))) {
    mark_line_dead(board);
    return;
  }
  if (!send_in_pieces(board, text)) mark_line_dead(board);
}

void print_text(board::Board& board, std::string_view text) {
  size_t p = 0;
  while (p < text.size()) {
    const size_t code = text.find(kColourCodeLead, p);
    if (code == std::string_view::npos) {
      emit(board, text.substr(p));
      return;
    }
    if (code > p) emit(board, text.substr(p, code - p));
    if (code + 1 >= text.size()) return;  // a lone byte 3 at the end is dropped
    // Both bytes of the code are skipped either way; without ANSI neither side changes colour.
    // With byte 3, '4', 'H', 'i' the code is at 0, p becomes 2 and "Hi" is emitted next.
    if (has_ansi(board)) {
      const ColourCode& c = colour_for(text[code + 1]);
      send_remote(board, c.ansi);
      board.pc.screen().color(c.foreground, c.background);
    }
    p = code + 2;
  }
}

void new_line(board::Board& board) {
  send_remote(board, "\r\n");
  board.pc.screen().new_line();
}

void print_line(board::Board& board, std::string_view text) {
  print_text(board, text);
  new_line(board);
}

void tab_to(board::Board& board, int column) {
  platform::Screen& screen = board.pc.screen();
  const int c = screen.cursor_column();
  if (c >= column) return;
  const int n = column - c;
  if (has_ansi(board)) {
    send_remote(board, csi(n, 'C'));
    screen.locate(screen.cursor_row(), column);
  } else {
    print_text(board, std::string(static_cast<size_t>(n), ' '));
  }
}

void cursor_left(board::Board& board, int count, bool erase) {
  platform::Screen& screen = board.pc.screen();
  const int c = screen.cursor_column();
  if (c <= 1 || count <= 0) return;
  if (count >= c) count = c - 1;
  const auto n = static_cast<size_t>(count);
  const bool ansi = has_ansi(board);
  // The escape is used only where it is shorter: ten columns take 5 bytes as ESC[10D against 10
  // backspaces.
  send_remote(board, ansi && count > 9 ? csi(count, 'D') : std::string(n, '\b'));
  const int row = screen.cursor_row();
  screen.locate(row, c - count);
  if (erase) {
    send_remote(board, std::string(n, ' '));
    send_remote(board, ansi && count > 7 ? csi(count, 'D') : std::string(n, '\b'));
    screen.print(std::string(n, ' '));
    screen.locate(row, c - count);
  }
}

void clear_screen(board::Board& board, int mode) {
  if (board.user.ansi <= 0 || mode == 0) return;
  send_remote(board, "\x1b[1;1H\x1b[J");
  platform::Screen& screen = board.pc.screen();
  screen.cls();
  if (mode > 1) {
    send_remote(board, "\x1b[25B");
    screen.locate(board.call.text_rows, 1);
  }
}

void clear_to_eol(board::Board& board) {
  send_remote(board, "\x1b[K");
  platform::Screen& screen = board.pc.screen();
  const int c = screen.cursor_column();
  // Blanks stop at column 79, since a character in column 80 would take the cursor to the next
  // row; from column 75 that makes 5 blanks.
  if (c <= 79) screen.print(std::string(static_cast<size_t>(80 - c), ' '));
  screen.locate(screen.cursor_row(), 1);
}

void goto_xy(board::Board& board, int row, int column) {
  send_remote(board, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  board.pc.screen().locate(row, column);
}

}  // namespace tw::terminal
