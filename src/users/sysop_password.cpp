/*
 * Asks a sysop for the second password and says whether it was given correctly. Users who are not
 * sysops fail without a question, and a board with no such password set lets sysops straight
 * through. Wrong entries are counted on the call, not in this function, so they add up over
 * separate checks until a correct entry clears them.
 */
#include "users/sysop_password.h"

#include <string>

#include "board/board.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "users/typed_text.h"

namespace tw::users {

namespace {

constexpr int kSysopPasswordTries = 3;  // a failure beyond this many ends the call

}  // namespace

bool sysop_password_check(board::Board& board) {
  if (!store::is_sysop(board.user)) return false;
  const std::string& password = board.counters.sysop_password;
  if (password == store::kNoPassword) return true;
  terminal::new_line(board);
  terminal::print_text(board, "Enter sysop/cosysop password: ");
  const std::string entry = printable_entry(terminal::get_line(
      board, {.max_length = 12, .line_break = true, .echo = terminal::Echo::kPassword}));
  // Upper-cased so that the stored case of the password does not matter.
  const std::string wanted = store::ucase(password);
  int16_t& failures = board.call.sysop_password_failures;
  if (!terminal::is_abort(entry) && entry == wanted) {
    failures = 0;
    return true;
  }
  // Enter alone or an abort fails the check but is not counted as a wrong entry.
  if (entry.empty() || terminal::is_abort(entry)) return false;
  // The first three wrong entries only return false; the fourth makes the count 4, logs the
  // attempt, drops the level to 0 and ends the call.
  if (++failures > kSysopPasswordTries) {
    board.activity.append("\r" + terminal::colour(4) + "<Attempt to hack '!' option!>" +
                          terminal::colour(0));
    board.user.security_level = 0;
    board.call.end_call(board::CallEnd::kSysopPasswordAbuse);
  }
  return false;
}

}  // namespace tw::users
