#include "sysop/hot_key_menu.h"
#include "board/call_time.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/console/keyboard.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "sysop/console_shell.h"
#include "sysop/two_way_chat.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"
#include "terminal/titles.h"
#include "users/user_editor.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

constexpr int kMenuFirst = 297;
constexpr int kMenuLast = 310;
constexpr int kDetachedFirst = 294;
constexpr int kDetachedLast = 296;
constexpr int kNeedsAnsiTop = 311;
constexpr int kNeedsAnsiBottom = 312;
constexpr int16_t kBonusStep = 300;
constexpr int16_t kBonusLimit = 14400;

// While it lives, output goes to the console only: with the remote speed put aside nothing is
// sent to the modem and no key is read from it.
class LocalOnly {
 public:
  explicit LocalOnly(board::Board& board)
      : call_(board.call), speed_(std::exchange(board.call.remote_speed, std::nullopt)) {}
  ~LocalOnly() { call_.remote_speed = speed_; }
  LocalOnly(const LocalOnly&) = delete;
  LocalOnly& operator=(const LocalOnly&) = delete;

 private:
  board::CallState& call_;
  std::optional<int16_t> speed_;
};

// Clears the caller's screen (ANSI) and the console's text window.
void clear_both(board::Board& board) {
  if (board.user.ansi != 0) {
    terminal::clear_screen(board, 1);
  } else {
    board.pc.screen().cls();
  }
}

void show_responses(board::Board& board, int first, int last) {
  for (int n = first; n <= last; ++n)
    print_line(board, board::ResponseText(board, n));
}

void draw_menu(board::Board& board) {
  const LocalOnly local(board);
  board.pc.screen().cls();
  print_text(board, "\r" + colour(4) + store::DateStamp(board.pc.clock()));
  terminal::tab_to(board, 60);
  print_line(board, store::signed_form(board::TimeLeft(board) / 60) + " minutes left" + colour(0));
  show_responses(board, kMenuFirst, kMenuLast);
  board.pc.screen().locate(22, 9);
  print_text(board, "Choose: ");
}

// A nonzero mail_sent is taken as the sign of a logged-on caller; while it is zero, the level and
// account commands do nothing.
[[nodiscard]] bool logged_on(const board::Board& board) {
  return board.user.mail_sent != 0;
}

void line_chat(board::Board& board) {
  clear_both(board);
  new_line(board);
  terminal::centred_line(board, " The System Operator is Here! ", 8);
  terminal::centred_line(board, "       Chat mode is <ON>      ", 8);
  new_line(board);
  const terminal::LineOptions line{
      .max_length = 79, .keep_case = true, .line_break = true, .echo = terminal::Echo::kWordWrap};
  while (!terminal::is_abort(terminal::get_line(board, line))) {
  }
  board.terminal.wrap_carry.clear();
  new_line(board);
  print_line(board, colour(6) + "Leaving chatmode.." + colour(0));
  board.call.hot_key_menu = board::HotKeyMenu::kOpen;
}

void split_screen_chat(board::Board& board) {
  if (board.user.ansi != 0) {
    two_way_chat(board, board.config.board_name);
    return;
  }
  // The split screen needs ANSI on the caller's side. Only the sysop sees this notice, for three
  // seconds, before the menu is drawn over it.
  const LocalOnly local(board);
  board.pc.screen().cls();
  board.pc.screen().locate(11, 1);
  terminal::boxed_pair(board, board::ResponseText(board, kNeedsAnsiTop),
                       board::ResponseText(board, kNeedsAnsiBottom), 4);
  board::WaitSeconds(board.pc, 3);
}

void dos_shell(board::Board& board) {
  {
    const LocalOnly local(board);
    if (!console_shell_offered(board)) return;
    board.pc.screen().view_print(1, board.call.text_rows);
    board.pc.screen().cls();
    new_line(board);
    print_line(board, "Type   EXIT\x11\xC4\xD9  to return to " + board.config.board_name);
  }
  run_console_shell(board);
  if (board.redraw_status) board.redraw_status(board);
}

// A level of one or two digits; anything else leaves the level as it is.
void change_level(board::Board& board) {
  if (!logged_on(board)) return;
  const LocalOnly local(board);
  board.pc.screen().cls();
  board.pc.screen().locate(12, 1);
  print_line(board, "Current security level is: " + store::signed_form(board.user.security_level));
  print_line(board, "Enter new level.");
  print_text(board, "  -> ");
  const std::string typed = terminal::get_line(board, {.max_length = 2});
  if (typed.empty() || typed.size() > 2 ||
      !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return;
  }
  board.user.security_level = static_cast<int16_t>(std::stoi(typed));
}

