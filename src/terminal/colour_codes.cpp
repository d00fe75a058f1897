#include "terminal/colour_codes.h"

#include <array>

namespace tw::terminal {

namespace {

constexpr std::array<ColourCode, 11> kTable{{
    {"\x1b[0m", 7, 0},            // 0 normal
    {"\x1b[0;36;1m", 11, 0},      // 1 bright cyan
    {"\x1b[0;33;1m", 14, 0},      // 2 yellow
    {"\x1b[0;35;1m", 13, 0},      // 3 bright magenta
    {"\x1b[0;31;1m", 12, 0},      // 4 bright red
    {"\x1b[0;32;1m", 10, 0},      // 5 bright green
    {"\x1b[0;34;1m", 9, 0},       // 6 bright blue
    {"\x1b[0;7m", 0, 7},          // 7 reverse video
    {"\x1b[0;37;44;1m", 15, 1},   // 8 bright white on blue
    {"\x1b[0;37;41;1m", 15, 12},  // 9 bright white on red
    {"\x1b[0;37;42;1m", 15, 10},  // : bright white on green
}};

}  // namespace

const ColourCode& colour_for(char selector) {
  if (selector >= '0' && selector <= ':') return kTable[static_cast<size_t>(selector - '0')];
  return kTable[0];
}

std::string colour(char selector) {
  return store::colour_code(selector);
}

int count_colour_codes(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == kColourCodeLead) {
      ++count;
      ++i;
    }
  }
  return count;
}

}  // namespace tw::terminal
