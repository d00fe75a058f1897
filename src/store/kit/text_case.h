#pragma once
// UCASE$ for board text: only the letters a to z change. Board strings are code page 437 bytes,
// so the host locale's idea of case (which the console sets for its own drawing) must not touch
// the bytes above 127.

#include <string>
#include <string_view>

namespace tw::store {

[[nodiscard]] constexpr char ucase_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] constexpr char lcase_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] inline std::string ucase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = ucase_char(c);
  return out;
}

[[nodiscard]] inline std::string lcase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = lcase_char(c);
  return out;
}

}  // namespace tw::store
