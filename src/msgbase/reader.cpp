// Reading a sub: each message shown with its header lines and text, then the read prompt.

#include "msgbase/reader.h"
#include "board/store_access.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/board.h"
#include "editor/editor.h"
#include "msgbase/message_download.h"
#include "msgbase/posting.h"
#include "msgbase/visit.h"
#include "msgbase/voting.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// Whether a read-prompt answer is a whole number of at most three digits, and which.
std::optional<int> number_in(std::string_view answer) {
  // Longer answers end as a negative value, like those that are no number: "12" gives 12, "1234"
  // gives nullopt. Zero counts as a number and is left to the caller.
  const int32_t n = answer.size() <= 3 ? store::digits_value(answer, 999) : -1;
  if (n < 0) return std::nullopt;
  return n;
}

// A found text taken apart, as a block of SUB.n or as an M file.
store::MessageParts parts_of(const store::StoredText& text) {
  return text.in_file ? store::parse_file(text.bytes) : store::parse_block(text.bytes);
}

void sub_out_of_service(Reader& r) {
  board::Board& board = r.visit.board;
  terminal::boxed_pair(board, "The sub message file has been corrupted!!",
                       "  This sub-board is out of service now.  ", 4, 4);
  board.activity.append("\r" + colour(8) + " Sub board #" + store::signed_form(r.visit.record()) +
                        " is messed.  Delete the sub. " + colour(0));
  terminal::press_return(board);
}

// Everything after the heading lines, through the pager.
void show_body(board::Board& board, const store::MessageParts& parts, bool raw, int16_t& counter) {
  for (const std::string& line : parts.body) {
    // The counter carries on from the heading lines and may be negative already; below zero means
    // the caller stopped the output, so the remaining lines are skipped.
    if (counter < 0 || board.call.ending()) break;
    terminal::paged_line(board, line, terminal::kMayAbort, raw, counter);
  }
  // Raw text may carry its own escape sequences and leave colours set, so the console gets an ANSI
  // reset and the status line is drawn again if the board has a hook for it.
  if (raw) {
    board.pc.cons().write("\x1b[0m");
    if (board.redraw_status) board.redraw_status(board);
  }
}

// How show_message ended, which decides what read_from runs next: the read prompt, the voting
// display or the way out.
enum class Shown { kShown, kDamaged, kVotingTopic };

// Shows a message's heading lines and text, or hands a voting topic on to its own display;
// kDamaged when the sub's text file is damaged.
Shown show_message(Reader& r) {
  board::Board& board = r.visit.board;
  store::OpenSub& sub = r.visit.sub();
  const store::MessageHeader h = sub.header(r.index);
  const store::StoredText text = sub.text(h);
  // Cleared before anything can return early, so a voting topic, a missing file or a text stored
  // in a block does not keep the previous message's file.
  r.file_found = false;
  r.file_path = text.path;
  if (text.state == store::StoredText::State::kDamaged) {
    sub_out_of_service(r);
    return Shown::kDamaged;
  }
  if (board.user.ansi != 0 && board.user.clear_screens != 0) {
    terminal::clear_screen(board, board.user.clear_screens);
  } else {
    new_line(board);  // the heading on a line of its own after the answer that led here
  }
  r.shown_serial = h.serial;
  if (h.is_voting_topic()) return Shown::kVotingTopic;

  print_line(board, colour(8) + " Message " + three_digits(r.index) + ": " + colour(5) + "  " +
                        h.title.trimmed() + colour(0));
  // A missing text still counts as shown: the read prompt follows, so the caller can move on or
  // remove the message.
  if (text.state == store::StoredText::State::kMissingFile) {
    print_line(board, colour(0) + "Filename [" + text.path + "] not found!");
    return Shown::kShown;
  }
  r.file_found = text.in_file;
  r.file_size = static_cast<int64_t>(text.bytes.size());
  const store::MessageParts parts = parts_of(text);
  // Anonymity is applied on display: the stored text still holds the author and the date.
  const bool anonymous = h.anonymous != 0;
  // Starts at 1 for the title line, printed outside the pager.
  int16_t counter = 1;
  terminal::paged_line(board,
                       colour(8) + "  Written by: " + colour(5) + "  " +
                           (anonymous ? std::string("< Anonymous User >") : parts.author),
                       terminal::kMayAbort, false, counter);
  terminal::paged_line(board,
                       colour(8) + "   Post date: " + colour(5) + "  " +
                           (anonymous ? std::string(" < Date Unknown >") : parts.date) + colour(0),
                       terminal::kMayAbort, false, counter);
  show_body(board, parts, h.kind == store::kUploadedMessage, counter);
  return Shown::kShown;
}

