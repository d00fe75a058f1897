/*
 * Edits one line of input, key by key, and returns the finished text or the abort code. Characters
 * come from a playing macro or from the keyboard, and both take the same path through control and
 * printable, which change the buffer and the screen together. Two things outlive a single line in
 * the board's terminal state: the macro position, so a macro can run on over several lines, and
 * the wrapped word, which opens the next line read. Colour codes occupy two bytes in the buffer
 * but no column on the screen, and much of the arithmetic here exists to keep those two counts
 * apart.
 */
#include "terminal/input_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "board/board.h"
#include "platform/core/key_codes.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

using platform::key::kCtrlC;
constexpr char kCtrlE = 5;
using platform::key::kBackspace;
using platform::key::kEnter;
using platform::key::kTab;
constexpr char kCtrlP = 16;
constexpr char kCtrlR = 18;
using platform::key::kCtrlW;
using platform::key::kCtrlX;
using platform::key::kDel;
using platform::key::kEsc;
constexpr char kPasswordMask = 'x';

std::string macro_text(const board::Board& board, int which) {
  return which == 2 ? board.user.macro2.trimmed() : board.user.macro1.trimmed();
}

// The next character of the playing macro; playback stops after its last non-blank character.
std::optional<char> next_macro_char(board::Board& board) {
  board::TerminalState& t = board.terminal;
  const std::string text = macro_text(board, t.macro_which);
  // macro_index counts from 1, and 0 means no macro is playing. For the text "HI" the calls return
  // H and I, and the index goes 1, 2, 0. A blank macro fails this test at once.
  if (t.macro_index < 1 || static_cast<size_t>(t.macro_index) > text.size()) {
    t.macro_index = 0;
    return std::nullopt;
  }
  const char k = text[static_cast<size_t>(t.macro_index - 1)];
  t.macro_index = static_cast<size_t>(t.macro_index) >= text.size() ? 0 : t.macro_index + 1;
  return k;
}

bool ends_with_colour_code(const std::string& buffer) {
  return buffer.size() >= 2 && buffer[buffer.size() - 2] == kColourCodeLead;
}

// One line being typed. The buffer always ends at the cursor, so the cursor position of the
// description (c) is buffer.size() + 1.
class LineInput {
 public:
  LineInput(board::Board& board, const LineOptions& options)
      : board_(board),
        max_(options.max_length),
        keep_case_(options.keep_case),
        echo_(options.echo) {}

  std::string run(std::string_view initial_text, bool line_break);

 private:
  enum class Step { kGoOn, kEnd, kAbort };
  [[nodiscard]] int c() const { return static_cast<int>(buffer_.size()) + 1; }
  [[nodiscard]] bool wide() const { return max_ > 78; }

  Step control(char k);
  Step printable(char k);
  Step backspace();
  void erase_line();
  void erase_word();
  void tab();
  void centre();
  Step insert_colour();
  void erase_visible(int count) { cursor_left(board_, count, true); }

  board::Board& board_;
  // The limit in bytes, not columns. It grows by 2 for each colour code put in the buffer and
  // shrinks by 2 for each one removed, so codes use up none of the room for visible text.
  int max_;
  bool keep_case_;
  Echo echo_;
  std::string buffer_;
};

