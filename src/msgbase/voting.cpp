// Voting topics: the categories and elaboration of a new one, and the display and vote prompt.

#include "msgbase/voting.h"
#include "board/store_access.h"

#include <string>
#include <vector>

#include "board/board.h"
#include "editor/editor.h"
#include "msgbase/visit.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"
#include "store/messages/vote_block.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The digit of a one-key answer, or 0.
int digit_of(const std::string& key) {
  // Since "0" also gives 0, callers need only test k >= 1 to rule out keys that are not digits.
  return key.size() == 1 && key[0] >= '1' && key[0] <= '9' ? key[0] - '0' : 0;
}

// The block is changed only when the editor reports a save, so declining or leaving the editor
// keeps the topic without an elaboration.
void elaboration(Visit& visit, store::VoteBlock& v, std::string_view question) {
  board::Board& board = visit.board;
  if (!terminal::ask_yes_no(board, "Write an elaboration? ", terminal::Answer::kNo)) return;
  const editor::EditResult result =
      editor::edit_document(board, {.title = question,
                                    .label = editor::kLabelElaboration,
                                    .max_lines = editor::kElaborationLines});
  if (result.outcome != editor::EditOutcome::kSaved) return;
  v.set_elaboration(result.lines);
  new_line(board);
  print_line(board, "Done!");
}

// Categories from 1 on; the number entered, or -1 when the caller gave the topic up.
int enter_categories(Visit& visit, store::VoteBlock& v, std::string_view question) {
  board::Board& board = visit.board;
  // Clears every slot, because the category editor can call this again on a block that is already
  // filled, and a shorter second list must not leave old entries behind.
  for (int k = 1; k <= store::kMostCategories; ++k)
    v.clear_category(k);
  new_line(board);
  print_line(board, colour(4) + std::string(question) + colour(0));
  print_line(board,
             colour(5) + "You may enter a maximum of nine categories/responses." + colour(0));
  print_line(board, "Hit [RETURN] when finished, [Q] to abort.");
  int k = 1;
  while (k <= store::kMostCategories && !board.call.ending()) {
    print_text(board, colour(1) + "{" + std::to_string(k) + "}" + colour(0) + " ");
    const std::string answer = terminal::get_line(
        board, {.max_length = store::kCategoryWidth, .keep_case = true, .line_break = true});
    // This test has to come before the one for single characters, or a lone Q would just ask
    // again. Case is kept in the input, so both forms are compared.
    if (terminal::is_abort(answer) || answer == "Q" || answer == "q") return -1;
    if (answer.empty()) break;
    // One character is too short for a category: k stays as it is and the same number is asked for
    // again.
    if (answer.size() == 1) continue;
    v.set_category(k, answer);
    ++k;
  }
  // k is the next free number here, so after three categories it is 4 and the result is 3. A call
  // that ended midway counts as giving up, whatever was entered.
  return board.call.ending() ? -1 : k - 1;
}

// The count is passed in because a new topic's block gets its own count only at the very end of
// create_voting_topic.
void list_categories(board::Board& board, const store::VoteBlock& v, int n, bool braces) {
  for (int k = 1; k <= n; ++k) {
    const std::string number = std::to_string(k);
    print_line(board, braces ? colour(2) + "{" + number + "}  " + v.category(k) + colour(0)
                             : colour(1) + "[" + number + "]  " + v.category(k) + colour(0));
  }
}

// The category editor after "Is the above OKAY?" was answered No. True to keep the topic (the
// count may change after a clear), false to give it up.
bool edit_categories(Visit& visit, store::VoteBlock& v, int& n, std::string_view question) {
  board::Board& board = visit.board;
  new_line(board);
  print_line(board, colour(1) + "Enter the number of the response you wish to edit" + colour(0));
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(1) + "Responses [1-" + std::to_string(n) +
                          "], C)lear, S)ave, (?)=List, Q)uit: " + colour(0));
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHot);
    const int k = digit_of(key);
    // Digits above n match no branch below either, so they simply bring the prompt back.
    if (k >= 1 && k <= n) {
      new_line(board);
      print_line(board, colour(4) + "Enter new category." + colour(0));
      print_text(board, "  /> ");
      const std::string answer = terminal::get_line(board, {.max_length = store::kCategoryWidth,
                                                            .keep_case = true,
                                                            .line_break = true,
                                                            .initial_text = v.category(k)});
      // The same minimum of two characters as on first entry; anything shorter, or an abort,
      // leaves the old category in place.
      if (!terminal::is_abort(answer) && answer.size() > 1) {
        v.clear_category(k);
        v.set_category(k, answer);
        print_line(board, colour(4) + "Category has been changed." + colour(0));
      } else {
        print_line(board, colour(4) + "No change made." + colour(0));
      }
    } else if (key == "?") {
      new_line(board);
      list_categories(board, v, n, true);
    } else if (key == "C") {
      if (terminal::ask_yes_no(board, "Clear and start categories over?", terminal::Answer::kNo)) {
        n = enter_categories(visit, v, question);
        // A vote needs at least two choices, so a restart that gives fewer, or the -1 of an abort,
        // drops the topic. Otherwise n now holds the new count for the prompt and for the caller.
        if (n < 2) return false;
      }
    } else if (key == "Q") {
      return false;
    } else if (key == "S") {
      return true;
    }
  }
  // Reached only when the call ends, which gives the topic up just as Q does.
  return false;
}

