/*
 * Keeps typed entries to printable ASCII and reads a number from the front of a text, giving 0
 * where there is none. numeric_value_rounded builds on numeric_value, which gathers only the
 * characters it accepts before converting them.
 */
#include "users/typed_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "terminal/abort_code.h"

namespace tw::users {

std::string printable_entry(std::string_view entry) {
  if (entry == terminal::kAbort) return std::string(entry);
  std::string kept;
  kept.reserve(entry.size());
  for (const char c : entry) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 32 && code < 127) kept += c;
  }
  return kept;
}

double numeric_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  // An exponent counts only when a digit follows its letter, so "1E" stays 1. D is rewritten as e
  // because strtod does not know it: "1D2" gives 100.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponent_digits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && exponent.size() < 6) {
      exponent += text[j++];
      exponent_digits = true;
    }
    if (exponent_digits) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // A number too large for a double, such as 1E999, becomes infinite and is read as 0.
  return std::isfinite(value) ? value : 0;
}

long numeric_value_rounded(std::string_view text) {
  const double value = std::round(numeric_value(text));
  // The limits come before the cast, which is undefined for a value that a long cannot hold.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<long>(value);
}

}  // namespace tw::users