// After a message is shown: the sysop's look behind an anonymous name, and the read mark.
void after_showing(Reader& r) {
  board::Board& board = r.visit.board;
  const store::MessageHeader h = r.visit.sub().header(r.index);
  if (store::has_no_limits(board.user) && h.anonymous != 0)
    print_line(board, "Anonymous message by: " + h.author.trimmed());
  // The mark only rises, so rereading an old message leaves it alone: with the mark at 120, serial
  // 90 changes nothing and serial 121 raises it to 121.
  if (board.user.message_mark < h.serial) board.user.message_mark = h.serial;
}

void read_prompt_text(Reader& r) {
  board::Board& board = r.visit.board;
  const store::SubRecord& sub = r.visit.sub().sub();
  const std::string at = std::to_string(r.index);
  const std::string count = std::to_string(r.visit.sub().count());
  new_line(board);
  if (board.user.ansi != 0) {
    sub_tag_at_right(board, sub, r.visit.position());
    print_text(board, "\xC4\xCDRead\xCD\xC4 [" + at + "/" + count + "],[?]: " + colour(0) + " ");
  } else {
    print_line(board, "[" + colour(7) + sub.name.trimmed() + "  (#" +
                          std::to_string(r.visit.position()) + ")" + colour(0) + "]");
    print_text(board, " {" + count + " msgs} Above=" + at + " <?/Help>: " + colour(0));
  }
}

// The message on screen, wherever a post or kill has moved it; false when it is gone.
bool locate_shown(Reader& r) {
  store::OpenSub& sub = r.visit.sub();
  // In the plain case nothing has moved and the index still fits. Otherwise the serial is searched
  // for, and index_of gives 0 when the message is gone. A shown_serial of 0, as follow_after_post
  // sets it, stands for no message on screen and leads straight to false.
  if (r.shown_serial != 0 && sub.header(r.index).serial == r.shown_serial) return true;
  const int now = r.shown_serial == 0 ? 0 : sub.index_of(r.shown_serial);
  if (now == 0) return false;
  r.index = now;
  return true;
}

// After a post: the sub may have purged message 2, which moves every later message down one.
void follow_after_post(Reader& r) {
  if (locate_shown(r)) return;
  // With message 2 on screen and purged, the index drops to 1, so that N goes to the new 2, the
  // message that would have come next. The lower bound keeps the index from falling below the
  // first message.
  r.index = std::max(1, r.index - 1);
  r.shown_serial = 0;  // the message on screen is gone; a kill or edit shows what is there first
}

void toggle_flag(Reader& r) {
  board::Board& board = r.visit.board;
  const std::string name = r.visit.sub().sub().name.trimmed();
  // False means the sub has no such setting. After a successful toggle in_newscan gives the new
  // state, so the notice tells what is now in force.
  if (!r.visit.toggle_newscan(r.visit.record())) {
    boxed(board, "This sub has no newscan setting.", 4);
  } else if (r.visit.in_newscan(r.visit.record())) {
    boxed(board, name + " config is now [ON!]", 1);
  } else {
    boxed(board, name + " config is now [OFF]", 4);
  }
}

void post_or_reply(Reader& r, const std::string& answer) {
  board::Board& board = r.visit.board;
  // post_message makes its own test for posting from the menu, so both must pass.
  if (!store::may_post(r.visit.sub().sub(), board.user, store::PostFrom::kReader)) {
    boxed(board, "You can't post on this sub.", 4);
    return;
  }
  std::string reply_title;
  std::vector<std::string> quotes;
  // After P the title and the quotes stay empty, which makes it a new message for post_message.
  if (answer == "R") {
    if (!terminal::ask_yes_no(board, "Reply publicly to above message?", terminal::Answer::kYes))
      return;
    if (!locate_shown(r)) return;
    const store::MessageHeader h = r.visit.sub().header(r.index);
    quotes = quote_message(r.visit, h);
    reply_title = "[" + h.title.trimmed() + "]";
  }
  (void)post_message(r.visit, reply_title, quotes);
  // Runs after a post that was given up as well; with the shown message still in place it changes
  // nothing.
  follow_after_post(r);
}