void edit_caller(board::Board& board) {
  if (!logged_on(board)) return;
  {
    const LocalOnly local(board);
    board.pc.screen().cls();
    board.call.hot_key_menu = board::HotKeyMenu::kUserEditor;
    (void)users::edit_user(board, board.call.account_number);
  }
  board.call.hot_key_menu = board::HotKeyMenu::kOpen;
  if (store::is_deleted(board.user)) {
    clear_both(board);
    new_line(board);
    terminal::centred_line(board, " You are being annoying .. Goodbye! FOREVER! ", 9);
    board.call.end_call(board::CallEnd::kKickedOff);
  }
  // An editor run this menu interrupted reads its record again: the work copy was taken over.
  board.work.editor_mode = -1;
}

void give_time(board::Board& board) {
  // The limit is tested before the step is added, so the count may end above it: 14100 becomes
  // 14400 and then stays, while 14399 becomes 14699, still well inside 16 bits.
  if (board.call.bonus_seconds >= kBonusLimit) return;
  board.pc.speaker().sound(2000, 2);
  board.call.bonus_seconds = static_cast<int16_t>(board.call.bonus_seconds + kBonusStep);
}

// The string space of the board's run-time is as large as memory: the PC's free memory stands in.
void free_space(board::Board& board) {
  const LocalOnly local(board);
  print_text(board, "Fre(0) = " + store::signed_form(board.pc.free_memory()));
  board::WaitSeconds(board.pc, 1);
}

// Q and O: the call goes on, and the time the caller waited is given back.
void resume_call(board::Board& board, int32_t start) {
  board.call.hot_key_menu = board::HotKeyMenu::kClosed;
  if (board.redraw_status) board.redraw_status(board);
  board.call.bonus_seconds =
      refunded_bonus(board.call.bonus_seconds, store::elapsed(board.pc.clock(), start));
  if (board.user.ansi != 0) {
    terminal::clear_screen(board, 1);
    new_line(board);
    terminal::centred_line(board, " Resume your call! ", 8);
  } else {
    board.pc.screen().cls();
    new_line(board);
    print_line(board, "Resume your call..");
  }
}

}  // namespace

int16_t refunded_bonus(int16_t bonus_seconds, double seconds_waited) {
  // The wait is rounded and held to 0 to 32767, then added in 32 bits. A bonus of 300 and a wait
  // of 90.4 seconds give 390; 32000 and 1000 give 32767 instead of wrapping to a negative count.
  const double waited = std::clamp(std::nearbyint(seconds_waited), 0.0, 32767.0);
  return static_cast<int16_t>(
      std::min<int32_t>(INT16_MAX, int32_t{bonus_seconds} + static_cast<int32_t>(waited)));
}

void SysopHotKeys(board::Board& board) {
  board::CallState& call = board.call;
  const auto start = static_cast<int32_t>(std::lround(board.pc.clock().timer()));
  print_line(board, colour(6) + "Please hold!" + colour(0));
  call.pages = 0;
  call.hot_key_menu = board::HotKeyMenu::kOpen;
  if (call.detached()) {
    call.remote_speed = call.detached_caller_speed;
    call.detached_caller_speed.reset();
  }
  // Only the sysop leaves the menu: Q or O, or throwing the caller off (F10, or deleting the
  // account). A caller who hangs up meanwhile, even in a chat, ends the call once the menu is
  // left, so no key the sysop meant for the menu reaches the wait screen.
  while (call.end_reason() != board::CallEnd::kKickedOff) {
    draw_menu(board);
    const std::string key = terminal::local_key(board);
    if (key.size() == 2 && key[0] == '\0') {
      // F10 throws the caller off from the menu too; F1 and F5 mean nothing here.
      if (static_cast<uint8_t>(key[1]) == platform::scan::kF10)
        (void)terminal::sysop_function_key(board, platform::scan::kF10);
      continue;
    }
    switch (store::ucase_char(key[0])) {
      case 'C':
        line_chat(board);
        break;
      case 'T':
        split_screen_chat(board);
        break;
      case 'Q':
        resume_call(board, start);
        return;
      case 'O':
        call.detached_caller_speed = std::exchange(call.remote_speed, std::nullopt);
        resume_call(board, start);
        show_responses(board, kDetachedFirst, kDetachedLast);
        return;
      case 'D':
        dos_shell(board);
        break;
      case 'L':
        change_level(board);
        break;
      case 'E':
        edit_caller(board);
        break;
      case 'G':
        give_time(board);
        break;
      case '\\':
        free_space(board);
        break;
      default:
        break;
    }
  }
  // The sysop ended the call in the menu: nothing is left open for the end of call to trip over.
  call.hot_key_menu = board::HotKeyMenu::kClosed;
}

}  // namespace tw::sysop
