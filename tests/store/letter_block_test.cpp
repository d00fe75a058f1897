// The letter block: its fields where a reader looks for them, the reply area, and text that
// does not fit.
#include "store/mail/letter_block.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"

namespace tw::store {
namespace {

LetterDraft draft() {
  LetterDraft d;
  d.sender_account = 12;
  d.title = "Hello there";
  d.sender = letter_sender("Mary Jones", 12);
  d.date = "Aug 05, 1992 03:07 PM";
  d.lines = {"First line.", "", "Third line."};
  return d;
}

// The header is 129 bytes of fixed fields padded with blanks: 14 for the flags and the sender's
// number, 50 for the title, 40 for the sender and 25 for the date. The first byte is the anonymous
// flag, the second the uploaded flag.
TEST(LetterBlockTest, FieldsStandAtTheirBytesAndReadBack) {
  LetterDraft d = draft();
  d.anonymous = true;
  const BuiltLetter built = build_letter(d);
  const std::string& t = built.text;
  EXPECT_EQ(t.substr(0, 14), "10000000012   ");
  EXPECT_EQ(t.substr(14, 50), "Hello there" + std::string(39, ' '));
  EXPECT_EQ(t.substr(64, 40), "Mary Jones  (#12)" + std::string(23, ' '));
  EXPECT_EQ(t.substr(104, 25), "Aug 05, 1992 03:07 PM    ");
  // Without a reply subject two CRs stand before the text. Each line then ends in one CR, so the
  // empty second line shows up as a CR alone.
  EXPECT_EQ(t.substr(129), "\r\rFirst line.\r\rThird line.\r");
  EXPECT_EQ(built.lines_left_out, 0);

  const LetterHeader h = parse_letter_header(t);
  EXPECT_TRUE(h.anonymous);
  EXPECT_FALSE(h.uploaded);
  EXPECT_EQ(h.sender_account, 12);
  EXPECT_EQ(h.title, "Hello there");
  EXPECT_EQ(h.sender, "Mary Jones  (#12)");
  EXPECT_EQ(h.date, "Aug 05, 1992 03:07 PM");
}

TEST(LetterBlockTest, TheReplySubjectStaysInsideItsEightyBytes) {
  LetterDraft d = draft();
  d.reply_subject = "Your previous letter.";
  EXPECT_EQ(build_letter(d).text.substr(129, 40), "\r\rReply to: Your previous letter.\r\rFirst");
  d.reply_subject = std::string(70, 's');
  d.lines.clear();
  const std::string t = build_letter(d).text;
  // The area holds 2 CRs, the 10 characters of "Reply to: ", the subject and 2 closing CRs. That
  // leaves 80 - 14 = 66 for the subject, so one of 70 loses its last 4.
  EXPECT_EQ(t.substr(129), "\r\rReply to: " + std::string(66, 's') + "\r\r");
  EXPECT_EQ(t.size(), 129u + 80u);
}

TEST(LetterBlockTest, LinesThatWouldPassTheBlockAreLeftOutWholeAndCounted) {
  LetterDraft d = draft();
  d.lines.assign(45, std::string(79, 'x'));  // 45 * 80 + 131 bytes do not fit
  const BuiltLetter built = build_letter(d);
  EXPECT_LE(built.text.size(), kTextBlockSize);
  EXPECT_EQ(built.lines_left_out, 45 - (3780 - 131) / 80);
  EXPECT_EQ(built.text.back(), '\r');
}

TEST(LetterBlockTest, ADamagedHeaderReadsAsUnknown) {
  std::string block = build_letter(draft()).text;
  block[5] = 'Z';  // the sender's number is no number
  EXPECT_EQ(parse_letter_header(block).sender_account, 0);
  block = "01000099999";  // beyond any account, and the block ends inside the header
  // The flags are still read from the 11 bytes present. The title would begin at byte 14, so it
  // comes back empty instead of raising an error.
  const LetterHeader h = parse_letter_header(block);
  EXPECT_TRUE(h.uploaded);
  EXPECT_EQ(h.sender_account, 0);
  EXPECT_EQ(h.title, "");
  EXPECT_EQ(parse_letter_header("").sender, "");
}

}  // namespace
}  // namespace tw::store