std::string LineInput::run(std::string_view initial_text, bool line_break) {
  board::TerminalState& t = board_.terminal;
  // Initial text takes the place of a word still waiting from the last wrap; from here on both are
  // handled alike.
  if (!initial_text.empty()) t.wrap_carry = initial_text;
  if (!t.wrap_carry.empty()) {
    buffer_ = std::move(t.wrap_carry);
    t.wrap_carry.clear();
    print_text(board_, buffer_);
    max_ += 2 * count_colour_codes(buffer_);
  }
  // Narrow prompts stop a macro left over from an earlier line, so it cannot answer them.
  if (max_ < 79) t.macro_index = 0;

  Step step = Step::kGoOn;
  while (step == Step::kGoOn) {
    char k = 0;
    if (t.macro_index > 0) {
      const std::optional<char> m = next_macro_char(board_);
      // next_macro_char has already set the index to 0, so the next round reads the keyboard.
      if (!m) continue;
      k = *m;
    } else {
      KeyWait wait(board_);
      const Key key = wait.next();
      if (key.abort) return kAbort;
      if (key.extended()) {
        if (function_key_ends_input(board_, key.scan_code(), wait)) return kAbort;
        continue;
      }
      k = key.text()[0];
    }
    // Compared unsigned, because as a signed char a byte of 128 or more would be negative and pass
    // for a control character.
    const auto code = static_cast<uint8_t>(k);
    step = code < 32 || code == 127 ? control(k) : printable(k);
  }
  if (step == Step::kAbort) return kAbort;

  std::string result = buffer_;
  while (!result.empty() && result.back() == ' ')
    result.pop_back();
  // Closes the colour on the screen and in the text, so it does not run on into what follows. The
  // result can therefore be longer than max_length: two bytes for each code and two for this one.
  if (result.find(kColourCodeLead) != std::string::npos) {
    print_text(board_, colour(0));
    result += colour(0);
  }
  if (line_break) new_line(board_);
  if (!keep_case_) result = store::ucase(result);
  // Leading blanks survive only in wide lines, where they are layout. For an empty result the
  // search gives npos, which min brings down to 0.
  if (max_ < 79) result.erase(0, std::min(result.find_first_not_of(' '), result.size()));
  return result;
}

LineInput::Step LineInput::control(char k) {
  board::TerminalState& t = board_.terminal;
  switch (k) {
    case kCtrlE:
    case kCtrlR: {
      const int which = k == kCtrlE ? 1 : 2;
      const bool multi_line = macro_text(board_, which).find('\r') != std::string::npos;
      // A macro containing a carriage return would end the line by itself, so outside lines of
      // exactly 79 only single-line macros play, and only where case is kept.
      if (max_ == 79 || (keep_case_ && !multi_line)) {
        t.macro_which = which;
        t.macro_index = 1;
      }
      return Step::kGoOn;
    }
    case kEnter:
      return Step::kEnd;
    case kBackspace:
    case kDel:
      return backspace();
    case kCtrlX:
      erase_line();
      return Step::kGoOn;
    case kCtrlW:
      erase_word();
      return Step::kGoOn;
    case kTab:
      if (wide()) tab();
      return Step::kGoOn;
    case kCtrlC:
      if (wide() && c() > 1 && c() < max_ - 4) centre();
      return Step::kGoOn;
    case kEsc:
    case kCtrlP:
      // The limit on max_ caps the codes in a line: starting from 79, the twenty-first raises it
      // to 121 and no more are accepted.
      if (wide() && c() < max_ && board_.user.ansi != 0 && max_ < 120) return insert_colour();
      return Step::kGoOn;
    default:
      return Step::kGoOn;  // byte 1 and the other control characters do nothing here
  }
}

LineInput::Step LineInput::printable(char k) {
  if (c() - 1 < max_) {
    buffer_ += k;
    print_text(board_, std::string(1, echo_ == Echo::kPassword ? kPasswordMask : k));
    return Step::kGoOn;
  }
  if (echo_ != Echo::kWordWrap) return Step::kGoOn;  // the line is full
  // Word wrap: the partial word after the last space (if that space lies beyond column 20) moves
  // to the next line, together with the key just typed.
  const size_t space = buffer_.rfind(' ');
  const int n = space == std::string::npos ? 0 : static_cast<int>(space) + 1;
  if (n > 20) {
    const std::string tail = buffer_.substr(static_cast<size_t>(n));
    const int codes = count_colour_codes(tail);
    if (codes > 0) print_text(board_, colour(0));
    // Only visible columns are erased. With 79 characters and the last space the 75th, n is 75 and
    // c() is 80, so 80 - 75 - 1 = 4 columns go; each code in the tail takes off 2 more. The space
    // itself is dropped by the resize below.
    erase_visible(c() - n - 2 * codes - 1);
    board_.terminal.wrap_carry = tail + k;
    buffer_.resize(static_cast<size_t>(n - 1));
  } else {
    board_.terminal.wrap_carry = std::string(1, k);
  }
  return Step::kEnd;
}

