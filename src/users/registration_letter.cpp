#include "board/board.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "users/registration.h"

namespace tw::users {

// PLACEHOLDER until mail is built: the board can not send the sysop the letter every new user
// writes, so no account is opened. The mail issue replaces this with sending a letter to
// account 1 (and kHungUp when the call ends while it is written).
LetterOutcome write_registration_letter(board::Board& board) {
  terminal::new_line(board);
  terminal::print_line(board,
                       terminal::colour(4) +
                           "Sorry, new accounts can not be opened yet: mail to the sysop is not "
                           "available." +
                           terminal::colour(0));
  board.activity.append("\r" + terminal::colour(4) +
                        "LOGON (newuser): No mail to the sysop, account not opened: [" +
                        board.user.name.trimmed() + "]" + terminal::colour(0));
  board.call.end_call(board::CallEnd::kTurnedAway);
  return LetterOutcome::kUnavailable;
}

}  // namespace tw::users
