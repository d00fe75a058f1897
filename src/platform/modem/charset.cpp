/*
 * Translates between the board's code page 437 bytes and UTF-8. Output is stateless, byte by byte.
 * Input goes through a decoder that keeps a partial character between calls, so one caller's bytes
 * must reach the same decoder in order. The terminal's name, lower-cased and matched by prefix,
 * tells whether it wants UTF-8.
 */
#include "platform/modem/charset.h"

#include <array>
#include <cctype>

#include "platform/core/cp437.h"

namespace tw::platform {

void append_board_byte_as_utf8(std::string& out, uint8_t byte) {
  switch (byte) {
    case 0x00:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
    case 0x1B:
      out.push_back(static_cast<char>(byte));
      return;
    default:
      if (byte >= 0x20 && byte < 0x7F) {
        out.push_back(static_cast<char>(byte));
      } else {
        // The remaining control bytes, 0x7F and the upper half are sent as glyphs.
        append_utf8(out, cp437_to_unicode(byte));
      }
  }
}

std::optional<uint8_t> Utf8ToCp437::feed(uint8_t byte) {
  if (byte < 0x80) {
    needed_ = 0;  // a partial sequence before plain ASCII is dropped
    return byte;
  }
  if (byte < 0xC0) {  // a continuation byte
    if (needed_ == 0) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    code_ = (code_ << 6) | (byte & 0x3F);
    if (--needed_ > 0) return std::nullopt;
    // Overlong forms, surrogates and values past Unicode's end are not characters.
    static constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    // length_ still holds the full sequence length, so E0 80 80 gives 0, below the three-byte
    // minimum 0x800, and is dropped.
    if (code_ < kSmallest[length_] || (code_ >= 0xD800 && code_ <= 0xDFFF) || code_ > 0x10FFFF) {
      return std::nullopt;
    }
    return unicode_to_cp437(code_);
  }
  // A lead byte starts a new sequence (dropping any partial one).
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1F;
    needed_ = length_ = 2;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0F;
    needed_ = length_ = 3;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07;
    needed_ = length_ = 4;
  } else {
    needed_ = 0;
    return std::nullopt;
  }
  // The lengths set above count the lead byte, which is now consumed.
  --needed_;
  return std::nullopt;
}

bool terminal_type_wants_utf8(std::string_view terminal_type) {
  std::string name;
  for (char c : terminal_type)
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  static constexpr std::array<std::string_view, 18> kUtf8Prefixes{
      "xterm",   "putty", "linux",     "screen", "tmux", "vt100",   "vt102", "vt220", "rxvt",
      "konsole", "gnome", "alacritty", "kitty",  "foot", "wezterm", "iterm", "st-",   "eterm"};
  for (std::string_view prefix : kUtf8Prefixes) {
    if (name.starts_with(prefix)) return true;
  }
  // Matched whole, since so short a prefix would also take unrelated names.
  return name == "st";
}

std::string printable_name(std::string_view text, size_t limit) {
  std::string kept;
  for (const char c : text) {
    if (kept.size() >= limit) break;
    // Bytes from 0x80 up fail the first test where char is signed, the second where it is not.
    if (c > ' ' && c < 0x7F) kept.push_back(c);
  }
  return kept;
}

void CallerCharset::to_caller(std::string_view board_bytes, std::string& wire) const {
  if (!utf8_) {
    wire.append(board_bytes);
    return;
  }
  for (const char c : board_bytes)
    append_board_byte_as_utf8(wire, static_cast<uint8_t>(c));
}

}  // namespace tw::platform
