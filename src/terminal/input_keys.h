#pragma once
// get_key: one key from the sysop's keyboard or the caller, in one of the modes the board's
// prompts use. Neither input routine shows a prompt: callers print it first.

#include <string>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// What input returns when the call is ending or the input was abandoned: the byte 1.
inline const std::string kAbort = std::string(1, '\x01');
[[nodiscard]] inline bool is_abort(const std::string& text) {
  return text == kAbort;
}

enum KeyMode : int {
  kKeyNumbered = -1,  // like kKeyHot, but a first digit waits for a second (or Enter)
  kKeyHot = 0,        // the first key, upper-cased and echoed
  kKeyHotLine = 1,    // the same, then a line break
  kKeyColour = 3,     // a digit echoed in its own colour; anything else is colour 0
  kKeyMore = 4,       // More prompts and pauses: upper-cased, not echoed
  kKeyChat = 5,       // two-way chat: unchanged, not echoed; caller's keys come back + 128
  kKeyEditor = 6,     // full-screen editor: caller's keys and cursor sequences raw
};

// One key, the byte 13 for Enter (or nothing typed), the abort code, or in kKeyNumbered up to
// two digits.
[[nodiscard]] std::string get_key(board::Board& board, int mode);

}  // namespace tw::terminal
