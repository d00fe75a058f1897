/*
 * Builds the text block of a letter from a draft and reads its header and text start back.
 * LetterHead is the layout both directions share; after it come CR CR, an optional reply line and
 * the text lines, each ended by a CR. build_letter does not pad its text to a whole block, and it
 * reports lines that found no room instead of failing.
 */
#include "store/mail/letter_block.h"

#include <algorithm>

#include "store/kit/fixed_text.h"
#include "store/kit/number_text.h"
#include "store/kit/record_layout.h"
#include "store/kit/slot_file.h"

namespace tw::store {
namespace {

// The fixed fields at the head of a block: bytes 1-129; the CR CR follow.
struct LetterHead {
  FixedText<1> anonymous;      // "1" or "0"
  FixedText<1> uploaded;       // "1" or "0"
  FixedText<9> sender_number;  // nine digits with leading zeros
  FixedText<3> blank;
  FixedText<50> title;
  FixedText<40> sender;
  FixedText<25> date;

  // Each offset is the one before plus that field's width, ending at 104 + 25 = 129; a changed
  // width moves all later fields and makes stored letters unreadable.
  static constexpr auto kLayout = record_layout<129>(
      field(0, &LetterHead::anonymous), field(1, &LetterHead::uploaded),
      field(2, &LetterHead::sender_number), field(11, &LetterHead::blank),
      field(14, &LetterHead::title), field(64, &LetterHead::sender), field(104, &LetterHead::date));
};

constexpr size_t kHeaderEnd = kRecordSize<LetterHead>;
// From byte 130: CR CR, then "Reply to: " + subject + CR CR, within 80 bytes.
constexpr size_t kReplyAreaWidth = 80;
constexpr std::string_view kReplyTo = "Reply to: ";
constexpr int32_t kLargestAccount = 32767;

int32_t account_number(std::string_view digits) {
  // A negative result from digits_value becomes account 0.
  return std::max(digits_value(digits, kLargestAccount), 0);
}

std::string nine_digits(int32_t number) {
  // The clamp holds the text to nine digits at most; a longer one would make the unsigned
  // subtraction below wrap. 45 becomes "000000045".
  std::string digits = std::to_string(std::clamp(number, 0, 999999999));
  return std::string(decltype(LetterHead::sender_number)::kWidth - digits.size(), '0') + digits;
}

}  // namespace

LetterHeader parse_letter_header(std::string_view block) {
  // A block cut short reads its missing head bytes as blanks.
  std::string bytes(block.substr(0, std::min(block.size(), kHeaderEnd)));
  bytes.resize(kHeaderEnd, ' ');
  const LetterHead head = decode_record<LetterHead>(bytes);
  LetterHeader header;
  header.anonymous = head.anonymous[0] == '1';
  header.uploaded = head.uploaded[0] == '1';
  header.sender_account = account_number(head.sender_number.view());
  header.title = head.title.trimmed();
  header.sender = head.sender.trimmed();
  header.date = head.date.trimmed();
  return header;
}

size_t letter_text_position(std::string_view block) {
  size_t at = kHeaderEnd + 2;
  // substr throws when its start lies past the end, so the start is limited to the block size.
  if (block.substr(std::min(at, block.size())).starts_with(kReplyTo)) {
    const size_t end = block.find("\r\r", at);
    // For "Reply to: Hello" at offset 131 the closing CR CR is at 146 and the text starts at 148.
    // A pair at 209 or later is outside the reply area, so the words count as letter text.
    if (end != std::string_view::npos && end < kHeaderEnd + kReplyAreaWidth) at = end + 2;
  }
  return std::min(at, block.size());
}

BuiltLetter build_letter(const LetterDraft& draft) {
  BuiltLetter built;
  LetterHead head;
  head.anonymous = draft.anonymous ? "1" : "0";
  head.uploaded = draft.uploaded ? "1" : "0";
  head.sender_number = nine_digits(draft.sender_account);
  head.title = draft.title;
  head.sender = draft.sender;
  head.date = draft.date;
  std::string& text = built.text;
  text = encode_record(head);
  text.reserve(kTextBlockSize);
  text += "\r\r";
  if (!draft.reply_subject.empty()) {
    // The four CRs around the reply line and its 10-character label leave 66 for the subject. The
    // longest one puts the closing CR CR at 207, still within what letter_text_position accepts.
    const size_t room = kReplyAreaWidth - 4 - kReplyTo.size();
    text += kReplyTo;
    text += draft.reply_subject.substr(0, std::min(draft.reply_subject.size(), room));
    text += "\r\r";
  }
  for (size_t i = 0; i < draft.lines.size(); ++i) {
    const std::string_view line = draft.lines[i];
    // The extra 1 is the line's CR. The loop stops at the first line that does not fit, even if a
    // later one would, so the saved text has no gaps: stopping at index 7 of 10 leaves out 3.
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
  // The cut takes the end, so a long display name costs the account suffix first.
  return sender.substr(0, std::min(sender.size(), decltype(LetterHead::sender)::kWidth));
}

}  // namespace tw::store
