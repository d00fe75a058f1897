/*
 * Checks the QWK packet layout from both sides: messages are encoded in memory, then compared byte
 * by byte at fixed offsets or fed back through the reply parser. Two helpers supply the input, one
 * filling a message with fixed defaults and one joining encoded messages behind the block that
 * carries the board id. Faulty packets start as sound encoded messages whose header bytes are
 * overwritten, so the damage stays in a known field. Everything works on strings, with no file
 * touched.
 */
#include "qwk/qwk_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::qwk {
namespace {

// The number and the conference get the same value because the parser takes a reply's conference
// from the number field of the header. Tests that need the two to differ overwrite one of them
// afterwards.
PacketMessage reply(uint16_t conference, std::string subject, std::string text) {
  PacketMessage m;
  m.number = conference;
  m.conference = conference;
  m.date = "01-04-27";
  m.time = "10:00";
  m.to = "ALL";
  m.from = "JOHN DOE";
  m.subject = std::move(subject);
  m.text = std::move(text);
  return m;
}

std::string reply_file(const std::vector<PacketMessage>& replies) {
  std::string bytes = first_block("TARNWICK");
  for (const PacketMessage& m : replies)
    bytes += encode_message(m);
  return bytes;
}

TEST(PacketBlocks, MessagesOfEveryLengthComeBackWhole) {
  // Texts that end before, at and after a block's end, and lines ended by CR LF or LF.
  const struct {
    std::string given;
    // Differs from the given text where encoding normalises it: a last line without an end gains a
    // CR, and CR LF or LF becomes a single CR. Empty text stays empty.
    std::string read;
  } texts[] = {{"", ""},
               {"one line\r", "one line\r"},
               {std::string(127, 'a') + "\r", std::string(127, 'a') + "\r"},
               {std::string(128, 'b'), std::string(128, 'b') + "\r"},
               {std::string(300, 'c') + "\rlast\r", std::string(300, 'c') + "\rlast\r"},
               {"dos\r\nunix\n", "dos\runix\r"}};
  std::vector<PacketMessage> replies;
  for (const auto& t : texts)
    replies.push_back(reply(static_cast<uint16_t>(replies.size() + 1), "Subject", t.given));
  replies[2].reference = 4711;
  const ReplyFile file = parse_reply_file(reply_file(replies), 1 << 20);
  EXPECT_EQ(file.bbs_id, "TARNWICK");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(file.problems.empty()) << file.problems.front();
  ASSERT_EQ(file.replies.size(), std::size(texts));
  for (size_t i = 0; i < file.replies.size(); ++i) {
    const PacketMessage& m = file.replies[i];
    EXPECT_EQ(m.text, texts[i].read) << i;
    EXPECT_EQ(m.conference, i + 1);
    EXPECT_EQ(m.from, "JOHN DOE");
    EXPECT_EQ(m.subject, "Subject");
    EXPECT_EQ(m.date, "01-04-27");
  }
  EXPECT_EQ(file.replies[2].reference, 4711);
}

TEST(PacketBlocks, TheHeaderKeepsEveryFieldAtItsPlace) {
  PacketMessage m = reply(7, "A subject longer than the twenty-five bytes", "text\r");
  m.status = '+';
  m.number = 1234;
  m.logical_number = 3;
  const std::string bytes = encode_message(m);
  // One 128-byte header block plus one text block. The count field at offset 116 therefore holds
  // 2, as it includes the header.
  ASSERT_EQ(bytes.size(), 256U);
  EXPECT_EQ(bytes.substr(0, 8), "+1234   ");
  EXPECT_EQ(bytes.substr(71, 25), "A subject longer than the");
  EXPECT_EQ(bytes.substr(116, 6), "2     ");
  EXPECT_EQ(bytes[122], kActive);
  // Two little-endian 16-bit numbers, the conference 7 and then the logical number 3. The explicit
  // length keeps the zero bytes, which would otherwise end the literal.
  EXPECT_EQ(bytes.substr(123, 4), std::string("\x07\x00\x03\x00", 4));
  EXPECT_EQ(bytes.substr(128, 5), "text\xE3");
}

// The last byte is the exponent biased by 128 and the mantissa has a hidden top bit. For 1000,
// 0x7A with the hidden bit is 0xFA, or 250, and 250/256 times 2^10 gives 1000.
TEST(PacketBlocks, IndexNumbersAreMicrosoftBinarySingles) {
  const struct {
    uint32_t value;
    std::string bytes;
  } cases[] = {{0, std::string(4, '\0')},
               {1, std::string("\x00\x00\x00\x81", 4)},
               {2, std::string("\x00\x00\x00\x82", 4)},
               {3, std::string("\x00\x00\x40\x82", 4)},
               {1000, std::string("\x00\x00\x7A\x8A", 4)}};
  for (const auto& c : cases) {
    EXPECT_EQ(mbf_single(c.value), c.bytes) << c.value;
    EXPECT_EQ(from_mbf_single(c.bytes), c.value);
  }
  // 2^24 - 1 fills all 24 mantissa bits, so a lost bit would show here.
  EXPECT_EQ(from_mbf_single(mbf_single(16777215)), 16777215U);
  // The record is the number as a single followed by the low byte of the conference: 258 is 0x102,
  // which leaves 0x02.
  EXPECT_EQ(index_record(3, 258), std::string("\x00\x00\x40\x82\x02", 5));
  EXPECT_EQ(index_file_name(7), "007.NDX");
}

TEST(PacketBlocks, ControlFileListsTheConferencesAfterTheCounts) {
  ControlFile c;
  c.board_name = "Tarnwick BBS";
  c.sysop_name = "Sysop";
  c.bbs_id = "TARNWICK";
  c.date = "01-04-2027";
  c.time = "10:00:00";
  c.caller_name = "JOHN DOE";
  c.message_count = 5;
  c.conferences = {{0, "E-Mail"}, {3, "General"}};
  c.welcome_file = "WELCOME";
  // The line before the conference list holds the highest index, not the count, so two conferences
  // give 1.
  EXPECT_EQ(control_dat(c),
            "Tarnwick BBS\r\n\r\n\r\nSysop\r\n00000,TARNWICK\r\n01-04-2027,10:00:00\r\nJOHN "
            "DOE\r\n\r\n0\r\n5\r\n1\r\n0\r\nE-Mail\r\n3\r\nGeneral\r\nWELCOME\r\n\r\n\r\n");
}

TEST(ReplyFileFaults, WhatIsSoundIsReadAndTheRestReported) {
  const std::string good = encode_message(reply(1, "Fine", "a fine reply\r"));
  std::string bad_count = encode_message(reply(1, "Bad count", "x\r"));
  bad_count.replace(116, 6, "1x    ");
  std::string bad_conference = encode_message(reply(1, "Bad conference", "x\r"));
  // The binary conference field still holds 1, yet the reply is rejected: that field is a fallback
  // for a blank number, not for a malformed one.
  bad_conference.replace(1, 7, "A1     ");
  std::string too_many = encode_message(reply(1, "Overlong", "x\r"));
  too_many.replace(116, 6, "99    ");
  const std::string big = encode_message(reply(1, "Big", std::string(1 << 20, 'x')));
  const struct {
    const char* what;
    std::string bytes;
    size_t replies;
    const char* problem;  // nullptr: none
  } cases[] = {
      {"empty", "", 0, "shorter than one block"},
      {"id only", first_block("TARNWICK"), 0, nullptr},
      {"cut in a block", reply_file({}) + good + good.substr(0, 200), 1, "ends inside a block"},
      {"non-digit count", reply_file({}) + good + bad_count + good, 1, "not a number"},
      {"count past the end", reply_file({}) + good + too_many, 1, "ends before its text"},
      {"non-digit conference", reply_file({}) + bad_conference + good, 1, "conference number"},
      {"1 MB reply", reply_file({}) + big + good, 1, "too long"},
      {"blank padding block", reply_file({}) + good + std::string(128, ' '), 1, nullptr},
  };
  for (const auto& c : cases) {
    const ReplyFile file = parse_reply_file(c.bytes, 64 * 1024);
    EXPECT_EQ(file.replies.size(), c.replies) << c.what;
    if (c.problem == nullptr) {
      EXPECT_TRUE(file.problems.empty()) << c.what << ": " << file.problems.front();
    } else {
      ASSERT_FALSE(file.problems.empty()) << c.what;
      EXPECT_NE(file.problems.front().find(c.problem), std::string::npos)
          << c.what << ": " << file.problems.front();
    }
    for (const PacketMessage& m : file.replies)
      EXPECT_EQ(m.subject, "Fine") << c.what;
  }
}

TEST(ReplyFileFaults, TheConferenceMayComeInTheBinaryFieldAlone) {
  // 300 is 0x12C, so both bytes of the binary field have to be read.
  std::string m = encode_message(reply(300, "Binary", "x\r"));
  m.replace(1, 7, "       ");
  const ReplyFile file = parse_reply_file(first_block("X") + m, 1024);
  ASSERT_EQ(file.replies.size(), 1U);
  EXPECT_EQ(file.replies[0].conference, 300);
}

TEST(PacketIds, ComeFromTheBoardNameOrAreChecked) {
  EXPECT_EQ(default_bbs_id("Tarnwick BBS"), "TARNWICK");
  // Letters are upper-cased, other characters than letters and digits dropped, and the rest cut to
  // eight: THE2NDBOARD becomes THE2NDBO. A name that leaves nothing falls back to TARNWICK.
  EXPECT_EQ(default_bbs_id("The 2nd Board"), "THE2NDBO");
  EXPECT_EQ(default_bbs_id("***"), "TARNWICK");
  EXPECT_TRUE(valid_bbs_id("ABC123"));
  for (const char* bad : {"", "NINECHARS", "A.B", "../X"})
    EXPECT_FALSE(valid_bbs_id(bad)) << bad;
}

}  // namespace
}  // namespace tw::qwk
