/*
 * Lists the caller's waiting letters, asks where to start, then loads, shows and prompts for each
 * one in turn. One MailReading carries the state through every step: the list of letters taken at
 * the start, the current position, the entries to keep and the slots to free. The letter commands
 * only fill those last two lists; finish then turns them into the new mailbox in one go. It runs
 * once a starting letter has been chosen, so a caller who leaves before that keeps the mailbox as
 * it was.
 */
#include "mail/read_mail.h"

#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "mail/mail_reading.h"
#include "mail/send_letter.h"
#include "store/files/file_records.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"

namespace tw::mail {

using store::signed_form;
using store::trimmed_form;
using terminal::colour;
using terminal::Flow;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

constexpr char kBar = '\xB3';  // the vertical line of the ANSI table
constexpr std::string_view kDamaged = "<Damaged letter>";

// Cuts before trimming, so a cut that falls just after a space leaves no blank at the end.
std::string first(std::string_view text, size_t n) {
  return store::rtrim(text.substr(0, std::min(n, text.size())));
}

// The sender as the list shows it.
std::string listed_sender(const MailReading& r) {
  // The block is tested first: without one, the header says nothing about this letter.
  if (!r.block) return std::string(kDamaged);
  // 21 characters keep the sender inside its column: in the ANSI table 11 characters stand before
  // it, so it ends at 32, short of the tab to 34. In the plain list 4 stand before it and it ends
  // at 25, short of 28.
  return r.header.anonymous ? "<Anonymous User>" : first(r.header.sender, 21);
}

void list_letters(board::Board& board, MailReading& r) {
  const bool ansi = board.user.ansi != 0;
  // One counter runs through the heading, the rows and the closing line, so paging counts the list
  // as a whole. A negative value means the caller broke off, and nothing more is listed.
  int16_t counter = 0;
  new_line(board);
  if (ansi) {
    for (int n = 188; n <= 190 && counter >= 0; ++n)
      terminal::paged_line(board, board::ResponseText(board, n), terminal::kMayAbort, false,
                           counter);
  } else {
    terminal::paged_line(board, " #  Mail sender              Title", terminal::kMayAbort, false,
                         counter);
    terminal::paged_line(board, "--  -----------              -----", terminal::kMayAbort, false,
                         counter);
  }
  // load_letter takes no index, it works on r.current, so the loop has to move that shared
  // position itself.
  for (r.current = 0; r.current < r.count() && counter >= 0; ++r.current) {
    load_letter(board, r);
    const std::string number = store::ZeroPad(static_cast<int64_t>(r.number()), 2);
    // A damaged letter still gets its row and number, only without a title, so the numbers on
    // screen stay the ones starting_letter accepts.
    const std::string title = r.block ? r.header.title : "";
    if (ansi) {
      print_text(board, std::string("    ") + kBar + " " + number + " " + kBar + colour(1) + " " +
                            listed_sender(r));
      terminal::tab_to(board, 34);
      print_text(board, colour(0) + kBar + colour(5) + " " + first(title, 36));
      terminal::tab_to(board, 73);
      terminal::paged_line(board, colour(0) + kBar, terminal::kMayAbort, false, counter);
    } else {
      print_text(board, number + "  " + listed_sender(r));
      terminal::tab_to(board, 28);
      terminal::paged_line(board, "  " + first(title, 40), terminal::kMayAbort, false, counter);
    }
  }
  if (ansi && counter >= 0)
    terminal::paged_line(board, board::ResponseText(board, 191), terminal::kMayAbort, false,
                         counter);
  // The loop leaves the position past the last letter, or wherever the caller broke off; this
  // makes it a valid index again.
  r.current = 0;
}

// The letter to start at (1-based), or 0 when the caller leaves.
size_t starting_letter(board::Board& board, const MailReading& r) {
  const size_t count = r.count();
  size_t start = 0;
  terminal::Menu menu{
      .prompt =
          [count](board::Board& b) {
            new_line(b);
            std::string prompt = "Press " + colour(4) + "<RETURN>" + colour(0) + " ";
            // With a single letter there is no number to choose, so only RETURN is offered.
            if (count > 1)
              prompt += "or " + colour(4) + "#1-" + trimmed_form(count) + colour(0) + " ";
            print_text(b, prompt + "to start, (Q)uit: ");
          },
      .key_mode = terminal::KeyMode::kNumbered,
      .time_check = false,
      .log_answers = false};
  menu.commands = {
      {.keys = "\r",
       .echo = "Go!",
       .run =
           [&start](board::Board& b) {
             new_line(b);
             start = 1;
             return Flow::kLeave;
           }},
      {.keys = "Q",
       .echo = "uit",
       .run =
           [](board::Board& b) {
             // start stays 0 here, which read_mail takes as leaving without rewriting anything.
             new_line(b);
             print_line(b, "All of your letters have been saved.");
             return Flow::kLeave;
           }},
  };
  menu.number = [&start, count](board::Board& b, int32_t n) {
    if (n == 0) return Flow::kStay;
    new_line(b);
    // The cast also catches a negative number, which becomes a huge size_t. With 3 letters, both 4
    // and -1 are out of range and the prompt stays.
    if (static_cast<size_t>(n) > count) {
      print_line(b, "Out of range!");
      return Flow::kStay;
    }
    start = static_cast<size_t>(n);
    return Flow::kLeave;
  };
  // A ';' (its line thrown away) leaves with the letters as they are.
  menu.otherwise = [](board::Board&, std::string_view key) {
    return terminal::is_abort(key) ? Flow::kLeave : Flow::kStay;
  };
  terminal::run_menu(board, menu);
  // A call that ended counts as leaving even if a start was already chosen, so the mailbox is not
  // rewritten.
  return board.call.ending() ? 0 : start;
}

// Under a new user's validation letter, for the sysop: the level new users come in at, and the
// one the file directories and new subs of a new board ask for, which validating means giving.
void validation_hint(board::Board& board) {
  new_line(board);
  print_line(board, colour(5) + "Validating? C sets the sender's level. New users come in at " +
                        trimmed_form(board.config.new_user_level) + "," + colour(0));
  // The level is read from a default-built DirRecord, so the hint follows that default when it
  // changes. The board's actual directories are not looked at.
  print_line(board, colour(5) + "and the file directories and new subs of a new board need " +
                        trimmed_form(store::DirRecord{}.download_level) + "." + colour(0));
}

void show_letter(board::Board& board, const MailReading& r) {
  terminal::clear_screen(board, board.user.clear_screens);
  print_line(board, colour(8) + " Letter #: " + colour(4) + " " + signed_form(r.number()) + " of " +
                        trimmed_form(r.count()) + colour(0));
  int16_t counter = 0;
  // Once the counter is negative the remaining lines are skipped, so breaking off in the heading
  // also skips the text.
  const auto line = [&](const std::string& text) {
    if (counter >= 0) terminal::paged_line(board, text, terminal::kMayAbort, false, counter);
  };
  // Nothing of the header may be used without a block. The letter prompt still follows, so a lost
  // letter can be deleted like any other.
  if (!r.block) {
    line(colour(4) + "This letter can not be read: the mail file has lost it." + colour(0));
    return;
  }
  const store::LetterHeader& h = r.header;
  line(colour(8) + "  Subject: " + colour(4) + "  " + h.title + colour(0));
  line(colour(8) + "  Sent by: " + colour(4) + "  " +
       (h.anonymous ? "<Anonymous user>" : h.sender) + colour(0));
  line(colour(8) + "  Sent on: " + colour(4) + "  " + (h.anonymous ? "<<Date unknown>>" : h.date) +
       colour(0));
  // The text goes on with the counter of the heading lines, so the first page allows for them.
  if (counter >= 0) {
    int32_t position = store::kLetterTextStart;
    terminal::show_text_block(board, *r.block, h.uploaded, position, counter);
  }
  // Printed outside the paged lines, so it appears even when the caller broke off the text.
  if (store::has_no_limits(board.user) && h.anonymous)
    print_line(board, "Anonymous mail by: " + h.sender);
  // The letter is recognised by its title alone, the one send_letter gives a caller's first
  // letter.
  if (store::is_sysop(board.user) && h.title == kValidationTitle) validation_hint(board);
}

// The ANSI help has separate texts for the sysop (151-164) and for others (165-174). The plain
// help is one run from 175, which other callers see only up to 182 and the sysop up to 186.
void help(board::Board& board) {
  new_line(board);
  const bool sysop = store::is_sysop(board.user);
  if (board.user.ansi != 0)
    terminal::show_response_range(board, sysop ? 151 : 165, sysop ? 164 : 174);
  else
    terminal::show_response_range(board, 175, sysop ? 186 : 182);
}

// How a letter was left: kNext goes on to the following letter, kStop ends the walk and keeps the
// rest.
enum class Walk { kNext, kStop };

// Leaves the current letter as D does: deleted unless it is the saved letter.
void leave_deleted(board::Board& board, MailReading& r) {
  // A saved letter is already in r.keep; freeing its slot as well would leave the mailbox listing
  // a letter that is gone.
  if (r.saved == r.number()) return;
  // Slot 0 means the entry has no slot to free, but the letter still counts as received.
  if (r.slot() != 0) r.deleted.push_back(r.slot());
  // The count stops at 32767 instead of overflowing its 16 bits.
  if (board.user.mail_received < INT16_MAX) ++board.user.mail_received;
}

void keep_current(MailReading& r) {
  // S has already put a saved letter in r.keep; adding it again would list it twice.
  if (r.saved != r.number()) r.keep.push_back(r.letters.entry(r.current));
}

void save(board::Board& board, MailReading& r) {
  new_line(board);
  if (r.saved == r.number()) {
    print_line(board, "You already saved this letter.");
    return;
  }
  if (!terminal::ask_yes_no(board, "Save this letter?", terminal::Answer::kNo)) return;
  r.keep.push_back(r.letters.entry(r.current));
  // From here on D, R and Q leave this letter's entry alone. The mark needs no reset, since the
  // next letter has another number.
  r.saved = r.number();
  print_line(board, "Mail piece #" + trimmed_form(r.number()) +
                        " is saved.  The (D) command will advance");
  print_line(board, " to the next letter: it will not delete this letter.");
}

// The letter prompt until the letter is left.
Walk letter_prompt(board::Board& board, MailReading& r) {
  // Stays empty until a command decides. If the call ends first it is still empty, and the letter
  // is then treated as after Q.
  std::optional<Walk> walk;
  // Shared by D, R and the sysop's commands: kStays returns to the prompt, any other result
  // deletes the letter unless it was saved, and moves on.
  const auto leave_deleted_if = [&board, &r, &walk](LetterLeft left) {
    if (left == LetterLeft::kStays) return Flow::kStay;
    leave_deleted(board, r);
    walk = Walk::kNext;
    return Flow::kLeave;
  };
  terminal::Menu menu{.prompt =
                          [&r](board::Board& b) {
                            new_line(b);
                            print_text(b, "[" + colour(7) + " Letter #" + trimmed_form(r.number()) +
                                              " of " + trimmed_form(r.count()) + " " + colour(0) +
                                              "] <?/Help>: ");
                          },
                      .time_check = false,
                      .log_answers = false};
  menu.commands = {
      {.keys = "?", .echo = "/Help", .run = help},
      {.keys = "A", .echo = "gain/re-read", .run = [&r](board::Board& b) { show_letter(b, r); }},
      {.keys = "D",
       .echo = "elete",
       .run =
           [&](board::Board& b) {
             // The sender is told only when the letter really goes; D on a saved letter merely
             // advances.
             if (r.saved != r.number()) notice_for_sender(b, r, "read and deleted your mail");
             return leave_deleted_if(LetterLeft::kDeleted);
           }},
      {.keys = "R",
       .echo = "eply",
       .run = [&](board::Board& b) { return leave_deleted_if(reply_to_letter(b, r)); }},
      {.keys = "S", .echo = "ave letter", .run = [&r](board::Board& b) { save(b, r); }},
      {.keys = "Q",
       .echo = "uit",
       .run =
           [&](board::Board& b) {
             if (!terminal::ask_yes_no(b, "Do you want to quit reading mail?",
                                       terminal::Answer::kNo))
               return Flow::kStay;
             walk = Walk::kStop;
             return Flow::kLeave;
           }},
      {.keys = "C",
       .echo = "hange Sec Level",
       .min_level = store::kSysopLevel,
       .run = [&](board::Board& b) { return leave_deleted_if(change_sender_level(b, r)); }},
      {.keys = "K",
       .echo = "ill user",
       .min_level = store::kSysopLevel,
       .run = [&](board::Board& b) { return leave_deleted_if(kill_sender(b, r)); }},
      {.keys = "E",
       .echo = "dit user",
       .min_level = store::kSysopLevel,
       .run = [&](board::Board& b) { return leave_deleted_if(edit_sender(b, r)); }},
  };
  // The sysop's commands are hidden from other callers, who get a line end.
  menu.otherwise = [](board::Board& b, std::string_view key) {
    if (key == "C" || key == "K" || key == "E") new_line(b);
  };
  terminal::run_menu(board, menu);
  if (walk == Walk::kNext) return Walk::kNext;
  // Q, or the end of the call: this letter stays (unless saved already), the reading ends.
  keep_current(r);
  return Walk::kStop;
}

// Writes the mailbox with the letters kept, then frees the deleted ones.
void finish(board::Board& board, MailReading& r, size_t next) {
  // next is the index of the first letter the caller did not reach. With 5 letters, a start at 2,
  // D there and Q at 3: read_mail kept letter 1, keep_current kept 3, and next is 3, so letters 4
  // and 5 are added here.
  for (size_t i = next; i < r.count(); ++i)
    r.keep.push_back(r.letters.entry(i));
  // Letters that came in while the caller read (a reply to oneself) stay behind the kept ones.
  const store::LetterList now(board.user.mail_waiting.view());
  // r.letters is the list from the start of the reading, so entries past its count are new. If the
  // mailbox has shrunk meanwhile, this adds nothing.
  for (size_t i = r.count(); i < now.size(); ++i)
    r.keep.push_back(now.entry(i));
  // A kept letter whose slot is free now was freed meanwhile (the sysop emptied the mailbox from
  // the hot-key menu): listing it again would hand another reader's letter to this one.
  const store::SlotMap map = board::mail_slots(board).read_map();
  std::string mailbox;
  // An entry with slot 0 names no slot another letter could have taken over, so it stays without a
  // look at the map.
  for (const std::string& entry : r.keep)
    if (store::entry_slot(entry) == 0 || !map.is_free(store::entry_slot(entry))) mailbox += entry;
  // The new list must be in the caller's record before rewrite_mailbox gets that record together
  // with the slots to free.
  board.user.mail_waiting = mailbox;
  board::rewrite_mailbox(board, board.call.account_number, board.user, r.deleted);
  // An ended call skips only the messages; the mailbox has been rewritten by then.
  if (!board.call.ending()) {
    new_line(board);
    // Entries have a fixed width, so the length gives their number, after the freed ones were
    // dropped.
    const size_t kept = mailbox.size() / store::kLetterEntryWidth;
    if (kept == 0)
      print_line(board, "All letters have been read..");
    else
      print_line(board, "Number of saved pieces of mail: " + signed_form(kept));
  }
  if (board.call.account_number == 1 && !board.call.remote() && board.redraw_status)
    board.redraw_status(board);
}

}  // namespace

