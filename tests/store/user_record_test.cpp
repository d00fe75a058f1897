/*
 * Checks how a user record maps to its 1536 bytes by passing blocks through decode_record and
 * encode_record. The first test writes samples at fixed offsets, reads each one from its field and
 * encodes the record back to the same block. The second makes the round trip with arbitrary bytes,
 * so text and numbers need not make sense to be kept. The third encodes a default record and
 * checks which bytes are blanks and which are zeros.
 */
#include "store/users/user_record.h"

#include <gtest/gtest.h>

#include <random>

namespace tw::store {
namespace {

// Stores the low byte first by hand, so the expected block does not depend on the host's byte
// order: -500 is 0xFE0C and becomes 0C FE.
void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Four bytes, low byte first: 70000 is 0x00011170 and becomes 70 11 01 00.
void put32(std::string& b, size_t at, int64_t v) {
  for (size_t i = 0; i < 4; ++i)
    b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(UserRecord, DecodesEveryFieldAtItsOffset) {
  std::string b(1536, ' ');
  b.replace(0, 10, "JOHN SMITH");
  b.replace(30, 12, "555-123-4567");
  b.replace(42, 6, "SECRET");
  b.replace(52, 7, "Boulder");
  b.replace(82, 5, "HI\rYO");
  b.replace(162, 3, "BYE");
  b.replace(242, 2, "?D");
  b.replace(272, 20, "Aug 05, 1992 03:07 P");
  b.replace(292, 3, "101");
  b.replace(372, 10, "    1   22");
  b.replace(884, 4, "0007");
  b.replace(1268, 8, "09/11/69");
  // unused_1283 covers bytes 1283 to 1443, so its index 160 is byte 1443, the last one before the
  // numbers begin at 1444.
  b[1283] = 'u';
  b[1443] = 'v';
  const std::vector<std::pair<size_t, int>> words = {
      {1444, 12},    {1446, 3},  {1464, 4},  {1470, 5}, {1476, 6},    {1478, 30},
      {1480, 8},     {1482, 99}, {1484, 17}, {1486, 1}, {1488, 2},    {1490, 1},
      {1492, 23},    {1494, 2},  {1496, 1},  {1498, 1}, {1500, 6},    {1504, -1},
      {1506, 32767}, {1512, 3},  {1522, 1},  {1524, 1}, {1526, -500},
  };
  for (const auto& [at, v] : words)
    put16(b, at, v);
  // The longs at 1466 and 1514 are not on multiples of four, as the fields follow one another
  // without padding. 65536 has a zero low word, so a decoder that took only 16 bits would give 0.
  const std::vector<std::pair<size_t, int64_t>> longs = {
      {1448, 1234567},       {1452, -2},    {1456, 70000}, {1460, 2147483647},
      {1466, -2147483648LL}, {1472, 65536}, {1508, 40000}, {1514, 115200},
  };
  for (const auto& [at, v] : longs)
    put32(b, at, v);
  b[1502] = 'a';
  b[1518] = 'b';
  b[1528] = 'c';
  b[1535] = 'd';

  const UserRecord r = decode_record<UserRecord>(b);
  EXPECT_EQ(r.name.trimmed(), "JOHN SMITH");
  EXPECT_EQ(r.phone.str(), "555-123-4567");
  EXPECT_EQ(r.password.trimmed(), "SECRET");
  EXPECT_EQ(r.first_name.trimmed(), "Boulder");
  EXPECT_EQ(r.macro1.trimmed(), "HI\rYO");
  EXPECT_EQ(r.macro2.trimmed(), "BYE");
  EXPECT_EQ(r.restrictions.trimmed(), "?D");
  EXPECT_EQ(r.last_call.str(), "Aug 05, 1992 03:07 P");
  EXPECT_EQ(r.sub_newscan.trimmed(), "101");
  // trimmed() takes blanks off the end only; the four in front belong to the value.
  EXPECT_EQ(r.mail_waiting.trimmed(), "    1   22");
  EXPECT_EQ(r.notices.trimmed(), "0007");
  EXPECT_EQ(r.birthdate.trimmed(), "09/11/69");
  EXPECT_EQ(r.unused_1283[0], 'u');
  EXPECT_EQ(r.unused_1283[160], 'v');
  EXPECT_EQ(r.calls, 12);
  EXPECT_EQ(r.calls_today, 3);
  EXPECT_EQ(r.last_caller_number, 1234567);
  EXPECT_EQ(r.message_mark, -2);
  EXPECT_EQ(r.file_mark, 70000);
  EXPECT_EQ(r.upload_kbytes, 2147483647);
  EXPECT_EQ(r.uploads, 4);
  EXPECT_EQ(r.download_kbytes, -2147483648LL);
  EXPECT_EQ(r.downloads, 5);
  EXPECT_EQ(r.file_points, 65536);
  EXPECT_EQ(r.max_calls_per_day, 6);
  EXPECT_EQ(r.max_minutes_per_day, 30);
  EXPECT_EQ(r.sub_stamp, 8);
  EXPECT_EQ(r.security_level, 99);
  EXPECT_EQ(r.posts, 17);
  EXPECT_EQ(r.mail_sent, 1);
  EXPECT_EQ(r.mail_received, 2);
  EXPECT_EQ(r.ansi, 1);
  EXPECT_EQ(r.page_length, 23);
  EXPECT_EQ(r.clear_screens, 2);
  EXPECT_EQ(r.expert, 1);
  EXPECT_EQ(r.long_descriptions, 1);
  EXPECT_EQ(r.editor_mode, 6);
  EXPECT_EQ(r.unused_1502[0], 'a');
  EXPECT_EQ(r.hack_count, -1);
  EXPECT_EQ(r.seconds_today, 32767);
  EXPECT_EQ(r.total_minutes, 40000);
  EXPECT_EQ(r.list_mode, 3);
  EXPECT_EQ(r.last_speed, 115200);
  EXPECT_EQ(r.unused_1518[0], 'b');
  EXPECT_EQ(r.read_anonymously, 1);
  EXPECT_EQ(r.hide_readers, 1);
  EXPECT_EQ(r.granted_points, -500);
  EXPECT_EQ(r.unused_1528[0], 'c');
  EXPECT_EQ(r.unused_1528[7], 'd');
  EXPECT_EQ(encode_record(r), b);
}

TEST(UserRecord, AnyBytesComeBackUnchanged) {
  // The fixed seed gives the same blocks on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::string b(1536, '\0');
    for (char& c : b)
      c = static_cast<char>(rng());
    EXPECT_EQ(encode_record(decode_record<UserRecord>(b)), b);
  }
}

TEST(UserRecord, ANewRecordIsBlankTextAndZeroNumbers) {
  const std::string b = encode_record(UserRecord{});
  // ASSERT stops the test on a short block, because substr(1283) throws when the string is shorter
  // than that.
  ASSERT_EQ(b.size(), UserRecord::kSize);
  EXPECT_EQ(b.substr(0, 1283), std::string(1283, ' '));
  EXPECT_EQ(b.substr(1283), std::string(1536 - 1283, '\0'));
}

}  // namespace
}  // namespace tw::store
