#pragma once
// A colour code as board texts keep it: byte 3 and a selector, a digit 0-9 or ':'. The terminal
// turns it into an ANSI sequence for the caller and a colour on the local screen; stores that
// write texts for the text display (the caller log) write it as it is.

#include <string>

namespace tw::store {

inline constexpr char kColourCodeLead = 3;

[[nodiscard]] inline std::string colour_code(char selector) {
  return std::string{kColourCodeLead, selector};
}
[[nodiscard]] inline std::string colour_code(int digit) {
  return colour_code(static_cast<char>('0' + digit));
}

}  // namespace tw::store
