#pragma once
// get_key: one key from the sysop's keyboard or the caller, in one of the modes the board's
// prompts use. Neither input routine shows a prompt: callers print it first.

#include <string>

#include "terminal/abort_code.h"

namespace tw::board {
struct Board;
}

namespace tw::terminal {

enum class KeyMode {
  kNumbered,  // like kHot, but a first digit waits for a second one (or Enter)
  kHot,       // the first key, upper-cased and echoed
  kHotLine,   // the same, then a line break
  kColour,    // a digit echoed in its own colour; anything else is colour 0
  kMore,      // More prompts and pauses: upper-cased, not echoed
  kChat,      // two-way chat: unchanged, not echoed; the caller's keys come back + 128
};

// One key, the byte 13 for Enter (or nothing typed), the abort code, or in kNumbered up to two
// digits.
[[nodiscard]] std::string get_key(board::Board& board, KeyMode mode);

}  // namespace tw::terminal
