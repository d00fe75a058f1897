// The commands of the letter prompt that reach beyond the mailbox: the reply, and the sysop's
// commands on the sender's account.
#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/line_buffer.h"
#include "board/store_access.h"
#include "mail/mail_reading.h"
#include "mail/send_letter.h"
#include "store/system/response_text.h"
#include "store/users/notices.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "users/typed_text.h"
#include "users/user_editor.h"

namespace tw::mail {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The sender's record for the sysop's commands; nullopt, with response 187 shown, when the
// sender's account is deleted or not in the user file.
std::optional<store::UserRecord> sender_account(board::Board& board, int32_t sender) {
  // known_sender gives 0 for an unreadable letter or an unknown account. That case skips the read
  // and shares the message below with deleted accounts.
  if (sender != 0) {
    store::UserRecord record = board::read_user(board, sender);
    if (!store::is_deleted(record)) return record;
  }
  new_line(board);
  print_line(board, board::ResponseText(board, 187));
  return std::nullopt;
}

}  // namespace

void load_letter(board::Board& board, MailReading& r) {
  r.block = board::read_letter_block(board, r.slot());
  // A letter that cannot be read gets an empty header, so the sender of the letter before it does
  // not linger and become the target of a command.
  r.header = r.block ? store::parse_letter_header(*r.block) : store::LetterHeader{};
}

// The header is consulted only when there is a block, and its number counts only if the user file
// has that account. A result other than 0 therefore also tells callers that the block is present.
int32_t known_sender(board::Board& board, const MailReading& r) {
  const int32_t sender = r.block ? r.header.sender_account : 0;
  return board::is_account(board, sender) ? sender : 0;
}

void notice_for_sender(board::Board& board, const MailReading& r, std::string_view text) {
  const int32_t sender = known_sender(board, r);
  if (sender != 0 && !r.header.anonymous) (void)board::add_notice(board, sender, text);
}

LetterLeft reply_to_letter(board::Board& board, MailReading& r) {
  const int32_t sender = known_sender(board, r);
  const std::string name = sender != 0 ? store::ProperCase(board::user_name(board, sender)) : "";
  // The account number alone is not enough, since it may now belong to somebody else: a letter
  // from Ann Lee whose account is now Bob Ray is refused. The test for an empty name is needed
  // because a search for an empty string succeeds in any text.
  if (name.empty() || name == store::kDeletedName ||
      r.header.sender.find(name) == std::string::npos) {
    new_line(board);
    print_line(board, colour(5) + "That user no longer exists under that name." + colour(0));
    return LetterLeft::kStays;
  }
  new_line(board);
  // An anonymous sender can be answered, but the question must not give the name away.
  const std::string shown = r.header.anonymous ? "<Anonymous User>" : name;
  if (!terminal::ask_yes_no(board, "Do you wish to reply to " + shown + "?",
                            terminal::Answer::kYes))
    return LetterLeft::kStays;

  std::vector<std::string> quotes;
  if (!r.header.uploaded) {
    // The block is present here because the sender is not 0. The text position counts from 1,
    // hence the subtraction: position 129 becomes offset 128. Uploaded letters are answered
    // without quotes.
    quotes = board::quotable_lines(
        std::string_view(*r.block).substr(store::letter_text_position(*r.block) - 1));
  }
  // The count of letters sent shows whether the reply went out. If it was 12 and is still 12
  // afterwards, nothing was sent and the letter stays; a changed count leaves the notice and gives
  // up the letter as with D.
  const int16_t sent_before = board.user.mail_sent;
  send_letter(board, static_cast<int16_t>(sender), "Your previous letter.", quotes);
  // Read again whether or not a reply was sent, so that the notice below works from the mail file
  // as it now stands.
  load_letter(board, r);
  if (board.user.mail_sent == sent_before) return LetterLeft::kStays;
  notice_for_sender(board, r, "read and replied to you on");
  return LetterLeft::kDeleted;
}

LetterLeft change_sender_level(board::Board& board, MailReading& r) {
  const int32_t sender = known_sender(board, r);
  // This is a copy of the record, so a change takes effect only through write_user.
  std::optional<store::UserRecord> record = sender_account(board, sender);
  if (!record) return LetterLeft::kStays;
  new_line(board);
  print_line(board, "Enter new security level..");
  const std::string answer =
      users::printable_entry(terminal::field_input(board, {.max_length = 2}));
  // This compares text, not numbers. It catches an empty answer and one that starts with a
  // character sorting before the digits, so "-5" changes nothing, while "0" is accepted.
  if (terminal::is_abort(answer) || answer < "0") {
    new_line(board);
    print_line(board, "Nothing changed!");
    return LetterLeft::kStays;
  }
  const auto level = static_cast<int16_t>(users::numeric_value_rounded(answer));
  record->security_level = level;
  board::write_user(board, sender, *record);
  // The caller's own record in memory is what the end of the call writes.
  if (sender == board.call.account_number) board.user.security_level = level;
  new_line(board);
  print_line(board, "   Security level changed to: " + answer);
  return LetterLeft::kStays;
}

LetterLeft kill_sender(board::Board& board, MailReading& r) {
  const int32_t sender = known_sender(board, r);
  // Neither the sysop's account nor the reader's own (whose mailbox is being read) goes.
  if (sender == 1 || (sender != 0 && sender == board.call.account_number)) {
    new_line(board);
    return LetterLeft::kStays;
  }
  std::optional<store::UserRecord> record = sender_account(board, sender);
  if (!record) return LetterLeft::kStays;
  new_line(board);
  // Both questions default to No, and the second is asked only after a yes to the first.
  if (!terminal::ask_yes_no(board, "DELETE this user?", terminal::Answer::kNo) ||
      !terminal::ask_yes_no(board, "ARE YOU SURE!?", terminal::Answer::kNo))
    return LetterLeft::kStays;
  print_text(board, "Deleting .. ");
  board::remove_mailbox(board, sender, *record);
  // An account has gone, so the index is marked as due for rebuilding.
  board.call.index_rebuild_due = 2;
  print_line(board, "Deleted!");
  // The letter is left as with D, since its sender no longer exists.
  return LetterLeft::kDeleted;
}

LetterLeft edit_sender(board::Board& board, MailReading& r) {
  const int32_t sender = known_sender(board, r);
  if (sender == 0) {
    (void)sender_account(board, sender);
    return LetterLeft::kStays;
  }
  (void)users::edit_user(board, sender);
  // The letter prompt returns whatever the editor did, and the letter itself is not reloaded.
  return LetterLeft::kStays;
}

}  // namespace tw::mail
