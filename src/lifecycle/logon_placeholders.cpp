// PLACEHOLDERS until the logon, the main menu and the status area land: just enough of each for
// the board to run a call. Delete this file when the real ones arrive.
#include "board/activity_log.h"
#include "board/board.h"
#include "board/time_helpers.h"
#include "board/user_file.h"
#include "lifecycle/call_flow.h"
#include "platform/pc.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"

namespace tw::lifecycle {

void logon_entry(board::Board& board) {
  board.user.ansi = 0;
  if (board.call.remote()) {
    if (!answer_remote_call(board)) return;
  } else {
    board.user.ansi = 1;
  }
  while (!board.call.ending()) {
    terminal::new_line(board);
    terminal::print_text(board, "Enter name/#: ");
    const std::string entry = terminal::get_line(board, 30, 0, 0, terminal::kEchoPlain, "");
    if (terminal::is_abort(entry) || entry == "OFF" || entry == "BYE") return;
  }
}

void post_logon_sequence(board::Board& board, PostLogonEntry entry) {
  if (entry == PostLogonEntry::kFromWorkCopy) board.user = board.work;
  board.call.user_name = board::ProperCase(board.user.name.trimmed());
  board.call.logon_time = static_cast<int32_t>(board.pc.clock().timer() + 0.5);
  board.call.logon_stamp = board::DateStamp(board.pc.clock());
  main_menu_loop(board);
}

void main_menu_loop(board::Board& board) {
  while (!board.call.ending()) {
    terminal::new_line(board);
    terminal::print_text(board, "<Main menu><?/Hlp>: ");
    const std::string key = terminal::get_key(board, terminal::kKeyHot);
    board.activity.append(key);
    if (key == "O" || terminal::is_abort(key)) board.call.call_ending = -1;
  }
}

void StatusLine(board::Board&) {}

}  // namespace tw::lifecycle
