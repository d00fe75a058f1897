#pragma once
// The boxed title and the centred line: the board's framed and centred texts. They only write,
// so every input routine may use them (F10's goodbye is a centred line). Colours are selector
// digits of the colour codes.

#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Which frame lines a boxed title draws. A two-line box is kTopAndMiddle followed by
// kMiddleAndBottom, with texts of equal length.
enum class BoxStyle {
  kWhole,
  kTopAndMiddle,
  kMiddle,
  kMiddleAndBottom,
};

// Framed for an ANSI caller; otherwise the text alone (after an empty line when the style has a
// top line).
void boxed_title(board::Board& board, std::string_view text, int text_colour, int frame_colour,
                 BoxStyle style);
// Two texts of equal length in one box: the first kTopAndMiddle, the second kMiddleAndBottom.
void boxed_pair(board::Board& board, std::string_view first, std::string_view second,
                int text_colour, int frame_colour = 0);
void centred_line(board::Board& board, std::string_view text, int colour_digit);

}  // namespace tw::terminal
