#include "terminal/key_wait.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "platform/console/screen.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/abort_code.h"
#include "terminal/colour_codes.h"
#include "terminal/line_waits.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::terminal {

namespace {

constexpr int kToneStep = 350;
constexpr int kToneTop = 6000;
constexpr double kToneTicks = 0.4;
constexpr int kBellHertz = 2000;

// The time of day to the nearest whole second (the timer runs in steps of about 55 ms).
int32_t whole_seconds_now(const platform::Clock& clock) {
  const auto seconds = static_cast<int32_t>(std::lround(clock.timer()));
  return seconds >= 86400 ? 0 : seconds;
}

// The line the caller was at as the console shows it (the prompt and what was typed after it,
// a field's dots included), to be put back once the hot-key menu has drawn over both screens.
// The console shows what the caller was sent, so its cells are the line to send again.
struct ShownLine {
  std::string text;      // the characters, with a colour code wherever the colour changes
  int back = 0;          // columns from the end of the text back to the cursor
  char colour_at = '0';  // the colour in force at the cursor
};

// Columns shown again: a character printed in the 80th would take the cursor to the next row.
constexpr int kShownColumns = platform::Screen::kColumns - 1;
constexpr uint8_t kBlankAttribute = 0x07;

// The colour whose screen colours make this attribute; the normal colour for any other.
char selector_for(uint8_t attribute) {
  for (char s = '0'; s <= ':'; ++s) {
    const ColourCode& c = colour_for(s);
    if (platform::make_attribute(c.foreground, c.background) == attribute) return s;
  }
  return '0';
}

ShownLine shown_line(const board::Board& board) {
  const platform::Screen& screen = board.pc.screen();
  const int row = screen.cursor_row();
  const int typed_to = std::min(screen.cursor_column() - 1, kShownColumns);
  int last = typed_to;
  for (int c = kShownColumns; c > typed_to; --c) {
    const platform::Cell& cell = screen.cell(row, c);
    if (cell.ch != ' ' || cell.attr != kBlankAttribute) {
      last = c;
      break;
    }
  }
  ShownLine line;
  char in_force = 0;
  for (int c = 1; c <= last; ++c) {
    const platform::Cell& cell = screen.cell(row, c);
    if (const char s = selector_for(cell.attr); s != in_force) {
      line.text += colour(s);
      in_force = s;
    }
    // A byte 3 shown on the screen would be read as a colour code.
    line.text +=
        cell.ch == static_cast<uint8_t>(kColourCodeLead) ? ' ' : static_cast<char>(cell.ch);
  }
  line.back = last - typed_to;
  line.colour_at = selector_for(screen.attribute());
  return line;
}

void show_again(board::Board& board, const ShownLine& line) {
  print_text(board, line.text + colour(line.colour_at));
  cursor_left(board, line.back, false);
}

}  // namespace

bool enter_input(board::Board& board, int& tone) {
  if (board.call.page_pending()) {
    tone += kToneStep;
    if (tone > kToneTop) tone = kToneStep;
    board.pc.speaker().sound(tone, kToneTicks);
  }
  // A pending page does not keep a call that must end from ending.
  return !board.call.ending();
}

KeyWait::KeyWait(board::Board& board)
    : board_(board), start_(whole_seconds_now(board.pc.clock())) {}

Key KeyWait::next() {
  platform::Pc& pc = board_.pc;
  for (;;) {
    Key key;
    key.local = pc.keyboard().inkey();
    // The board is being stopped (the service manager's SIGTERM): the call ends as if the sysop
    // threw the caller off, and the board stops at the wait screen.
    if (!key.is_local() && pc.stop_requested() && !board_.call.ending()) {
      board_.call.end_call(board::CallEnd::kKickedOff);
      key.abort = true;
      return key;
    }
    if (!key.is_local() && board_.call.remote()) {
      if (board_.port.PortCarrier() == 0 || line_dead(board_)) {
        board_.call.end_call(board::CallEnd::kCarrierLost);
        key.abort = true;
        return key;
      }
      key.remote = board_.port.PortReadChar();
    }
    if (!key.text().empty()) return key;

    const int16_t idle = store::SecondsSince(pc.clock(), start_);
    if (!warned_ && idle >= kInactivityBellSeconds && idle <= kInactivityLimitSeconds) {
      send_remote(board_, "\a");
      pc.speaker().sound(kBellHertz, 1);
      --start_;  // the bell sounds once
      warned_ = true;
      continue;
    }
    if (idle > kInactivityLimitSeconds) {
      new_line(board_);
      new_line(board_);
      print_line(board_, colour(6) + "I guess you are not around...." + colour(0));
      board_.activity.append("\r" + colour(4) + "Inactivity timeout.." + colour(0));
      board_.call.end_call(board::CallEnd::kInactivity);
      key.abort = true;
      return key;
    }
    // Sleep until a key or line event, or until the next whole second that matters.
    const int target = warned_ ? kInactivityLimitSeconds + 1 : kInactivityBellSeconds;
    const double gap = target - store::elapsed(pc.clock(), start_);
    pc.wait(std::max(1, static_cast<int>(std::ceil(gap * 1000.0))));
  }
}