// K or E at the read prompt. The step that follows, or nullopt for the prompt again.
std::optional<Step> kill_or_edit(Reader& r, const std::string& answer) {
  board::Board& board = r.visit.board;
  if (!locate_shown(r)) return Step{Step::What::kShow, r.index};  // show what is there now
  const store::MessageHeader h = r.visit.sub().header(r.index);
  if (!may_alter(r.visit, h)) {
    boxed(board, "You can not alter that message.", 4);
    return std::nullopt;
  }
  if (answer == "K") {
    if (!terminal::ask_yes_no(board, "Remove the above message?", terminal::Answer::kNo))
      return std::nullopt;
    // The next message slides into the killed one's index and is shown there. After killing 7 of 7
    // the index is past the new count of 6, and read_from takes its way out at the end.
    kill_message(r.visit, r.index);
    print_line(board, colour(1) + "Gone..!" + colour(0));
    return Step{Step::What::kShow, r.index};
  }
  if (!editor::uses_full_screen(r.visit.board.user)) {
    print_line(board, colour(4) + "You must be using the full-screen editor to edit a message." +
                          colour(0));
  } else if (h.kind != store::kTypedMessage) {
    print_line(board, colour(4) + "You can not edit that message." + colour(0));
  } else if (terminal::ask_yes_no(board, "Edit the above message?", terminal::Answer::kNo)) {
    (void)edit_message(r.visit, r.index);
  }
  // An edited message is not shown again by itself; A at the prompt does that.
  return std::nullopt;
}

void letter_to_author(Reader& r) {
  board::Board& board = r.visit.board;
  // Callers not yet validated get the prompt back with no notice.
  if (!store::is_validated(board.user)) return;
  if (!locate_shown(r)) return;
  const store::MessageHeader h = r.visit.sub().header(r.index);
  // The account number may by now belong to someone else, so the current name under it must occur
  // in the stored author text, whatever the case of the letters. An empty name is tested first,
  // because find would match it in any text.
  const std::string now = board::user_name(board, h.author_number);
  if (now.empty() ||
      store::ucase(h.author.trimmed()).find(store::ucase(now)) == std::string::npos) {
    new_line(board);
    print_line(board, "That user no longer exists.");
    return;
  }
  if (h.author_number == board.call.account_number) {
    new_line(board);
    print_line(board, "You were the author of that message.");
    return;
  }
  const bool anonymous = h.anonymous != 0;
  // The question keeps an anonymous author's name hidden; the letter still goes to the account
  // number in the header.
  const std::string question = anonymous ? "Send a letter to <Anonymous User>?"
                                         : "Send a letter to " + h.author.trimmed() + "?";
  if (!terminal::ask_yes_no(board, question, terminal::Answer::kYes)) return;
  const std::vector<std::string> quotes = quote_message(r.visit, h);
  const std::string subject =
      (anonymous ? "Your anonymous msg: " : "Your msg: ") + h.title.trimmed();
  if (board.send_letter) board.send_letter(board, h.author_number, subject, quotes);
}

// An answer that came as the call ended does nothing: the reader leaves.
terminal::Action unless_ending(terminal::Action action) {
  return [action = std::move(action)](board::Board& board, std::string_view answer) {
    return board.call.ending() ? terminal::Flow::kLeave : action(board, answer);
  };
}

