/*
 * Shows text a line at a time and stops for a More prompt when a page is full. show_text_block
 * cuts a block into lines for paged_line, which prints one, ends it, looks for a key and then
 * counts it. The caller's line_counter carries the state between calls: once it is negative the
 * listing must stop, and show_text_block tests it before each line.
 */
#include "terminal/pager.h"

#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/key_wait.h"
#include "terminal/line_waits.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

constexpr char kCtrlS = 19;

// Raw output: to the caller unchanged and to the console device, which draws its escapes.
void send_raw(board::Board& board, std::string_view bytes) {
  send_remote(board, bytes);
  board.pc.cons().write(bytes);
}

// Ends the line after every byte of it has left for the caller. False when the carrier is gone.
bool end_line(board::Board& board, bool raw) {
  // Waiting for the ring to drain before the line end is sent keeps output from running far ahead
  // of the caller, so a key pressed to stop or pause takes effect near the line being read. The
  // carrier is tested after the waits because it can drop during them.
  if (board.call.remote()) {
    if (!line_dead(board)) {
      if ((board.call.rate_locked && !wait_clear_to_send(board)) || !wait_transmit_drained(board)) {
        mark_line_dead(board);
      }
    }
    if (board.port.PortCarrier() == 0 || line_dead(board)) return false;
    if (raw) {
      send_raw(board, "\r\n");
    } else {
      new_line(board);
    }
    return true;
  }
  if (raw) {
    board.pc.cons().write("\r\n");
  } else {
    new_line(board);
  }
  return true;
}

// A key typed during the output, if any: the local keyboard first, else one received byte (the
// rest of the receive ring is dropped).
std::string key_during_output(board::Board& board, int16_t abort_flag) {
  // Dropping the rest of the ring keeps a burst of typed keys from acting on the lines that
  // follow. Only a received space is ignored under kNoAbort; a space from the local keyboard still
  // stops the output.
  std::string key = board.pc.keyboard().inkey();
  if (!key.empty() || !board.call.remote()) return key;
  key = board.port.PortReadChar();
  if (key.empty()) return key;
  board.port.PortFlushRx();
  if (key == " " && abort_flag == kNoAbort) return {};
  return key;
}

void more_prompt(board::Board& board, bool raw, bool abortable, int16_t& line_counter) {
  const bool ansi = board.user.ansi != 0;
  const std::string_view label = abortable ? " More, [Q]/Abort " : " More, No abort ";
  // The label plus a colon on each side: 17 + 2 or 16 + 2. The erasing below relies on this width,
  // so it must change with the label.
  const int width = abortable ? 19 : 18;
  const auto n = static_cast<size_t>(width);
  if (raw) {
    send_raw(board, ansi ? "\x1b[0m:\x1b[7m" + std::string(label) + "\x1b[0m:"
                         : ":" + std::string(label) + ":");
  } else {
    print_text(board, colour(0) + ":" + colour(7) + std::string(label) + colour(0) + ":");
  }

  const std::string key = get_key(board, KeyMode::kMore);
  const int16_t page = board.user.page_length;
  if (board.call.ending()) {
    line_counter = -1;
  } else if (key == "Q") {
    line_counter = abortable ? -1 : 0;
  } else if (key == "+" || key == "." || key == ">") {
    // One more line, then the prompt again: with a page of 23 the counter becomes 22, and the next
    // counted line brings it to 23. Other keys set 0 and give a whole page.
    line_counter = static_cast<int16_t>(page - 1);
  } else {
    line_counter = 0;
  }

  const std::string back = "\x1b[" + std::to_string(width) + "D\x1b[K";
  if (raw) {
    send_raw(board,
             ansi ? back : std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
  } else if (ansi) {
    send_remote(board, back);
    platform::Screen& screen = board.pc.screen();
    const int row = screen.cursor_row();
    // The prompt follows a line end, so it starts in column 1 and can be blanked from there.
    screen.locate(row, 1);
    screen.print(std::string(n, ' '));
    screen.locate(row, 1);
  } else {
    cursor_left(board, width, true);
  }

  if (line_counter == -1) {
    if (raw && ansi) {
      send_raw(board, "\x1b[0;31;1mAborted!\x1b[0m\r\n");
    } else {
      print_line(board, colour(4) + "Aborted!" + colour(0));
    }
  }
}

}  // namespace

void paged_line(board::Board& board, std::string_view text, int16_t abort_flag, bool raw,
                int16_t& line_counter) {
  if (raw) {
    send_raw(board, text);
  } else {
    print_text(board, text);
  }
  if (!end_line(board, raw)) {
    line_counter = -2;
    return;
  }

  const std::string key = key_during_output(board, abort_flag);
  if (key.size() == 2 && key[0] == '\0') {
    // The sysop's function keys work during output too; F1 and F10 stop it.
    if (sysop_function_key(board, static_cast<uint8_t>(key[1]))) {
      line_counter = -1;
      return;
    }
  } else if (key == " ") {
    line_counter = -2;
    return;
  } else if (key == "S" || key == "s" || key == "P" || key == "p" ||
             key == std::string(1, kCtrlS)) {
    (void)get_key(board, KeyMode::kMore);
    // The key that ends the pause is not looked at, so Q does not abort here; only a call that
    // ended during the pause stops the listing.
    if (board.call.ending()) {
      line_counter = -1;
      return;
    }
  }

  const int16_t page = board.user.page_length;
  if (page == 0) return;
  // Lines holding an escape sequence are not counted, so ANSI art can run past the page length
  // without a prompt. Colour codes are still in their two-byte form here, and such lines do count.
  if (text.find("\x1b[") == std::string_view::npos) ++line_counter;
  if (line_counter >= page) more_prompt(board, raw, abort_flag != kNoAbort, line_counter);
}

void paged_new_line(board::Board& board, int16_t& line_counter) {
  paged_line(board, "", kMayAbort, false, line_counter);
}

void show_text_block(board::Board& board, std::string_view block, bool raw, int32_t& position,
                     int16_t& line_counter) {
  while (line_counter >= 0 && position >= 1) {
    const size_t from = static_cast<size_t>(position - 1);
    const size_t cr = from < block.size() ? block.find('\r', from) : std::string::npos;
    if (cr == std::string::npos) {
      position = 0;
      break;
    }
    // cr counts from 0 and position from 1, so the character after the carriage return is at cr +
    // 2: in "AB\rC\r" cr is 2 and position becomes 4, the C. It is set before the line is shown,
    // so after an abort it already points to the next line.
    position = static_cast<int32_t>(cr) + 2;
    paged_line(board, block.substr(from, cr - from), kMayAbort, raw, line_counter);
  }
  if (raw) {
    if (board.redraw_status) board.redraw_status(board);
    board.pc.cons().write("\x1b[0m");
  }
}

}  // namespace tw::terminal
