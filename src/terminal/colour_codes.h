#pragma once
// Colour codes: the two bytes 3 and a selector inside any board text. Each selector names an ANSI
// sequence for the caller and a foreground and background colour for the local screen.

#include <string>
#include <string_view>

#include "store/kit/colour_code.h"

namespace tw::terminal {

inline constexpr char kColourCodeLead = store::kColourCodeLead;

struct ColourCode {
  std::string_view ansi;  // the sequence sent to an ANSI caller
  int foreground = 7;     // local screen colours
  int background = 0;
};

// What a selector means; a selector outside the table is the normal colour.
[[nodiscard]] const ColourCode& colour_for(char selector);

// The colour code for a selector digit (0-9) or ':' written into a text: "\x03" + selector.
[[nodiscard]] std::string colour(char selector);
[[nodiscard]] inline std::string colour(int digit) {
  return colour(static_cast<char>('0' + digit));
}

// The number of colour codes (a byte 3 followed by any byte) in a text.
[[nodiscard]] int count_colour_codes(std::string_view text);

}  // namespace tw::terminal