LineInput::Step LineInput::backspace() {
  // A code is removed as a pair, since a lone lead byte would swallow the next character typed as
  // its selector. No visible character goes with it.
  if (c() > 2 && ends_with_colour_code(buffer_)) {
    buffer_.resize(buffer_.size() - 2);
    max_ -= 2;
    print_text(board_, colour(0) + " ");
    cursor_left(board_, 1, false);
  } else if (c() > 1) {
    erase_visible(1);
    buffer_.pop_back();
  } else if (max_ > 78 && !board_.call.hot_key_menu_open()) {
    return Step::kAbort;  // the line editor goes back to the line before
  }
  return Step::kGoOn;
}

void LineInput::erase_line() {
  const int codes = count_colour_codes(buffer_);
  if (codes > 0) print_text(board_, colour(0));
  erase_visible(static_cast<int>(buffer_.size()) - 2 * codes);
  max_ -= 2 * codes;
  buffer_.clear();
}

void LineInput::erase_word() {
  while (!buffer_.empty()) {
    if (ends_with_colour_code(buffer_)) {
      buffer_.resize(buffer_.size() - 2);
      print_text(board_, colour(0));
      max_ -= 2;
      continue;
    }
    const char removed = buffer_.back();
    buffer_.pop_back();
    erase_visible(1);
    // The blank before the word goes too: "one two" becomes "one", while "one two " loses just its
    // last blank.
    if (removed == ' ') break;
  }
}

void LineInput::tab() {
  while (c() - 1 < max_) {
    buffer_ += ' ';
    print_text(board_, " ");
    // Stops with the cursor at position 10, 20, 30 and so on, or at the limit. At least one blank
    // is written, so from 10 it moves on to 20.
    if (c() % 10 == 0) break;
  }
}

void LineInput::centre() {
  const int codes = count_colour_codes(buffer_);
  const size_t first = buffer_.find_first_not_of(' ');
  const std::string text = first == std::string::npos ? std::string() : buffer_.substr(first);
  const int visible = static_cast<int>(text.size()) - 2 * count_colour_codes(text);
  // Twenty visible characters get 39 - 10 = 29 blanks in front. Only leading blanks are replaced,
  // so the codes all stay and max_ needs no change.
  const int pad = 39 - visible / 2;
  if (pad < 0 || pad + static_cast<int>(text.size()) > max_) return;  // no room
  print_text(board_, colour(0));
  erase_visible(static_cast<int>(buffer_.size()) - 2 * codes);
  buffer_ = std::string(static_cast<size_t>(pad), ' ') + text;
  print_text(board_, buffer_);
}

LineInput::Step LineInput::insert_colour() {
  board::TerminalState& t = board_.terminal;
  char selector = '0';
  // A playing macro supplies the selector as its next character; if the colour key was its last
  // one, the user is asked instead.
  if (t.macro_index > 0) {
    const std::optional<char> m = next_macro_char(board_);
    if (m) selector = *m;
    print_text(board_, colour(selector));
  } else {
    const std::string digit = colour_choice(board_);
    if (is_abort(digit)) return Step::kAbort;
    // The echoed digit is wiped because the code itself takes no column.
    cursor_left(board_, 1, true);
    selector = digit[0];
  }
  buffer_ += colour(selector);
  max_ += 2;
  return Step::kGoOn;
}

}  // namespace

std::string get_line(board::Board& board, const LineOptions& options) {
  if (!enter_input(board, board.terminal.line_tone)) return kAbort;
  LineInput line(board, options);
  return line.run(options.initial_text, options.line_break);
}

}  // namespace tw::terminal
