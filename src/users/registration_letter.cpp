#include "board/board.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "users/registration.h"

namespace tw::users {

LetterOutcome write_registration_letter(board::Board& board) {
  const int16_t sent_before = board.user.mail_sent;
  if (board.send_letter) {
    board.send_letter(board, 1, "", {});
  }
  if (board.user.mail_sent > sent_before) return LetterOutcome::kSent;
  if (board.call.ending()) return LetterOutcome::kHungUp;
  // The letter could not be stored (the sysop's mailbox or the mail file is full): without it
  // the sysop would never hear of the account, so none is opened.
  terminal::new_line(board);
  terminal::print_line(board, terminal::colour(4) +
                                  "Your letter to the sysop could not be stored, so no account "
                                  "was opened. Please call again later." +
                                  terminal::colour(0));
  board.activity.append("\r" + terminal::colour(4) +
                        "LOGON (newuser): No mail to the sysop, account not opened: [" +
                        board.user.name.trimmed() + "]" + terminal::colour(0));
  return LetterOutcome::kUnavailable;
}

}  // namespace tw::users
