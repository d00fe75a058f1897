/*
 * Takes one letter from the first check to its delivery. send_letter first makes sure the
 * recipient can get mail, then settles anonymity and title, has compose fetch the text from the
 * editor or an upload, builds the letter and stores it. Each stage can end the routine early, and
 * nothing is stored before the last one. A caller who has sent no mail yet follows a stricter
 * path: the title is fixed, and an empty result is replaced by a short standard text.
 */
#include "mail/send_letter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "editor/editor.h"
#include "msgbase/message_upload.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/mail/letter_block.h"
#include "store/mail/letter_sending.h"
#include "store/mail/mail_file.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "users/typed_text.h"

namespace tw::mail {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

constexpr int kTitleLength = 50;

void refuse(board::Board& board, const std::string& text) {
  new_line(board);
  print_line(board, text);
}

// Tells the caller why no letter can go out; false when it can.
bool refused(board::Board& board, store::LetterRefusal why) {
  // Every reason but kNone prints its message and drops out of the switch to the return true
  // below.
  switch (why) {
    case store::LetterRefusal::kNone:
      return false;
    case store::LetterRefusal::kAllowanceUsed:
      refuse(board, colour(5) + "You can not send any more mail." + colour(0));
      break;
    case store::LetterRefusal::kNoSuchAccount:
      refuse(board, colour(4) + "That account does not exist." + colour(0));
      break;
    case store::LetterRefusal::kDeletedUser:
      refuse(board, colour(4) + "That user was deleted." + colour(0));
      break;
    case store::LetterRefusal::kMailboxFull:
      refuse(board, "Sorry, but that mailbox is currently full.");
      break;
    case store::LetterRefusal::kMailFull:
      refuse(board, "The mail system is full now..");
      break;
  }
  return true;
}

// entered tells whether there is a letter at all; empty lines alone could not, since a saved
// document may have none.
struct Text {
  std::vector<std::string> lines;
  bool uploaded = false;
  bool entered = false;
};

// The editor, or the message upload the caller chose in it.
Text compose(board::Board& board, std::string_view title, std::span<const std::string> quotes) {
  Text text;
  const editor::EditResult result = editor::edit_document(
      board,
      {.title = title, .label = editor::kLabelLetter, .quotes = quotes, .upload_allowed = true});
  if (result.outcome == editor::EditOutcome::kSaved) {
    text.lines = result.lines;
    text.entered = true;
  } else if (result.outcome == editor::EditOutcome::kUpload) {
    const msgbase::UploadResult upload = msgbase::message_upload(board, msgbase::kBlockUploadLimit);
    // An upload accepted just as the call ended is thrown away like a refused one, so no letter
    // comes from it.
    if (upload.accepted && !board.call.ending()) {
      print_text(board, "Saving your letter .. ");
      text.lines = msgbase::uploaded_lines(board);
      text.uploaded = true;
      text.entered = true;
    } else {
      msgbase::delete_upload(board);
    }
  }
  return text;
}

}  // namespace

void send_letter(board::Board& board, int16_t recipient, std::string_view reply_subject,
                 std::span<const std::string> quotes) {
  store::UserRecord& me = board.user;
  // Checked before any question, so nobody writes a letter that was bound to be refused.
  if (refused(board, store::letter_refusal(board::mail_files(board), recipient))) return;
  // Read for the name, which goes into the activity log after delivery.
  const store::UserRecord to = board::read_user(board, recipient);

  bool anonymous = false;
  if (store::may_send_anonymously(me, board.config, recipient))
    anonymous =
        terminal::ask_yes_no(board, reply_subject.empty() ? "  Anonymous?" : "Reply anonymously?",
                             terminal::Answer::kNo);
  // No mail sent so far marks the validation letter: its title is not asked for, and leaving the
  // editor does not cancel it.
  const bool first_letter = me.mail_sent == 0;
  std::string title(kValidationTitle);
  if (!first_letter) {
    new_line(board);
    print_line(board, "Enter title for your letter.");
    title = users::printable_entry(
        terminal::field_input(board, {.max_length = kTitleLength, .keep_case = true}));
    // Fewer than two characters give the letter up, so a bare RETURN at the title is a way out.
    if (title.size() < 2 || terminal::is_abort(title)) return;
  }
  if (board.call.ending()) return;

  Text text = compose(board, title, quotes);
  if (!text.entered) {
    // The blank letter is only for a first letter on a live call; if the call ended in the editor,
    // nothing is stored.
    if (!first_letter || board.call.ending()) return;
    new_line(board);
    print_text(board, "Saving a blank letter .. ");
    text.lines = {" < USER LEFT NO VALIDATION LETTER!! >",
                  " < User's telephone #: " + me.phone.str() + " >"};
  }

  store::LetterDraft draft;
  draft.anonymous = anonymous;
  draft.uploaded = text.uploaded;
  draft.sender_account = board.call.account_number;
  draft.title = title;
  draft.sender = store::letter_sender(board.call.user_name, board.call.account_number);
  draft.date = store::DateStamp(board.pc.clock());
  draft.reply_subject = std::string(reply_subject);
  // The lines are moved, not copied, so text.lines must not be used after this.
  draft.lines = std::move(text.lines);
  const store::BuiltLetter built = store::build_letter(draft);
  // Too much text does not stop the letter: the caller is told how many lines were dropped, and
  // the rest is still sent.
  if (built.lines_left_out > 0) {
    new_line(board);
    print_line(board, colour(4) + "Too long for one letter: the last" +
                          store::signed_form(built.lines_left_out) + " line(s) are left out." +
                          colour(0));
  }

  // Storing can still fail although letter_refusal found room, because that check was made before
  // the caller began to write.
  const store::Delivery delivery =
      store::store_caller_letter(board::mail_files(board), recipient, built.text);
  if (delivery != store::Delivery::kDelivered) {
    refuse(board, delivery == store::Delivery::kMailboxFull
                      ? "Sorry, but that mailbox is currently full."
                      : "The mail system is full now..");
    return;
  }
  print_text(board, "Saved");
  // Logged only after delivery, so the activity log names no letter that failed.
  board.activity.append("\r" + colour(3) + "Mail sent to " + to.name.trimmed() + colour(0));
  print_text(board, "!");
}

void install_send_letter(board::Board& board) {
  board.send_letter = [](board::Board& b, int16_t recipient, std::string_view reply_subject,
                         std::span<const std::string> quotes) {
    send_letter(b, recipient, reply_subject, quotes);
  };
}

}  // namespace tw::mail
