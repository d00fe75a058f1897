#include "editor/line_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "editor/text_forms.h"
#include "store/kit/fixed_text.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"

namespace tw::editor {

namespace {

using terminal::colour;

constexpr int kWidth = 79;
constexpr size_t kLongestCommand = 7;
// With the ">" and blank in front, a quoted line comes to the full 79 columns.
constexpr size_t kQuoteWidth = 77;
constexpr size_t kQuoteListWidth = 76;
constexpr size_t kListWidth = 77;

// The board's VAL of the digits that follow a command's two characters ("/E12" gives 12).
int number_after(std::string_view command) {
  // Without digits the result is 0, which edit_line refuses. The cap at 9999 keeps a long number
  // from overflowing.
  int n = 0;
  for (size_t i = 2; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
    n = std::min(n * 10 + (command[i] - '0'), 9999);
  return n;
}

class LineEditor {
 public:
  LineEditor(board::Board& board, const EditRequest& request)
      : board_(board),
        request_(request),
        max_(std::clamp(request.max_lines, 1, kMostLines)),
        lines_(static_cast<size_t>(max_) + 2) {}

  EditResult run();

 private:
  // kDone promises that result_ is set, because run returns it at once.
  enum class Step { kGoOn, kDone };

  void start();
  // One line typed (or the abort code); kDone when the editor has its result.
  Step take(std::string input);
  Step command(const std::string& typed);
  Step save();
  void quote(const std::string& command);
  void list(const std::string& command);
  void help();
  void clear();
  void edit_line(int n);
  // " -> " and a word in reverse video, then the line ends.
  void remark(std::string_view word);
  [[nodiscard]] std::string& line(int n) { return lines_[static_cast<size_t>(n)]; }
  [[nodiscard]] std::string quoted(int k) const;

  board::Board& board_;
  EditRequest request_;
  int max_;
  std::vector<std::string> lines_;  // 1 to max + 1
  int r_ = 1;                       // the line being typed
  EditResult result_;
};

void LineEditor::remark(std::string_view word) {
  terminal::print_line(board_, " -> " + colour(7) + std::string(word) + colour(0));
}

std::string LineEditor::quoted(int k) const {
  return colour(5) + ">" + colour(0) + " " + first_characters(request_.quote_line(k), kQuoteWidth);
}

void LineEditor::start() {
  terminal::clear_screen(board_, board_.user.clear_screens);
  if (board_.user.mail_sent == 0)
    terminal::boxed_title(board_, " Type in your new-user letter now! ", 8, 0,
                          terminal::BoxStyle::kWhole);
  terminal::boxed_title(
      board_, "Enter document now, Max =" + store::signed_form(max_) + " Lines - 79 Columns", 6, 0,
      terminal::BoxStyle::kWhole);
  terminal::boxed_title(board_, "Enter \"/S\" to save,  \"/?\" to list more commands", 1, 0,
                        terminal::BoxStyle::kWhole);
  terminal::new_line(board_);
}

EditResult LineEditor::run() {
  start();
  while (!board_.call.ending()) {
    if (max_ == r_ + 3)
      terminal::print_line(board_, colour(4) + "Only four lines left!" + colour(0));
    if (r_ == max_ + 1) {
      terminal::print_line(board_, colour(4) + "Done..Saving file.." + colour(0));
      save();
      return result_;
    }
    // No word wrap on the last line: there is no line after it for the word to go to.
    const terminal::Echo echo = r_ == max_ ? terminal::Echo::kPlain : terminal::Echo::kWordWrap;
    const std::string typed =
        terminal::get_line(board_, {.max_length = kWidth, .keep_case = true, .echo = echo});
    if (take(typed) == Step::kDone) return result_;
  }
  return {};  // the call ended: what was typed is dropped
}

LineEditor::Step LineEditor::take(std::string input) {
  while (terminal::is_abort(input)) {
    if (board_.call.ending()) return Step::kGoOn;
    // Backspace at the start of an empty line.
    if (r_ == 1) {
      terminal::print_line(board_, colour(5) + "File is empty!" + colour(0));
      return Step::kGoOn;
    }
    --r_;
    terminal::print_line(board_, "-> " + colour(7) + " Last line! " + colour(0) + " (#" +
                                     std::to_string(r_) + ")" + colour(0));
    input = terminal::get_line(board_, {.max_length = kWidth,
                                        .keep_case = true,
                                        .echo = terminal::Echo::kWordWrap,
                                        .initial_text = line(r_)});
  }
  // A slash line of 8 or more characters is ordinary text, and so is an empty line, which is
  // stored as a blank one.
  if (!input.starts_with('/') || input.size() > kLongestCommand) {
    line(r_++) = input;
    terminal::new_line(board_);
    return Step::kGoOn;
  }
  return command(store::ucase(input));
}

// The typed text comes in upper case, and the order of the tests matters. Some commands match on
// the second character alone, so "/A" and "/ABORT" do the same, while others need the whole word
// or a limited length. What matches nothing gives a new line and is not stored.
LineEditor::Step LineEditor::command(const std::string& typed) {
  const char second = typed.size() > 1 ? typed[1] : '\0';
  if (second == 'U') {
    if (!request_.upload_allowed) {
      remark(" Can not upload here! ");
      return Step::kGoOn;
    }
    terminal::new_line(board_);
    if (r_ > 1) {
      terminal::print_line(board_, "Uploading a file here will erase the document you have");
      terminal::print_line(board_, "just typed in.");
    }
    if (terminal::ask_yes_no(board_, "Upload a file here?", terminal::Answer::kNo)) {
      result_ = {.outcome = EditOutcome::kUpload};
      return Step::kDone;
    }
    return Step::kGoOn;
  }
  if (second == 'A') {
    if (terminal::ask_yes_no(board_, "Abort this document?", terminal::Answer::kNo)) {
      terminal::print_line(board_, "Document aborted..!");
      result_ = {};
      return Step::kDone;
    }
    return Step::kGoOn;
  }
  // "/ES" has to be caught before the test for 'E', which would take it for an edit without a
  // number.
  if (typed == "/S" || typed == "/ES") {
    if (r_ > 1) terminal::new_line(board_);  // "Saving .. " below the command, not after it
    return save();
  }
  if (second == 'E' && typed.size() < 5) {
    edit_line(number_after(typed));
  } else if (second == 'Q' && typed.size() <= 4) {
    quote(typed);
  } else if (typed == "/N" || typed == "/NEW" || typed == "/CLR") {
    clear();
  } else if (second == 'H' || second == '?') {
    help();
  } else if (second == 'R') {
    if (r_ > 1) {
      terminal::print_line(board_, colour(5) + " ^ Replace above line..!" + colour(0));
      // The old text is not offered for editing. It stops being part of the document here, and the
      // next line typed overwrites it.
      --r_;
    } else {
      remark(" Document empty! ");
    }
  } else if (second == 'L') {
    list(typed);
  } else {
    terminal::new_line(board_);
  }
  return Step::kGoOn;
}

// Only lines already typed can be edited, so n must lie between 1 and r_ - 1. r_ stays where it
// is, and typing goes on at the same line afterwards.
void LineEditor::edit_line(int n) {
  if (n < 1 || n >= r_) {
    remark(" Out of range! ");
    return;
  }
  terminal::print_line(board_, " -> " + colour(7) + " Edit line #" + std::to_string(n) + colour(0) +
                                   "  Type " + colour(7) + "[^X]" + colour(0) + " to erase.");
  const std::string edited = terminal::get_line(
      board_,
      {.max_length = kWidth, .keep_case = true, .line_break = true, .initial_text = line(n)});
  if (board_.call.ending()) return;
  // An abort keeps the old text and shows it again.
  if (terminal::is_abort(edited)) {
    terminal::print_line(board_, line(n));
  } else {
    line(n) = edited;
  }
}

// Takes a number to add one quote, "E" to add them all, and lists the buffer for anything else.
// Added quotes become lines of the document at r_, just as if they had been typed.
void LineEditor::quote(const std::string& command) {
  const int count = request_.quote_count();
  if (count == 0) {
    remark(" Quote buffer empty! ");
    return;
  }
  const std::string_view rest = std::string_view(command).substr(2);
  if (const int32_t n = rest.size() <= 3 ? store::digits_value(rest, 999) : -1; n >= 0) {
    if (n < 1 || n > count) {
      remark(" Out of range! ");
      return;
    }
    terminal::new_line(board_);
    line(r_) = quoted(n);
    terminal::print_line(board_, line(r_++));
    return;
  }
  if (rest == "E") {
    // Room is kept beyond the quotes themselves. With a maximum of 20 and 5 quotes, r_ = 14 is
    // accepted and ends at 19, and r_ = 15 is refused.
    if (r_ >= max_ - count) {
      remark(" Not enough room! ");
      return;
    }
    terminal::new_line(board_);
    for (int k = 1; k <= count; ++k) {
      line(r_) = quoted(k);
      terminal::print_line(board_, line(r_++));
    }
    remark(" Entire file quoted. " + store::signed_form(count) + " lines added! ");
    return;
  }
  terminal::new_line(board_);
  int16_t counter = 1;
  for (int k = 1; k <= count && counter >= 0; ++k) {
    terminal::paged_line(board_,
                         colour(5) + std::to_string(k) + ":" + colour(0) +
                             first_characters(request_.quote_line(k), kQuoteListWidth),
                         terminal::kMayAbort, false, counter);
  }
}

// A '#' as the third character, as in "/L#", puts a two-digit number before each line, such as
// "03>", and cuts the text to 77 characters. Without it the lines are printed whole.
void LineEditor::list(const std::string& command) {
  if (r_ == 1) {
    remark(" Document empty! ");
    return;
  }
  terminal::clear_screen(board_, board_.user.clear_screens);
  terminal::boxed_title(board_, "Your file reads: (" + std::to_string(r_ - 1) + " lines)", 5, 0,
                        terminal::BoxStyle::kWhole);
  const bool numbered = command.size() > 2 && command[2] == '#';
  int16_t counter = 4;
  int shown = 0;
  for (int n = 1; n < r_ && counter >= 0; ++n, ++shown) {
    const std::string text =
        numbered ? store::ZeroPad(n, 2) + ">" + first_characters(line(n), kListWidth) : line(n);
    terminal::paged_line(board_, text, terminal::kMayAbort, false, counter);
  }
  terminal::print_text(board_, colour(0));
  if (shown < r_ - 1 && !board_.call.ending())
    terminal::print_line(board_, colour(4) + "List aborted!" + colour(0));
}

void LineEditor::help() {
  terminal::clear_screen(board_, board_.user.clear_screens);
  terminal::show_file(board_, board_.config.text_directory + "EDITMENU", terminal::kMayAbort);
  terminal::print_text(board_, colour(0));
  // Where the text stands: the last two lines typed.
  for (int n = r_ > 3 ? r_ - 2 : 1; n < r_; ++n)
    terminal::print_line(board_, line(n));
}

// Anything but a yes leaves the document as it was. Setting r_ back to 1 is what makes it empty
// for the other commands.
void LineEditor::clear() {
  if (!terminal::ask_yes_no(board_, "Clear this file?", terminal::Answer::kNo)) return;
  for (std::string& text : lines_)
    text.clear();
  terminal::clear_screen(board_, board_.user.clear_screens);
  terminal::boxed_title(board_, "Document has been cleared!", 5, 0, terminal::BoxStyle::kWhole);
  terminal::boxed_title(
      board_, "Re-enter document now, Max =" + store::signed_form(max_) + " Lines - 79 columns", 1,
      0, terminal::BoxStyle::kWhole);
  r_ = 1;
}

// Reached by command and by run when the document is full. Nothing typed counts as an abort and
// gives a default result, but the editor is done either way.
LineEditor::Step LineEditor::save() {
  if (r_ == 1) {
    remark(" Document aborted! ");
    result_ = {};
    return Step::kDone;
  }
  terminal::print_line(board_, "Saving .. ");
  result_ = {.outcome = EditOutcome::kSaved};
  for (int n = 1; n < r_; ++n)
    result_.lines.push_back(saved_line(line(n)));
  return Step::kDone;
}

}  // namespace

EditResult run_line_editor(board::Board& board, const EditRequest& request) {
  return LineEditor(board, request).run();
}

}  // namespace tw::editor
