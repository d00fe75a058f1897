#pragma once
// Response texts: numbered texts in RESPONSE.@SC, records of 99 bytes padded with blanks.

#include <cstdint>
#include <string>

namespace tw::board {

struct Board;

inline constexpr int kResponseRecordLength = 99;

// Response n with trailing blanks removed, or "RESPONSE #" + n in signed form +
// " NOT AVAILABLE!" when the record does not lie within the file.
[[nodiscard]] std::string ResponseText(Board& board, int n);

}  // namespace tw::board