// The author's own vote, which the topic is stored with.
int author_vote(Visit& visit, const store::VoteBlock& v, int n) {
  board::Board& board = visit.board;
  new_line(board);
  print_line(board, colour(3) + "Submit YOUR vote now:" + colour(0));
  while (!board.call.ending()) {
    print_text(board, "{1-" + std::to_string(n) + "} (?)=List: " + colour(0));
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    const int k = digit_of(key);
    if (k >= 1 && k <= n) return k;
    if (key == "?") list_categories(board, v, n, false);
  }
  return 0;
}

// Two percentages with different bases are shown: the total against the number of user records,
// and each category against the total. With 20 votes among 80 user records the head says 25%, and
// a category with 1 of those 20 shows as "05%".
void show_topic(Reader& r, const store::MessageHeader& h, const store::VoteBlock& v) {
  board::Board& board = r.visit.board;
  const int32_t total = v.total();
  print_line(board, colour(7) + " Message entry  #: " + colour(4) + " " +
                        store::signed_form(r.index) + " of" +
                        store::signed_form(r.visit.sub().count()));
  print_line(board, colour(7) + "   Topic added by: " + colour(4) + "  " + v.author());
  print_line(board, colour(7) + " Date topic added: " + colour(4) + "  " + v.date());
  print_line(board, colour(7) + " % of users voted: " + colour(4) + " " +
                        store::signed_form(store::percent(total, board::user_records(board))) +
                        "%" + colour(0));
  new_line(board);
  print_line(board, colour(5) + h.title.trimmed() + colour(0));
  new_line(board);
  print_text(board, colour(3) + "    Category");
  terminal::tab_to(board, 47);
  print_line(board, "# of votes     %" + colour(0));
  for (int k = 1; k <= v.categories(); ++k) {
    print_text(board, "[" + std::to_string(k) + "] " + colour(5) + v.category(k) + colour(0));
    terminal::tab_to(board, 50);
    print_text(board, store::signed_form(v.votes(k)));
    terminal::tab_to(board, 61);
    print_line(board, store::ZeroPad(store::percent(v.votes(k), total), 2) + "%");
  }
}

void show_elaboration(board::Board& board, const store::VoteBlock& v) {
  terminal::clear_screen(board, 1);
  print_line(board, colour(2) + "Voting topic elaboration:" + colour(0));
  new_line(board);
  // Starts at 2 for the heading and the blank line already on the cleared screen, so the first
  // page does not run over.
  int16_t counter = 2;
  for (const std::string& line : v.elaboration()) {
    // paged_line leaves the counter negative when the caller stops the text; the wait for RETURN
    // still follows.
    if (counter < 0) break;
    terminal::paged_line(board, line, terminal::kMayAbort, false, counter);
  }
  terminal::press_return(board);
}

// S at the vote prompt: the message to go on with, or 0 to ask again.
int skip_to(Reader& r) {
  board::Board& board = r.visit.board;
  const int count = r.visit.sub().count();
  new_line(board);
  print_text(board, "Enter # to skip to: [1-" + std::to_string(count) + "]: ");
  const std::string answer = terminal::get_line(board, {.max_length = 3, .line_break = true});
  // At most three digits are read, so 999 is the highest number that can be reached. An answer
  // that is too long becomes -1 and, like any other number outside 1 to count, ends as 0.
  const int32_t n = answer.size() <= 3 ? store::digits_value(answer, 999) : -1;
  return n >= 1 && n <= count ? n : 0;
}

}  // namespace

// Builds the block in memory and returns its bytes for the caller to store; nothing is written
// here, so every way of giving up just returns nullopt. The categories must be settled before the
// author votes, since the vote is a number into the final list.
std::optional<std::string> create_voting_topic(Visit& visit, std::string_view question) {
  board::Board& board = visit.board;
  store::VoteBlock v = store::VoteBlock::create(
      store::author_line(board.user.name.trimmed(), board.call.account_number),
      store::DateStamp(board.pc.clock()));
  elaboration(visit, v, question);
  int n = board.call.ending() ? -1 : enter_categories(visit, v, question);
  // Fewer than two categories, including the -1 of an abort, skips the OKAY question and goes
  // straight to the abort message.
  bool keep = n >= 2;
  if (keep && !terminal::ask_yes_no(board, "Is the above OKAY?", terminal::Answer::kYes))
    keep = edit_categories(visit, v, n, question);
  if (!keep || board.call.ending()) {
    new_line(board);
    print_line(board, colour(4) + "Voting topic aborted." + colour(0));
    return std::nullopt;
  }
  const int vote = author_vote(visit, v, n);
  if (vote == 0) return std::nullopt;
  // The vote is kept twice, as a count for the category and as a digit for the account, and the
  // two must agree. A vote for 3 gives category 3 one vote and stores '3' for the author.
  v.set_votes(vote, 1);
  v.set_vote(board.call.account_number, static_cast<char>('0' + vote));
  new_line(board);
  print_text(board, "Saving your voting topic .. ");
  // Set only now, because the category editor may have changed n.
  v.set_categories(n);
  return v.bytes();
}

