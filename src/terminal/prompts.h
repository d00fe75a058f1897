#pragma once
// The prompts and screen helpers that give the board its look: the yes/no question with its
// default, the boxed title, the centred line, the highlighted input field, the pause until Enter,
// the number and range prompts and the quick logoff. Colours are selector digits of the colour
// codes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// 1 for yes, 0 for no (and 0 when the call is ending); Enter takes the default.
[[nodiscard]] int ask_yes_no(board::Board& board, std::string_view question, int default_yes);

// Styles: 0 the whole box, 1 top and middle, 2 the middle alone, 3 middle and bottom.
void boxed_title(board::Board& board, std::string_view text, int text_colour, int frame_colour,
                 int style);
void centred_line(board::Board& board, std::string_view text, int colour_digit);
// A line typed into a field of max_length dots, in white on red and white on blue by turns.
[[nodiscard]] std::string field_input(board::Board& board, int max_length, int keep_case,
                                      std::string_view initial_text);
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

}  // namespace tw::terminal
