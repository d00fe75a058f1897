#pragma once
// The line-drawing characters of the file section's tables, as code page 437 bytes.

#include <cstddef>
#include <string>

namespace tw::xferbase::box {

inline constexpr const char* kH = "\xC4";       // horizontal
inline constexpr const char* kV = "\xB3";       // vertical
inline constexpr const char* kTL = "\xDA";      // top left corner
inline constexpr const char* kTR = "\xBF";      // top right corner
inline constexpr const char* kBL = "\xC0";      // bottom left corner
inline constexpr const char* kBR = "\xD9";      // bottom right corner
inline constexpr const char* kTop = "\xC2";     // T pointing down
inline constexpr const char* kBottom = "\xC1";  // T pointing up
inline constexpr const char* kLeft = "\xC3";    // T pointing right
inline constexpr const char* kRight = "\xB4";   // T pointing left
inline constexpr const char* kCross = "\xC5";
inline constexpr const char* kDouble = "\xCD";  // double horizontal

// n horizontal lines in a row.
[[nodiscard]] inline std::string horizontal(int n) {
  return std::string(static_cast<size_t>(n), kH[0]);
}

}  // namespace tw::xferbase::box
