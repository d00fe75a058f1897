#pragma once
// The prompts that give the board its look: the yes/no question with its default, the
// highlighted input field, the pause until Enter, the number and range prompts, the quick logoff,
// and the question asked again until its answer passes a check. Colours are selector digits of
// the colour codes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// The answer a yes/no question takes on Enter.
enum class Answer { kNo, kYes };

// "question [Y/n]: " or "question [y/N]: " until Y, N or Enter; false when the call is ending.
//   if (ask_yes_no(board, "Log off?", Answer::kNo)) ...
[[nodiscard]] bool ask_yes_no(board::Board& board, std::string_view question, Answer on_enter);

struct FieldOptions {
  int max_length = 0;
  bool keep_case = false;  // otherwise the answer is upper-cased
  std::string_view initial_text = {};
};
// A line typed into a field of max_length dots, in white on red and white on blue by turns.
//   field_input(board, {.max_length = 30})
[[nodiscard]] std::string field_input(board::Board& board, const FieldOptions& options);

// Waits for Enter or the space bar.
void press_return(board::Board& board);
// A number from low to high; 0 when the caller quits (or high is below low).
[[nodiscard]] int32_t ask_number(board::Board& board, int32_t low, int32_t high);

struct NumberRange {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const NumberRange&) const = default;
};
// A start and an end within low to high; both 0 when the caller quits.
[[nodiscard]] NumberRange ask_range(board::Board& board, int32_t low, int32_t high);

// A slash at a command prompt: "Slash-", then O or G ends the call without the logoff screen.
void quick_logoff(board::Board& board);

// What a check makes of an answer: taken, or refused with a text shown (after a line end) before
// the question comes again; an empty refusal asks again without a word.
struct Verdict {
  bool accepted = true;
  std::string refusal;
};
[[nodiscard]] inline Verdict accept() {
  return {};
}
[[nodiscard]] inline Verdict refuse(std::string refusal = {}) {
  return {false, std::move(refusal)};
}

// Asks until an answer passes: each round is a line end, then ask() (which writes the question and
// reads the answer), then check(), which may also correct the answer in place. The answer taken,
// or nothing when the call is ending (a check may end it, for an answer such as OFF).
//   const std::optional<std::string> phone = ask_until(
//       board,
//       [&] {
//         print_line(board, "Your phone number?");
//         return field_input(board, {.max_length = 12});
//       },
//       [](std::string& p) { return p.size() == 12 ? accept() : refuse("Twelve, please."); });
[[nodiscard]] std::optional<std::string> ask_until(
    board::Board& board, const std::function<std::string()>& ask,
    const std::function<Verdict(std::string& answer)>& check);

}  // namespace tw::terminal
