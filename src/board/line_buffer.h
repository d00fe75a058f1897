#pragma once
// The lines a reply quotes from the message or letter it answers.

#include <string>
#include <string_view>
#include <vector>

#include "store/kit/fixed_text.h"
namespace tw::board {

// A reply quotes at most this many lines.
inline constexpr int kMostQuoteLines = 44;

// The lines of a message or letter that a reply quotes: everything after the first empty line
// (the author and date lines end there), the lines separated by CR (an LF after it is dropped),
// trailing blanks removed, without the blank padding of a text block after its last line, at
// most 44.
[[nodiscard]] std::vector<std::string> quotable_lines(std::string_view text);

}  // namespace tw::board
