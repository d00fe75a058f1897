#pragma once
// get_line: a line of text with the editing keys, password masking, word wrap for the line
// editor, colour-code entry and the caller's macros (CTRL-E plays macro1, CTRL-R macro2; a macro
// with carriage returns goes on playing into the next line).

#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Echo modes: the plain echo, word wrap at the right margin; any value from kEchoMaskFrom on is
// the character shown in place of each one typed (the board uses 'x' for passwords).
inline constexpr int kEchoPlain = 0;
inline constexpr int kEchoWordWrap = 4;
inline constexpr int kEchoMaskFrom = 5;
inline constexpr int kEchoPassword = 'x';

// The line entered (trailing blanks removed; upper-cased unless keep_case; leading blanks removed
// for inputs narrower than 79), or the abort code. max_length counts visible characters;
// initial_text is put in the line first, shown and editable.
[[nodiscard]] std::string get_line(board::Board& board, int max_length, int keep_case,
                                   int line_break_after, int echo_mode,
                                   std::string_view initial_text);

}  // namespace tw::terminal
