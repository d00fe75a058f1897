#pragma once
// Numbers as the board writes them: the signed form has a leading blank for zero and positive
// values and "-" for negative ones; the trimmed form has no blank.

#include <cstdint>
#include <string>

namespace tw::board {

[[nodiscard]] inline std::string trimmed_form(int64_t n) {
  return std::to_string(n);
}
[[nodiscard]] inline std::string signed_form(int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace tw::board