// The read prompt until an answer moves on.
Step read_prompt(Reader& r) {
  // kQuit holds until a command sets another step, so the abort code and the end of the call,
  // which leave without setting one, quit the reader.
  Step step{Step::What::kQuit, 0};
  // go stores the step and leaves the menu; show and leave_for build on it. They capture by
  // reference, which holds because run_menu returns before this function does.
  const auto go = [&step](Step to) {
    step = to;
    return terminal::Flow::kLeave;
  };
  const auto show = [&go](int index) { return go({Step::What::kShow, index}); };
  const auto leave_for = [&go](Step::What what) { return go({what, 0}); };
  terminal::Menu menu{
      .prompt = [&r](board::Board&) { read_prompt_text(r); },
      .line = terminal::LineOptions{.max_length = 3, .line_break = true},
      .time_check = false,
      .log_answers = false,
  };
  // The index is checked here only at the lower end: B at message 1 asks again, while N after the
  // last message gives count + 1, which read_from treats as past the end.
  menu.commands = {
      {.keys = "A", .run = [&] { return show(r.index); }},
      {.keys = "-B",
       .run =
           [&] {
             if (r.index <= 1) return terminal::Flow::kStay;
             return show(r.index - 1);
           }},
      // An empty line comes as Enter.
      {.keys = "N+\r", .run = [&] { return show(r.index + 1); }},
      {.keys = "J", .run = [&] { return leave_for(Step::What::kJump); }},
      {.keys = "Q", .run = [&] { return leave_for(Step::What::kQuit); }},
      {.keys = "?",
       .run =
           [](board::Board& b) {
             if (b.user.ansi != 0) {
               terminal::show_response_range(b, 319, 334);
             } else {
               terminal::show_response_range(b, 94, 107);
             }
           }},
      {.keys = "D",
       .run =
           [&r] {
             if (locate_shown(r)) download_message(r);
           }},
      {.keys = "T", .run = [&r] { toggle_flag(r); }},
      {.keys = "KE",
       .run =
           [&](board::Board&, std::string_view answer) {
             const std::optional<Step> to = kill_or_edit(r, std::string(answer));
             return to ? go(*to) : terminal::Flow::kStay;
           }},
      {.keys = "PR",
       .run = [&r](board::Board&,
                   std::string_view answer) { post_or_reply(r, std::string(answer)); }},
      {.keys = "M", .run = [&r] { letter_to_author(r); }},
  };
  // A message number shows that message; the abort code quits.
  menu.otherwise = [&](board::Board& b, std::string_view answer) {
    if (terminal::is_abort(answer)) return terminal::Flow::kLeave;
    const std::optional<int> n = number_in(answer);
    if (!n) return terminal::Flow::kStay;
    // Judged by the present count, since posts at this prompt can change it. A 0 fails both tests
    // and gets the prompt again with no notice.
    if (*n >= 1 && *n <= r.visit.sub().count()) return show(*n);
    if (*n != 0) print_line(b, "Out of range!");
    return terminal::Flow::kStay;
  };
  // Wrapped after the table is filled, so that each command and the number handler get the same
  // check for an ended call.
  for (terminal::Command& command : menu.commands)
    command.run = unless_ending(std::move(command.run));
  menu.otherwise = unless_ending(std::move(menu.otherwise));
  terminal::run_menu(r.visit.board, menu);
  return step;
}

void announce_sub(Visit& visit) {
  board::Board& board = visit.board;
  const int count = visit.sub().count();
  if (board.user.ansi != 0) {
    boxed(board,
          visit.sub().sub().name.trimmed() + "  \xC4\xC4\xCD\xCD\xC4\xC4 " +
              store::signed_form(count) + " messages",
          7, 6);
  } else {
    new_line(board);
    print_line(board, " Messages range from [1-" + std::to_string(count) + "]");
  }
}

}  // namespace

// The mark is the one held for the call, not user.message_mark, which after_showing raises as
// messages are read.
bool is_new(Visit& visit, const store::MessageHeader& header) {
  return header.serial > visit.board.call.message_mark;
}

int first_new_message(Visit& visit) {
  return visit.sub().first_above(visit.board.call.message_mark);
}

// An empty sub gives 0 without a question, since there is no range to choose from.
int announce_and_ask_start(Visit& visit) {
  const int count = visit.sub().count();
  if (count == 0) {
    boxed(visit.board, "This sub-board is empty!", 1);
    return 0;
  }
  announce_sub(visit);
  return terminal::ask_number(visit.board, 1, count);
}

// Alternates between showing a message and asking for the next step. The range is tested at the
// top of the loop, so a step may point outside the sub, as after N at the last message or a kill
// of it.
ReadEnd read_from(Visit& visit, int start) {
  board::Board& board = visit.board;
  Reader r{.visit = visit};
  r.index = start;
  while (!board.call.ending()) {
    if (r.index < 1 || r.index > visit.sub().count()) {
      // Both ends of the range come here, so a start of 0 also gets the offer to post. Whatever
      // the answer, the reader leaves.
      if (store::may_post(visit.sub().sub(), board.user, store::PostFrom::kReader) &&
          terminal::ask_yes_no(board, "Add to " + visit.sub().sub().name.trimmed() + "?",
                               terminal::Answer::kNo)) {
        (void)post_message(visit, "");
      }
      return ReadEnd::kPastLast;
    }
    Step step;
    switch (show_message(r)) {
      case Shown::kDamaged:
        // A damaged sub leaves as a jump, not a quit, so global_newscan goes on with the next sub.
        return ReadEnd::kJump;
      case Shown::kVotingTopic:
        step = show_voting_topic(r, false);
        break;
      case Shown::kShown:
        after_showing(r);
        step = read_prompt(r);
        break;
    }
    if (step.what == Step::What::kQuit) return ReadEnd::kQuit;
    if (step.what == Step::What::kJump) return ReadEnd::kJump;
    r.index = step.index;
  }
  return ReadEnd::kQuit;
}

