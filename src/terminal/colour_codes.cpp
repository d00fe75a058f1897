#include "terminal/colour_codes.h"

#include <array>

namespace tw::terminal {

namespace {

constexpr std::array<ColourCode, 11> kTable{{
    {store::kColourCodeAnsi[0], 7, 0},     // 0 normal
    {store::kColourCodeAnsi[1], 11, 0},    // 1 bright cyan
    {store::kColourCodeAnsi[2], 14, 0},    // 2 yellow
    {store::kColourCodeAnsi[3], 13, 0},    // 3 bright magenta
    {store::kColourCodeAnsi[4], 12, 0},    // 4 bright red
    {store::kColourCodeAnsi[5], 10, 0},    // 5 bright green
    {store::kColourCodeAnsi[6], 9, 0},     // 6 bright blue
    {store::kColourCodeAnsi[7], 0, 7},     // 7 reverse video
    {store::kColourCodeAnsi[8], 15, 1},    // 8 bright white on blue
    {store::kColourCodeAnsi[9], 15, 12},   // 9 bright white on red
    {store::kColourCodeAnsi[10], 15, 10},  // : bright white on green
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
