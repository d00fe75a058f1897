#pragma once
// The text block of one letter in MAIL.@SC: 3780 bytes, blank-padded, CR (byte 13) ending each
// line. Bytes (1-based):
//   1        "1" sent anonymously, "0" not
//   2        "0" typed with the editor, "1" uploaded (may carry ANSI sequences)
//   3-11     the sender's account number, nine digits with leading zeros
//   12-14    blank
//   15-64    the title
//   65-104   the sender: the display name + "  (#" + account number + ")"
//   105-129  the DateStamp of sending
//   130-131  CR CR
//   then, for a letter with a reply subject, "Reply to: " + the subject + CR CR, all of it within
//   the 80 bytes from byte 130 on; then the text lines, each followed by CR.
// A reader is shown the text from byte 131 on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::store {

inline constexpr int32_t kLetterTextStart = 131;  // 1-based: the first byte a reader is shown

// What a letter's fixed fields say, read from a block of any bytes.
struct LetterHeader {
  bool anonymous = false;
  bool uploaded = false;
  // 0 when bytes 3-11 are not nine digits or name no account (0 or above 32767).
  int32_t sender_account = 0;
  std::string title;   // trailing blanks removed
  std::string sender;  // trailing blanks removed
  std::string date;    // trailing blanks removed
};

// The header of a block; a block shorter than its fields reads them as far as it goes.
[[nodiscard]] LetterHeader parse_letter_header(std::string_view block);

// Everything a new letter is made of.
struct LetterDraft {
  bool anonymous = false;
  bool uploaded = false;
  int32_t sender_account = 0;
  std::string title;
  std::string sender;         // the display name + "  (#" + number + ")"
  std::string date;           // DateStamp
  std::string reply_subject;  // "" for a letter that answers nothing
  std::vector<std::string> lines;
};

struct BuiltLetter {
  std::string text;        // at most 3780 bytes, not padded
  int lines_left_out = 0;  // text lines that did not fit whole and are not in the letter
};

// The 0-based position where a letter's text lines begin: after the CR CR that end the header
// and the reply area, if the letter has one. A reply quotes from here.
[[nodiscard]] size_t letter_text_position(std::string_view block);

// The letter's bytes: the header, the reply area (the subject cut to fit its 80 bytes), and as
// many whole text lines as fit in the block; a line that would pass byte 3780 and all after it
// are left out and counted, so the writer can tell the caller before the letter is saved.
[[nodiscard]] BuiltLetter build_letter(const LetterDraft& draft);

// The sender field for an account: the display name + "  (#" + number + ")", at most 40 bytes.
[[nodiscard]] std::string letter_sender(std::string_view display_name, int32_t account);

}  // namespace tw::store