void KeyWait::restart() {
  start_ = whole_seconds_now(board_.pc.clock());
  warned_ = false;
}

std::string local_key(board::Board& board) {
  platform::Pc& pc = board.pc;
  for (;;) {
    std::string key = pc.keyboard().inkey();
    if (!key.empty()) return key;
    // Blocks until the next event; only a console key ends the loop.
    pc.wait(-1);
  }
}

void discard_type_ahead(board::Board& board, int quiet_ms, int most_ms) {
  platform::Pc& pc = board.pc;
  const int64_t start = pc.clock().monotonic_ms();
  int64_t last_key = start;
  while (!board.call.ending()) {
    bool dropped = false;
    while (!pc.keyboard().inkey().empty())
      dropped = true;
    if (board.call.remote()) {
      if (board.port.PortCarrier() == 0 || line_dead(board)) return;
      if (board.port.PortRxCount() > 0) {
        board.port.PortFlushRx();
        dropped = true;
      }
    }
    const int64_t now = pc.clock().monotonic_ms();
    if (dropped) last_key = now;
    const int64_t until = std::min(last_key + quiet_ms, start + most_ms);
    if (now >= until) return;
    pc.wait(static_cast<int>(until - now));
  }
}

bool sysop_function_key(board::Board& board, uint8_t scan_code) {
  board::CallState& call = board.call;
  switch (scan_code) {
    case platform::scan::kF1:
      if (!call.hot_key_menu_open() && board.hot_key_menu) board.hot_key_menu(board);
      return true;
    case platform::scan::kF5:
      // Inside the hot-key menu there is no page to silence (opening it answered them).
      if (call.hot_key_menu_open()) return false;
      call.pages = 0;
      if (call.remote()) board.port.PortFlushRx();
      return false;
    case platform::scan::kF10:
      if (call.hot_key_menu == board::HotKeyMenu::kUserEditor) return false;
      print_text(board, colour(0));
      new_line(board);
      new_line(board);
      centred_line(board, " You are being annoying .. Goodbye! ", 9);
      call.end_call(board::CallEnd::kKickedOff);
      return true;
    default:
      return false;
  }
}

bool function_key_ends_input(board::Board& board, uint8_t scan_code, KeyWait& wait) {
  if (scan_code != platform::scan::kF1 || board.call.hot_key_menu_open() || !board.hot_key_menu)
    return sysop_function_key(board, scan_code);
  const ShownLine line = shown_line(board);
  board.hot_key_menu(board);
  if (board.call.ending()) return true;
  show_again(board, line);
  wait.restart();
  return false;
}

bool is_sysop_function_key(uint8_t scan_code) {
  return scan_code == platform::scan::kF1 || scan_code == platform::scan::kF5 ||
         scan_code == platform::scan::kF10;
}

std::string colour_choice(board::Board& board) {
  if (!enter_input(board, board.terminal.key_tone)) return kAbort;
  KeyWait wait(board);
  for (;;) {
    const Key key = wait.next();
    if (key.abort) return kAbort;
    if (key.extended() && is_sysop_function_key(key.scan_code())) {
      if (function_key_ends_input(board, key.scan_code(), wait)) return kAbort;
      continue;
    }
    const std::string& raw = key.text();
    const char k = raw.size() == 1 ? store::ucase_char(raw[0]) : '\0';
    const char digit = k >= '0' && k <= '9' ? k : '0';
    print_text(board, colour(digit) + digit);
    return std::string(1, digit);
  }
}

}  // namespace tw::terminal
