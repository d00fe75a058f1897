#include "terminal/key_wait.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/time_helpers.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/line_waits.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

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

// Ends the call as the input routines do when the caller is gone.
void end_call(board::Board& board, int16_t reason) {
  board.call.call_ending = -1;
  board.user.hack_count = reason;
}

}  // namespace

bool enter_input(board::Board& board, int& tone) {
  if (board.call.chat_page_state > 0) {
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
    if (!key.is_local() && board_.call.remote()) {
      if (board_.port.PortCarrier() == 0 || line_dead(board_)) {
        end_call(board_, 2);
        key.abort = true;
        return key;
      }
      key.remote = board_.port.PortReadChar();
    }
    if (!key.text().empty()) return key;

    const int16_t idle = board::SecondsSince(pc.clock(), start_);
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
      end_call(board_, 3);
      key.abort = true;
      return key;
    }
    // Sleep until a key or line event, or until the next whole second that matters.
    const int target = warned_ ? kInactivityLimitSeconds + 1 : kInactivityBellSeconds;
    const double gap = target - board::elapsed(pc.clock(), start_);
    pc.wait(std::max(1, static_cast<int>(std::ceil(gap * 1000.0))));
  }
}

bool sysop_function_key(board::Board& board, uint8_t scan_code) {
  board::CallState& call = board.call;
  switch (scan_code) {
    case platform::scan::kF1:
      if (call.chat_page_state >= -98 && board.hot_key_menu) board.hot_key_menu(board);
      return true;
    case platform::scan::kF5:
      call.chat_page_state = 0;
      if (call.remote()) board.port.PortFlushRx();
      return false;
    case platform::scan::kF10:
      if (call.chat_page_state <= -100) return false;
      print_text(board, colour(0));
      new_line(board);
      new_line(board);
      centred_line(board, " You are being annoying .. Goodbye! ", 9);
      if (board.user.hack_count != -1) board.user.hack_count = 1;
      call.call_ending = -1;
      return true;
    default:
      return false;
  }
}

}  // namespace tw::terminal
