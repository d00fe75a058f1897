/*
 * Asks the caller questions on top of get_key and get_line: yes or no, a field, a number, a range,
 * or a question supplied as functions. Most prompts repeat until the answer is acceptable or the
 * call is ending. Input returns an abort code when the call ends, so call.ending() is tested
 * before an answer is used, and callers should test it too before relying on a result.
 */
#include "terminal/prompts.h"

#include <charconv>
#include <optional>

#include "board/board.h"
#include "store/kit/number_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

constexpr char kFieldDot = static_cast<char>(250);

// A whole answer of decimal digits, as the number prompts accept it.
std::optional<int64_t> parse_number(const std::string& text) {
  // Ten digits can exceed 32 bits but fit in int64_t, so 9999999999 is parsed without overflow and
  // left to the caller's range check. The end test refuses trailing characters, as in "12A". A
  // minus sign is accepted by from_chars, so negative values also reach the range check.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool ask_yes_no(board::Board& board, std::string_view question, Answer on_enter) {
  const bool default_yes = on_enter == Answer::kYes;
  bool result = false;
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(2) + std::string(question) + " " + colour(7) +
                          (default_yes ? "[Y/n]" : "[y/N]") + colour(0) + ": ");
    const std::string key = get_key(board, KeyMode::kHot);
    if (key == "Y") {
      // Completes the word after the key itself, which counts on get_key having echoed the Y.
      // Enter leaves no letter to build on, so that case prints the whole word.
      print_text(board, "es");
      result = true;
      break;
    }
    if (key == "N") {
      print_text(board, "o");
      result = false;
      break;
    }
    if (key == "\r") {
      print_text(board, default_yes ? "Yes" : "No");
      result = default_yes;
      break;
    }
    new_line(board);
  }
  new_line(board);
  // A call that is ending gives false even after Y or where Enter means yes, so false does not
  // prove that the caller said no.
  return !board.call.ending() && result;
}

// The toggle flips between 0 and 1, so successive fields alternate between colours 8 and 9.
// max_length must not be negative, because it is cast to size_t for the row of dots.
std::string field_input(board::Board& board, const FieldOptions& options) {
  int& toggle = board.terminal.field_toggle;
  toggle = 1 - toggle;
  const int max_length = options.max_length;
  // A 78-column field leaves room for one character of prompt: 1 + 78 = 79 stays within an
  // 80-column row, while the 6-character prompt would need 84.
  print_text(board, max_length == 78 ? ">" : "   /> ");
  LineOptions line_options{.max_length = max_length,
                           .keep_case = options.keep_case,
                           .line_break = board.user.ansi == 0,
                           .initial_text = options.initial_text};
  if (board.user.ansi == 0) return get_line(board, line_options);
  print_text(board, colour(8 + toggle) + std::string(static_cast<size_t>(max_length), kFieldDot));
  // Puts the cursor back on the first dot, so that typing replaces the dots. get_line ends the
  // line only without ANSI; here print_line does it below, after resetting the colour.
  cursor_left(board, max_length, false);
  std::string line = get_line(board, line_options);
  print_line(board, colour(0));
  return line;
}

void press_return(board::Board& board) {
  for (;;) {
    new_line(board);
    print_text(board, colour(3) + "Press " + colour(7) + "[return]" + colour(3) +
                          " to continue .. " + colour(0));
    const std::string key = get_key(board, KeyMode::kHotLine);
    if (key == "\r" || key == " " || board.call.ending()) return;
  }
}

// Returns 0 for Q, for an empty range and for a call that ended, so low should be at least 1 for
// callers to tell these from an answer. With three characters allowed, nothing above 999 can be
// typed.
int32_t ask_number(board::Board& board, int32_t low, int32_t high) {
  if (high < low) return 0;
  const std::string lo = store::trimmed_form(low);
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(5) + "Enter starting number, {" + lo + "-" +
                          store::trimmed_form(high) + "} {CR=" + lo + "}:" + colour(0) + " ");
    const std::string answer = get_line(board, {.max_length = 3, .line_break = true});
    if (board.call.ending()) break;
    if (answer == "Q") return 0;
    if (answer.empty()) return low;
    const std::optional<int64_t> value = parse_number(answer);
    if (value && *value >= low && *value <= high) return static_cast<int32_t>(*value);
  }
  return 0;
}

NumberRange ask_range(board::Board& board, int32_t low, int32_t high) {
  NumberRange range;
  // Answers arrive upper-cased, so "end" and "exit" quit through their E. "QUIT" has no E and is
  // not a lone Q; it fails as a number and the question is asked again.
  const auto quits = [](const std::string& answer) {
    return answer == "Q" || answer.find('E') != std::string::npos;
  };
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(5) + "Enter starting number, [" + store::trimmed_form(low) + "-" +
                          store::trimmed_form(high) + " {CR = " + store::trimmed_form(low) +
                          "]: " + colour(0));
    const std::string answer = get_line(board, {.max_length = 8, .line_break = true});
    if (board.call.ending()) return range;
    if (quits(answer)) return {};
    if (answer.empty()) {
      range.start = low;
      break;
    }
    const std::optional<int64_t> value = parse_number(answer);
    if (value && *value >= low && *value <= high) {
      range.start = static_cast<int32_t>(*value);
      break;
    }
  }
  // The start now serves as the lower bound: with 10 chosen from 1-50, the end must be 10-50 and
  // Enter gives 50. If the call ends here, the range returned has its start set but no end chosen.
  while (!board.call.ending()) {
    print_text(board, colour(5) + "  Enter ending number, [" + store::trimmed_form(range.start) +
                          "-" + store::trimmed_form(high) + " {CR = " + store::trimmed_form(high) +
                          "]: " + colour(0));
    const std::string answer = get_line(board, {.max_length = 8, .line_break = true});
    if (board.call.ending()) return range;
    if (quits(answer)) return {};
    if (answer.empty()) {
      range.end = high;
      break;
    }
    const std::optional<int64_t> value = parse_number(answer);
    if (value && *value >= range.start && *value <= high) {
      range.end = static_cast<int32_t>(*value);
      break;
    }
  }
  return range;
}

void quick_logoff(board::Board& board) {
  // Steps back over the character just shown so that "Slash-" overwrites it. Any key but O or G
  // leaves the call running.
  cursor_left(board, 1, false);
  print_text(board, "Slash-");
  const std::string key = get_key(board, KeyMode::kHotLine);
  if (key == "O" || key == "G") {
    board.call.end_call(board::CallEnd::kQuickLogoff);
  }
}

std::optional<std::string> ask_until(board::Board& board, const std::function<std::string()>& ask,
                                     const std::function<Verdict(std::string& answer)>& check) {
  while (!board.call.ending()) {
    new_line(board);
    std::string answer = ask();
    if (board.call.ending()) break;
    const Verdict verdict = check(answer);
    // check may itself ask for input, so the call can end inside it and its verdict then no longer
    // counts. It gets the answer by reference, and any change it makes is in the string returned.
    // A refusal with no text repeats the question without a message.
    if (board.call.ending()) break;
    if (verdict.accepted) return answer;
    if (!verdict.refusal.empty()) {
      new_line(board);
      print_line(board, verdict.refusal);
    }
  }
  return std::nullopt;
}

}  // namespace tw::terminal