void read_mail(board::Board& board) {
  MailReading r;
  r.letters = store::LetterList(board.user.mail_waiting.view());
  // finish rewrites the mailbox under the account number, so a caller without a positive one is
  // turned away here.
  if (r.letters.empty() || board.call.account_number < 1) return;
  new_line(board);
  print_line(board, "You have" + signed_form(r.count()) + " piece(s) of mail waiting.");
  if (!terminal::ask_yes_no(board, "  Read your mail now?", terminal::Answer::kNo)) return;
  list_letters(board, r);
  const size_t start = starting_letter(board, r);
  if (start == 0) return;
  // start counts from 1: a start at 3 keeps entries 0 and 1 unread, a start at 1 keeps none here.
  for (size_t i = 0; i + 1 < start; ++i)
    r.keep.push_back(r.letters.entry(i));

  // If the walk reaches the end, every letter has been dealt with and finish finds no unread rest.
  size_t next = r.count();
  for (r.current = start - 1; r.current < r.count(); ++r.current) {
    load_letter(board, r);
    show_letter(board, r);
    if (letter_prompt(board, r) == Walk::kStop) {
      // The current letter is already in r.keep, put there by S or by keep_current, so the rest
      // begins one further on.
      next = r.current + 1;
      break;
    }
  }
  finish(board, r, next);
}

}  // namespace tw::mail
