// The logon: the LOGON screen, the name or account number, the password, and registration for
// NEW, up to the post-logon sequence.

#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/call_flow.h"
#include "platform/pc/pc.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/registration.h"
#include "users/typed_text.h"

namespace tw::lifecycle {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

constexpr int kCountedAttempts = 3;

void log_problem(board::Board& board, const std::string& text) {
  board.activity.append("\r" + colour(4) + text + colour(0));
}

// With Scroll Lock on the sysop sees who is logging on before the password: the account's record
// goes into the current user record for display only (marked as a peek, mail_sent 0, so the call
// still counts as one in which nobody logged on).
void sysop_peek(board::Board& board) {
  if (!board.pc.keyboard().scroll_lock()) return;
  platform::Screen& screen = board.pc.screen();
  const int row = screen.cursor_row();
  const int16_t ansi = board.user.ansi;
  board::read_user(board, board.call.account_number, board.user);
  board.user.ansi = ansi;
  board.call.peek_record = true;
  board.user.mail_sent = 0;
  StatusLine(board);
  screen.locate(std::max(row, screen.window_top()), 1);
}

// One name-or-number entry. Sets the account number (0 when there is none to ask a password for)
// and says whether the attempt counts.
bool identify(board::Board& board, const std::string& entry) {
  board::CallState& call = board.call;
  if (entry.size() < 4) {
    const long number = terminal::is_abort(entry) ? 0 : users::numeric_value_rounded(entry);
    if (number < 1 || number > board.counters.user_count) {
      call.account_number = 0;
      new_line(board);
      if (entry.empty() || terminal::is_abort(entry)) return false;
      print_line(board, colour(4) + "That account does not exist." + colour(0));
      log_problem(board, "LOGON: Non-existant acct entered-> [" + entry + "]");
      return true;
    }
    call.account_number = static_cast<int16_t>(number);
    const std::string name = board::user_name(board, call.account_number);
    if (name == store::kDeletedName) {
      new_line(board);
      new_line(board);
      print_line(board, colour(4) + "That account was deleted." + colour(0));
      call.account_number = 0;
      return true;
    }
    print_line(board, " (" + store::ProperCase(name) + ")");
    sysop_peek(board);
    return true;
  }
  call.account_number = board::find_user(board, entry);
  if (call.account_number == 0) {
    new_line(board);
    new_line(board);
    print_line(board, colour(4) + "That name does not exist." + colour(0));
    log_problem(board, "LOGON: Non-existant name entered-> [" + entry + "]");
    return true;
  }
  print_line(board, " (#" + std::to_string(call.account_number) + ")");
  sysop_peek(board);
  return true;
}

// The password for the identified account. True when it was right (the account is then in the
// work copy); a wrong one is counted on the account and the account number goes back to 0.
bool password_accepted(board::Board& board, int& attempts) {
  std::string entry;
  do {
    print_text(board, "    Password: ");
    entry = users::printable_entry(terminal::get_line(
        board, {.max_length = 10, .line_break = true, .echo = terminal::Echo::kPassword}));
    if (terminal::is_abort(entry)) {
      --attempts;
      new_line(board);
    }
  } while (entry.size() <= 1 && !board.call.ending());
  if (board.call.ending()) return false;

  const int16_t number = board.call.account_number;
  board::read_user(board, number, board.work);
  if (board.work.password.trimmed() != entry) {
    new_line(board);
    print_line(board, colour(4) + "Sorry, that was an invalid password..!" + colour(0));
    if (board.work.hack_count < INT16_MAX) ++board.work.hack_count;
    board::write_user(board, number, board.work);
    log_problem(board, "LOGON: Wrong pw for " + board.work.name.trimmed());
    board.call.account_number = 0;
    return false;
  }
  new_line(board);
  print_line(board, colour(4) + "Valid password entered!" + colour(0));
  new_line(board);
  return true;
}

void welcome(board::Board& board) {
  platform::Screen& screen = board.pc.screen();
  const int text_rows = board.call.text_rows;
  if (screen.cursor_row() == text_rows + 1) {
    screen.view_print(1, text_rows);
    screen.locate(text_rows, 1);
  }
  new_line(board);
  terminal::centred_line(board, "Welcome to " + board.config.board_name, 2);
  const std::string& policy = board.counters.new_user_password;
  if (policy == store::kNoPassword)
    terminal::centred_line(board, "Type 'NEW' if you lack an account.", 5);
  else if (policy == store::kRegistrationClosed)
    terminal::centred_line(board, "No new users allowed on this system.", 5);
  else
    terminal::centred_line(board, "New user log-on requires password.", 5);
  new_line(board);
}

}  // namespace

void logon_entry(board::Board& board) {
  if (!board.redraw_status) board.redraw_status = StatusLine;
  board.terminal.wrap_carry.clear();
  platform::Screen& screen = board.pc.screen();
  screen.cls();
  screen.locate(board.call.text_rows, 1);

  board.user.macro1 = "[CTRL-E macro EMPTY!]";
  board.user.macro2 = "[CTRL-R macro EMPTY!]";
  board.user.ansi = 0;
  if (board.call.remote()) {
    if (!answer_remote_call(board) || board.call.ending()) return;
  } else {
    board.user.ansi = 1;
    board.user.page_length = static_cast<int16_t>(board.call.text_rows - 2);
  }
  terminal::show_named_file(board, "LOGON");
  welcome(board);

  int attempts = 0;
  while (true) {
    if (board.call.ending()) return;
    if (attempts >= kCountedAttempts) {
      board.call.end_call(board::CallEnd::kTurnedAway);
      return;
    }
    new_line(board);
    print_text(board, "Enter name/#: ");
    const std::string entry = users::printable_entry(terminal::get_line(board, {.max_length = 30}));
    if (entry == "OFF" || entry == "BYE" || entry == "*-*") {
      new_line(board);
      board.call.end_call(board::CallEnd::kLoggedOff);
      return;
    }
    if (entry == "NEW") {
      users::register_new_user(board, board.counters.new_user_password, board.config.new_user_level,
                               board.counters.new_user_points);
      if (board.call.ending()) return;
      post_logon_sequence(board, PostLogonEntry::kAfterRegistration);
      return;
    }
    if (identify(board, entry)) ++attempts;
    if (board.call.account_number == 0) continue;
    if (password_accepted(board, attempts)) {
      post_logon_sequence(board, PostLogonEntry::kFromWorkCopy);
      return;
    }
  }
}

}  // namespace tw::lifecycle
