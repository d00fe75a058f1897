/*
 * Builds and reads the text block of a letter: a 129-byte header, two CRs, an optional reply line,
 * then the text lines, each ended by CR. build_letter writes this layout, and parse_letter_header
 * and letter_text_position read it back through the same constants. The two readers take a block
 * of any length: a field past its end comes out empty or 0, and the text position stops at the
 * block's size.
 */
#include "board/letter_block.h"

#include <algorithm>

#include "board/board.h"
#include "board/fixed_text.h"
#include "board/number_text.h"

namespace tw::board {
namespace {

// 0-based offsets and widths of the header fields.
constexpr size_t kAnonymousAt = 0;
constexpr size_t kUploadedAt = 1;
constexpr size_t kSenderNumberAt = 2;
constexpr size_t kSenderNumberWidth = 9;
// Three blanks separate the account number from the title: 2 + 9 + 3 = 14.
constexpr size_t kTitleAt = 14;
constexpr size_t kTitleWidth = 50;
constexpr size_t kSenderAt = 64;
constexpr size_t kSenderWidth = 40;
constexpr size_t kDateAt = 104;
constexpr size_t kDateWidth = 25;
constexpr size_t kHeaderEnd = 129;  // bytes 1-129; the CR CR follow
// From byte 130: CR CR, then "Reply to: " + subject + CR CR, within 80 bytes.
constexpr size_t kReplyAreaWidth = 80;
constexpr std::string_view kReplyTo = "Reply to: ";
constexpr int32_t kLargestAccount = 32767;

// The length test is needed because substr throws when at lies beyond the end. A block that ends
// inside the field gives the part that is there.
std::string field(std::string_view block, size_t at, size_t width) {
  if (at >= block.size()) return "";
  return rtrim(block.substr(at, width));
}

std::string fixed(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

int32_t account_number(std::string_view digits) {
  if (digits.size() != kSenderNumberWidth) return 0;
  return std::max(digits_value(digits, kLargestAccount), 0);
}

// The clamp keeps the number to nine digits, so the subtraction below cannot wrap: 42 becomes
// 000000042, and a negative number nine zeros.
std::string nine_digits(int32_t number) {
  std::string digits = std::to_string(std::clamp(number, 0, 999999999));
  return std::string(kSenderNumberWidth - digits.size(), '0') + digits;
}

}  // namespace

LetterHeader parse_letter_header(std::string_view block) {
  LetterHeader header;
  header.anonymous = block.size() > kAnonymousAt && block[kAnonymousAt] == '1';
  header.uploaded = block.size() > kUploadedAt && block[kUploadedAt] == '1';
  if (block.size() >= kSenderNumberAt + kSenderNumberWidth)
    header.sender_account = account_number(block.substr(kSenderNumberAt, kSenderNumberWidth));
  header.title = field(block, kTitleAt, kTitleWidth);
  header.sender = field(block, kSenderAt, kSenderWidth);
  header.date = field(block, kDateAt, kDateWidth);
  return header;
}

// The text starts at 129 + 2 = 131 unless a reply line stands there. With the subject "Hello" the
// closing CR pair is found at 131 + 10 + 5 = 146 and the text starts at 148. A pair at 209 or
// later does not count as the end of a reply line, and the position stays 131.
size_t letter_text_position(std::string_view block) {
  size_t at = kHeaderEnd + 2;
  if (block.substr(std::min(at, block.size())).starts_with(kReplyTo)) {
    const size_t end = block.find("\r\r", at);
    if (end != std::string_view::npos && end < kHeaderEnd + kReplyAreaWidth) at = end + 2;
  }
  return std::min(at, block.size());
}

BuiltLetter build_letter(const LetterDraft& draft) {
  BuiltLetter built;
  std::string& text = built.text;
  text.reserve(kTextBlockSize);
  text += draft.anonymous ? '1' : '0';
  text += draft.uploaded ? '1' : '0';
  text += nine_digits(draft.sender_account);
  text += "   ";
  text += fixed(draft.title, kTitleWidth);
  text += fixed(draft.sender, kSenderWidth);
  text += fixed(draft.date, kDateWidth);
  text += "\r\r";
  if (!draft.reply_subject.empty()) {
    // The 4 are the CR pairs before and after the reply line, which leaves 80 - 4 - 10 = 66
    // characters for the subject. A longer one is cut, so letter_text_position still finds the
    // closing pair within its limit.
    const size_t room = kReplyAreaWidth - 4 - kReplyTo.size();
    text += kReplyTo;
    text += draft.reply_subject.substr(0, std::min(draft.reply_subject.size(), room));
    text += "\r\r";
  }
  for (size_t i = 0; i < draft.lines.size(); ++i) {
    const std::string_view line = draft.lines[i];
    // The 1 is the line's CR. The first line that does not fit ends the text, even if a later one
    // is shorter: stopping at index 7 of 10 lines reports 3 left out.
    if (text.size() + line.size() + 1 > kTextBlockSize) {
      built.lines_left_out = static_cast<int>(draft.lines.size() - i);
      break;
    }
    text += line;
    text += '\r';
  }
  return built;
}

std::string letter_sender(std::string_view display_name, int32_t account) {
  std::string sender = std::string(display_name) + "  (#" + std::to_string(account) + ")";
  return sender.substr(0, std::min(sender.size(), kSenderWidth));
}

}  // namespace tw::board
