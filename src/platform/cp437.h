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

}  // namespace tw::platform
