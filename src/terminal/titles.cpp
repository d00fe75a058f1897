/*
 * Draws framed titles and centred lines around the middle of an 80-column screen. Box parts are
 * separate calls that join up only because each works out its column from the length of its own
 * text; callers without ANSI get plain text.
 */
#include "terminal/titles.h"

#include <string>

#include "board/board.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

// Single-line box characters of the PC's code page 437.
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);

bool has_top(BoxStyle style) {
  return style == BoxStyle::kWhole || style == BoxStyle::kTopAndMiddle;
}

bool has_bottom(BoxStyle style) {
  return style == BoxStyle::kWhole || style == BoxStyle::kMiddleAndBottom;
}

}  // namespace

void boxed_title(board::Board& board, std::string_view text, int text_colour, int frame_colour,
                 BoxStyle style) {
  if (board.user.ansi == 0) {
    if (has_top(style)) new_line(board);
    print_line(board, text);
    return;
  }
  // The width counts a space on each side of the text. Ten characters give w = 12 and col = 33,
  // and with the two frame characters each row is 14 columns wide.
  const int w = static_cast<int>(text.size()) + 2;
  const int col = 39 - w / 2;
  const std::string bar(static_cast<size_t>(w), kHorizontal);
  tab_to(board, col);
  if (has_top(style)) {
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
  // Without a bottom line the frame colour stays on, and the next part of the box sets its own.
  if (has_bottom(style)) {
    tab_to(board, col);
    print_line(board, kBottomLeft + bar + kBottomRight + colour(0));
  }
}

void boxed_pair(board::Board& board, std::string_view first, std::string_view second,
                int text_colour, int frame_colour) {
  boxed_title(board, first, text_colour, frame_colour, BoxStyle::kTopAndMiddle);
  boxed_title(board, second, text_colour, frame_colour, BoxStyle::kMiddleAndBottom);
}

// Twenty characters give half = 10: an ANSI caller is moved to column 30, others get 29 spaces
// first. Longer texts get no spaces once half reaches 39.
void centred_line(board::Board& board, std::string_view text, int colour_digit) {
  const int half = static_cast<int>(text.size()) / 2;
  if (board.user.ansi != 0) {
    tab_to(board, 40 - half);
  } else if (39 - half > 0) {
    print_text(board, std::string(static_cast<size_t>(39 - half), ' '));
  }
  print_line(board, colour(colour_digit) + std::string(text) + colour(0));
}

}  // namespace tw::terminal
