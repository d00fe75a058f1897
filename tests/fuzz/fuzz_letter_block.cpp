// A letter block and a mailbox from any bytes: the header and the text position read without
// going astray, every mailbox entry names a slot or none, a reply's quote stays within the
// quote buffer, and a letter built from what was read reads back the same and fits its block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/line_buffer.h"
#include "board/store_access.h"
#include "fuzz_check.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"

namespace {

using tw::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::store;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const LetterHeader header = parse_letter_header(bytes);
  check(header.sender_account >= 0 && header.sender_account <= 32767);
  check(header.title.size() <= 50 && header.sender.size() <= 40 && header.date.size() <= 25);
  const size_t text_at = letter_text_position(bytes);
  check(text_at <= bytes.size());
  if (text_at > 0)
    check(tw::board::quotable_lines(bytes.substr(text_at - 1)).size() <=
          tw::board::kMostQuoteLines);

  const LetterList list(bytes.substr(0, 512));
  for (size_t i = 0; i < list.size(); ++i)
    check(list.slot(i) >= 0 && list.slot(i) <= kSlotCount);
  check(list.text().size() == list.size() * kLetterEntryWidth);

  LetterDraft draft;
  draft.anonymous = header.anonymous;
  draft.uploaded = header.uploaded;
  draft.sender_account = header.sender_account;
  draft.title = header.title;
  draft.sender = header.sender;
  draft.date = header.date;
  draft.reply_subject = std::string(bytes.substr(0, std::min<size_t>(bytes.size(), 90)));
  size_t start = std::min(text_at, bytes.size());
  while (start < bytes.size()) {
    const size_t cr = bytes.find('\r', start);
    const size_t end = cr == std::string_view::npos ? bytes.size() : cr;
    draft.lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  const BuiltLetter built = build_letter(draft);
  check(built.text.size() <= kTextBlockSize);
  check(built.lines_left_out >= 0 &&
        static_cast<size_t>(built.lines_left_out) <= draft.lines.size());
  const LetterHeader again = parse_letter_header(built.text);
  check(again.anonymous == draft.anonymous && again.uploaded == draft.uploaded);
  check(again.sender_account == draft.sender_account);
  check(again.title == rtrim(draft.title) && again.sender == rtrim(draft.sender));
  check(again.date == rtrim(draft.date));
  check(letter_text_position(built.text) <= 131 + 80);
  return 0;
}
