#pragma once
// The two forms of a line of text. Stored text (the line store, messages, files) carries colour
// codes as the byte 3 and its selector; the full-screen editor shows and types them as "|" and the
// selector, so that no control byte ever reaches the editor's lines or the caller's screen raw.
// A "|" that is text (a pipe in a batch file, a line editor's line) is shown doubled, "||", and
// stored as one "|" again, so loading and saving give back the same bytes.

#include <algorithm>
#include <string>
#include <string_view>

namespace tw::editor {

inline constexpr char kColourMarker = '|';

// A stored line as the editor shows it: each byte 3 becomes "|", a "|" becomes "||", a TAB
// becomes the blanks up to the next multiple of 8, other control bytes (which the editor could
// not show) are dropped, and trailing blanks are removed.
[[nodiscard]] std::string shown_form(std::string_view stored);

// Whether a stored line holds control bytes that shown_form drops (anything below 32 other than
// the byte 3 and TAB, and 127).
[[nodiscard]] bool has_unshowable_bytes(std::string_view stored);

// A line of the editor as it is stored: trailing blanks removed, "||" turned into "|" and each
// other "|" into byte 3.
[[nodiscard]] std::string stored_form(std::string_view shown);

// The characters of a shown line that are not colour markers ("|" and the character after it;
// "||" shows one "|").
[[nodiscard]] int visible_length(std::string_view shown);

// Whether a line holds nothing but blanks.
[[nodiscard]] inline bool is_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The first n characters of a text (all of it when shorter).
[[nodiscard]] inline std::string first_characters(std::string_view text, size_t n) {
  return std::string(text.substr(0, std::min(text.size(), n)));
}

// True for a byte the editor stores as typed text: code page 437 from 32 up, except 127.
[[nodiscard]] constexpr bool is_text_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 32 && b != 127;
}

}  // namespace tw::editor
