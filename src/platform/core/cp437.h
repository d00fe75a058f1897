#pragma once
// Code page 437 and Unicode: the board's bytes as the sysop's terminal (and a UTF-8 caller) shows
// them, and the way back for typed text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::platform {

// The Unicode code point that shows byte b on a PC screen (0x00 shows as a blank, 0x01 as the
// smiling face, 0xC4 as the box-drawing horizontal line, ...).
[[nodiscard]] char32_t cp437_to_unicode(uint8_t b);
// The byte for a code point, when code page 437 has one. ASCII maps to itself.
[[nodiscard]] std::optional<uint8_t> unicode_to_cp437(char32_t c);
// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t c);
// A whole string of screen glyphs in UTF-8 (every byte shown as its glyph).
[[nodiscard]] std::string cp437_glyphs_to_utf8(std::string_view bytes);

// Decodes UTF-8 a byte at a time (typed text from a UTF-8 terminal or caller). A malformed or
// broken-off sequence gives one U+FFFD, and the byte that broke it off starts afresh.
class Utf8Decoder {
 public:
  // Appends the code points this byte completes: none, one, or U+FFFD followed by the byte's own.
  void feed(uint8_t byte, std::u32string& out);
  // True while a character has begun and not ended.
  [[nodiscard]] bool pending() const { return needed_ != 0; }
  void reset() { needed_ = 0; }

 private:
  char32_t code_point_ = 0;
  char32_t minimum_ = 0;
  int needed_ = 0;
};

}  // namespace tw::platform
