#include "terminal/prompts.h"

#include <charconv>
#include <optional>

#include "board/board.h"
#include "board/number_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kFieldDot = static_cast<char>(250);

// A whole answer of decimal digits, as the number prompts accept it.
std::optional<int64_t> parse_number(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int ask_yes_no(board::Board& board, std::string_view question, int default_yes) {
  int result = 0;
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(2) + std::string(question) + " " + colour(7) +
                          (default_yes ? "[Y/n]" : "[y/N]") + colour(0) + ": ");
    const std::string key = get_key(board, kKeyHot);
    if (key == "Y") {
      print_text(board, "es");
      result = 1;
      break;
    }
    if (key == "N") {
      print_text(board, "o");
      result = 0;
      break;
    }
    if (key == "\r") {
      print_text(board, default_yes ? "Yes" : "No");
      result = default_yes ? 1 : 0;
      break;
    }
    new_line(board);
  }
  new_line(board);
  return board.call.ending() ? 0 : result;
}

void boxed_title(board::Board& board, std::string_view text, int text_colour, int frame_colour,
                 int style) {
  if (board.user.ansi == 0) {
    if (style == 0 || style == 1) new_line(board);
    print_line(board, text);
    return;
  }
  const int w = static_cast<int>(text.size()) + 2;
  const int col = 39 - w / 2;
  const std::string bar(static_cast<size_t>(w), kHorizontal);
  tab_to(board, col);
  if (style == 0 || style == 1) {
    new_line(board);
    tab_to(board, col);
    print_line(board, colour(frame_colour) + kTopLeft + bar + kTopRight);
  } else {
    tab_to(board, col);
    print_text(board, colour(frame_colour));
  }
  tab_to(board, col);
  print_line(board, kVertical + colour(text_colour) + " " + std::string(text) + " " +
                        colour(frame_colour) + kVertical);
  if (style == 0 || style == 3) {
    tab_to(board, col);
    print_line(board, kBottomLeft + bar + kBottomRight + colour(0));
  }
}

void centred_line(board::Board& board, std::string_view text, int colour_digit) {
  const int half = static_cast<int>(text.size()) / 2;
  if (board.user.ansi != 0) {
    tab_to(board, 40 - half);
  } else if (39 - half > 0) {
    print_text(board, std::string(static_cast<size_t>(39 - half), ' '));
  }
  print_line(board, colour(colour_digit) + std::string(text) + colour(0));
}

std::string field_input(board::Board& board, int max_length, int keep_case,
                        std::string_view initial_text) {
  int& toggle = board.terminal.field_toggle;
  toggle = 1 - toggle;
  print_text(board, max_length == 78 ? ">" : "   /> ");
  if (board.user.ansi == 0)
    return get_line(board, max_length, keep_case, 1, kEchoPlain, initial_text);
  print_text(board, colour(8 + toggle) + std::string(static_cast<size_t>(max_length), kFieldDot));
  cursor_left(board, max_length, false);
  std::string line = get_line(board, max_length, keep_case, 0, kEchoPlain, initial_text);
  print_line(board, colour(0));
  return line;
}

void press_return(board::Board& board) {
  for (;;) {
    new_line(board);
    print_text(board, colour(3) + "Press " + colour(7) + "[return]" + colour(3) +
                          " to continue .. " + colour(0));
    const std::string key = get_key(board, kKeyHotLine);
    if (key == "\r" || key == " " || board.call.ending()) return;
  }
}

int32_t ask_number(board::Board& board, int32_t low, int32_t high) {
  if (high < low) return 0;
  const std::string lo = board::trimmed_form(low);
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(5) + "Enter starting number, {" + lo + "-" +
                          board::trimmed_form(high) + "} {CR=" + lo + "}:" + colour(0) + " ");
    const std::string answer = get_line(board, 3, 0, 1, kEchoPlain, "");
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
  const auto quits = [](const std::string& answer) {
    return answer == "Q" || answer.find('E') != std::string::npos;
  };
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(5) + "Enter starting number, [" + board::trimmed_form(low) + "-" +
                          board::trimmed_form(high) + " {CR = " + board::trimmed_form(low) +
                          "]: " + colour(0));
    const std::string answer = get_line(board, 8, 0, 1, kEchoPlain, "");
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
  while (!board.call.ending()) {
    print_text(board, colour(5) + "  Enter ending number, [" + board::trimmed_form(range.start) +
                          "-" + board::trimmed_form(high) + " {CR = " + board::trimmed_form(high) +
                          "]: " + colour(0));
    const std::string answer = get_line(board, 8, 0, 1, kEchoPlain, "");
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
  cursor_left(board, 1, false);
  print_text(board, "Slash-");
  const std::string key = get_key(board, kKeyHotLine);
  if (key == "O" || key == "G") {
    board.user.hack_count = 3;
    board.call.call_ending = -1;
  }
}

}  // namespace tw::terminal