// Shows one topic and works its prompt until a key decides what the reader does next, which the
// returned Step carries. The block is a working copy of the stored text, and only a cast vote
// writes it back.
Step show_voting_topic(Reader& r, bool for_owner) {
  board::Board& board = r.visit.board;
  const store::MessageHeader h = r.visit.sub().header(r.index);
  const store::StoredText text = r.visit.sub().text(h);
  store::VoteBlock v(text.bytes);
  const int16_t account = board.call.account_number;
  // An account number given to a new user does not inherit the vote of the one before.
  if (board.user.message_mark < h.serial && h.author_number != account) v.set_vote(account, '0');
  show_topic(r, h, v);
  // The owner's display stops before the prompt, so it neither takes a vote nor moves the read
  // mark.
  if (for_owner) return {Step::What::kShow, r.index};

  const int n = v.categories();
  while (!board.call.ending()) {
    // All four must hold: at least two categories, an account number the block can hold a vote
    // for, no vote yet, and the level the sub asks for posting.
    const bool can_vote = n >= 2 && store::VoteBlock::can_vote(account) && !v.has_voted(account) &&
                          board.user.security_level >= r.visit.sub().sub().post_level;
    new_line(board);
    print_line(board, colour(2) +
                          (can_vote ? "Submit your vote now... [1-" + std::to_string(n) + "]"
                                    : std::string("You can not vote on this topic.")) +
                          colour(0));
    print_text(board, (v.has_elaboration() ? colour(1) + "<E>laboration, " : std::string()) +
                          colour(0) + "<RETURN>, (?): ");
    // The mark only ever rises, so going back to an older topic does not make later messages new
    // again. It must follow the vote check above, which relies on the old mark.
    if (board.user.message_mark < h.serial) board.user.message_mark = h.serial;
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHot);
    const int k = digit_of(key);
    if (k >= 1 && k <= n) {
      // A digit from a caller who may not vote is ignored, and the prompt comes round again.
      if (!can_vote) continue;
      new_line(board);
      print_text(board, "Saving your response .. ");
      // The cast changes only the copy; write_block then puts the whole block back under this
      // message.
      v.cast(account, k);
      (void)r.visit.sub().write_block(r.index, v.bytes());
      print_line(board, "Saved!");
      return {Step::What::kShow, r.index + 1};
    }
    if (key == "E") {
      if (!v.has_elaboration()) {
        new_line(board);
        print_line(board, "There is no elaboration for this voting topic.");
        continue;
      }
      show_elaboration(board, v);
      // The elaboration cleared the screen, so the same index is returned to have the topic drawn
      // again.
      return {Step::What::kShow, r.index};
    }
    if (key == "?") {
      new_line(board);
      terminal::show_response_range(board, 108, 117);
    } else if (key == "Q") {
      return {Step::What::kQuit, 0};
    } else if (key == "J") {
      return {Step::What::kJump, 0};
    } else if (key == "K") {
      // The right to remove is checked before the question is asked. A refusal or a No falls
      // through to the prompt, and only a removal leaves with a Step.
      if (!may_alter(r.visit, h)) {
        boxed(board, "Sorry, you can't remove that one.", 4);
      } else if (terminal::ask_yes_no(board, "Remove the above topic?", terminal::Answer::kNo)) {
        kill_message(r.visit, r.index);
        print_line(board, colour(1) + "Gone..!" + colour(0));
        return {Step::What::kShow, r.index};
      }
    } else if (key == "\r" || key == "+") {
      // The index is not checked against the count here, so on the last topic it is one past the
      // end.
      return {Step::What::kShow, r.index + 1};
    } else if (key == "-") {
      // On the first message there is nothing before it, so the key only repeats the prompt.
      if (r.index > 1) return {Step::What::kShow, r.index - 1};
    } else if (key == "S") {
      // A 0 from skip_to is no valid target and stays in the loop.
      if (const int to = skip_to(r)) return {Step::What::kShow, to};
    } else if (key == "A") {
      return {Step::What::kShow, r.index};
    }
  }
  // The call ended while the prompt was waiting; the reader is told to quit as if by Q.
  return {Step::What::kQuit, 0};
}

}  // namespace tw::msgbase
