#pragma once
// get_line: a line of text with the editing keys, password masking, word wrap for the line
// editor, colour-code entry and the caller's macros (CTRL-E plays macro1, CTRL-R macro2; a macro
// with carriage returns goes on playing into the next line).

#include <string>
#include <string_view>

#include "terminal/abort_code.h"

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// How typed characters are shown.
enum class Echo {
  kPlain,     // as typed
  kWordWrap,  // as typed; a word that reaches the right margin moves on to the next line
  kPassword,  // an x for each character
};

struct LineOptions {
  int max_length = 0;       // visible characters allowed
  bool keep_case = false;   // otherwise the line is upper-cased
  bool line_break = false;  // a line end after the line
  Echo echo = Echo::kPlain;
  std::string_view initial_text = {};  // put in the line first, shown and editable as if typed
};

// The line entered (trailing blanks removed; leading blanks too for inputs narrower than 79), or
// the abort code.
//   get_line(board, {.max_length = 12, .line_break = true, .echo = Echo::kPassword})
[[nodiscard]] std::string get_line(board::Board& board, const LineOptions& options);

}  // namespace tw::terminal
