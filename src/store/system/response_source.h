#pragma once
// RESPONSE.TXT, the readable source of the board's numbered texts, and the RESPONSE.@SC built
// from it (records of 99 bytes, record n holding text n padded with blanks).
//
// The source is UTF-8 text, one response a line: the number, one blank, and the text to the end
// of the line. A number alone is an empty (blank) response. Blank lines and lines whose first
// non-blank character is '#' are ignored, and a number that is not written at all is a blank
// record. Inside a text:
//   ^C4    a colour code (byte 3, then the selector "4"); in general ^ followed by @, a letter,
//          [, \, ] or _ is that control byte (^A = 1 ... ^Z = 26, ^[ = ESC), as carets show
//          control keys;
//   ^^     one caret;
//   other characters stand for the code page 437 byte that shows them (a box line, an accented
//          letter); characters without one, raw control characters and any other ^ sequence are
//          refused.
// Trailing blanks of a text are dropped; what is left must fit the 99 bytes of a record.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw::store {

inline constexpr int kHighestResponse = 9999;
// The start-up rebuilds a RESPONSE.@SC shorter than this.
inline constexpr int kResponseFileMinimum = 30000;

struct ResponseSource {
  std::map<int, std::string> texts;  // number -> the record's bytes (trailing blanks removed)
  std::vector<std::string> errors;   // "line 12: response 335: ..."; empty when all is well
};

[[nodiscard]] ResponseSource parse_response_source(std::string_view source);

// RESPONSE.@SC: records 1 up to the highest number, and at least kResponseFileMinimum bytes.
[[nodiscard]] std::string build_response_file(const std::map<int, std::string>& texts);

}  // namespace tw::store