// Shows one message and returns with no read prompt. after_showing is not run, so a typed or
// uploaded message viewed this way does not raise the read mark.
void show_for_owner(Visit& visit, int i) {
  Reader r{.visit = visit};
  r.index = i;
  if (show_message(r) == Shown::kVotingTopic) (void)show_voting_topic(r, true);
}

bool may_alter(Visit& visit, const store::MessageHeader& header) {
  return header.author_number == visit.board.call.account_number ||
         store::has_no_limits(visit.board.user);
}

void kill_message(Visit& visit, int i) {
  // The header is read and logged before the kill, after which this index may hold another
  // message. The log gets at most 20 characters of the title.
  const store::MessageHeader h = visit.sub().header(i);
  visit.board.activity.append("\r" + colour(5) + "Message killed [" +
                              store::rtrim(h.title.trimmed().substr(0, 20)) + "]" + colour(0));
  visit.sub().kill(i);
}

std::vector<std::string> quote_message(Visit& visit, const store::MessageHeader& header) {
  const store::StoredText text = visit.sub().text(header);
  // Only a typed message whose text was found is quoted; otherwise the empty list gives a reply or
  // letter without quotes.
  if (header.kind != store::kTypedMessage || text.state != store::StoredText::State::kFound)
    return {};
  return board::quotable_lines(text.bytes);
}

bool edit_message(Visit& visit, int i) {
  board::Board& board = visit.board;
  store::OpenSub& sub = visit.sub();
  const store::MessageHeader h = sub.header(i);
  const store::StoredText text = sub.text(h);
  if (text.state != store::StoredText::State::kFound || h.kind != store::kTypedMessage)
    return false;
  store::MessageParts parts = parts_of(text);
  // The text from the line after the empty one that ends the heading lines.
  std::vector<std::string> lines;
  // The first body line is that empty one; with one line or none the editor starts blank.
  if (parts.body.size() > 1) lines.assign(parts.body.begin() + 1, parts.body.end());
  // Trailing blanks are dropped before the count, so padding alone cannot make a text too long to
  // edit.
  while (!lines.empty() && store::rtrim(lines.back()).empty())
    lines.pop_back();
  if (static_cast<int>(lines.size()) > editor::kMostLines) {
    // Loading only part of it would lose the rest on saving.
    print_line(board, colour(4) + "You can not edit that message." + colour(0));
    return false;
  }
  // The whole of the editor's lines go in, the blank ones after the text included.
  lines.resize(static_cast<size_t>(editor::kMostLines));
  const editor::EditResult result =
      editor::edit_document(board, {.title = h.title.trimmed(),
                                    .label = editor::kLabelMessageEdit,
                                    .max_lines = editor::kMostLines,
                                    .document = lines,
                                    .upload_allowed = false});
  // An edit given up or cut off by the end of the call leaves the stored text untouched.
  if (result.outcome != editor::EditOutcome::kSaved || board.call.ending()) return false;
  const std::vector<std::string>& edited = result.lines;
  // The heading keeps the author from the header, so an edit by a caller with no limits does not
  // change whose message it is; the date becomes that of the edit.
  const std::string head =
      store::message_head(store::author_line(h.author.trimmed(), h.author_number),
                          store::DateStamp(board.pc.clock()) + "  [Edited]");
  if (!sub.replace_text(i, store::message_text(head, edited))) return false;
  new_line(board);
  print_line(board, "Saved!  " + colour(4) + "[Message edited!]" + colour(0));
  board.activity.append("\r" + colour(5) + "Message Edited [" + h.title.trimmed() + "]" +
                        colour(0));
  return true;
}

}  // namespace tw::msgbase
