#pragma once
// Numbers as the board writes them: the signed form has a leading blank for zero and positive
// values and "-" for negative ones; the trimmed form has no blank.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::store {

[[nodiscard]] inline std::string trimmed_form(int64_t n) {
  return std::to_string(n);
}
[[nodiscard]] inline std::string signed_form(int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

// The value of a text made only of the digits 0 to 9 (a number field of a record), or -1 when it
// is empty, holds anything else, or is worth more than `most`.
[[nodiscard]] constexpr int32_t digits_value(std::string_view text, int32_t most) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > most) return -1;
  }
  return static_cast<int32_t>(value);
}

// The whole number a typed text begins with, as the board reads a record or page number: blanks,
// a sign, then digits ("12A" is 12, "-3" is -3); 0 when the text begins otherwise ("A1", "-",
// ".7z"). A text that begins with a number other than 0 names a number, negative ones too.
// Values beyond 32 bits stay at the nearest bound.
[[nodiscard]] constexpr int32_t leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace tw::store
