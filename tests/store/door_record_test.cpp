/*
 * Pins the layout of the 128-byte door record by decoding a hand-built one, encoding it again and
 * comparing the bytes, then checks the values a new record starts with. Blanks fill out the text
 * fields, and numbers are stored low byte first.
 */
#include "store/doors/door_record.h"

#include <gtest/gtest.h>

namespace tw::store {
namespace {

TEST(DoorRecord, DecodesEveryFieldAtItsOffsetAndWritesTheSameBytesBack) {
  std::string b(128, ' ');
  b.replace(0, 11, "Number Hunt");
  b.replace(30, 26, "C:\\TWBBS\\DOORS\\NUMHUNT.BAT");
  b.replace(70, 12, "Aug 05, 1992");
  b[90] = 'u';
  b[107] = 'X';
  const std::pair<size_t, int> words[] = {{108, 20}, {110, 1}, {116, 1}, {118, 3}, {120, 1}};
  for (const auto& [at, v] : words) {
    b[at] = static_cast<char>(v);
    b[at + 1] = 0;
  }
  // Low byte first, this is 1 + 65536; the count would come back as 1 if only two of its four
  // bytes were read.
  b.replace(112, 4, std::string("\x01\x00\x01\x00", 4));  // 65537 times used
  b[127] = 'z';

  const DoorRecord r = decode_record<DoorRecord>(b);
  EXPECT_EQ(r.name.trimmed(), "Number Hunt");
  EXPECT_EQ(r.batch_file.trimmed(), "C:\\TWBBS\\DOORS\\NUMHUNT.BAT");
  EXPECT_EQ(r.created.trimmed(), "Aug 05, 1992");
  EXPECT_EQ(r.restriction.str(), "X");
  EXPECT_EQ(r.security_level, 20);
  EXPECT_EQ(r.needs_ansi, 1);
  EXPECT_EQ(r.times_used, 65537);
  EXPECT_EQ(r.reserved, 1);
  EXPECT_EQ(r.drop_file_type(), DropFileType::kDoorSys);
  EXPECT_EQ(r.local_only, 1);
  EXPECT_EQ(encode_record(r), b) << "the unused bytes travel with the record";

  b[118] = 9;  // a damaged type means no drop file
  EXPECT_EQ(decode_record<DoorRecord>(b).drop_file_type(), DropFileType::kNone);
}

TEST(DoorRecord, ANewDoorRunsGenericBatInTheBatchDirectory) {
  const DoorRecord r = new_door_record("C:\\TWBBS\\BATCH\\", "Aug 05, 1992 03:07 PM");
  EXPECT_EQ(r.name.trimmed(), "A New Door program!");
  EXPECT_EQ(r.batch_file.trimmed(), "C:\\TWBBS\\BATCH\\GENERIC.BAT");
  // The field holds 12 characters, so the date fills it and the time is cut off.
  EXPECT_EQ(r.created.str(), "Aug 05, 1992");
  EXPECT_TRUE(r.restriction.blank());
  EXPECT_EQ(r.security_level, 20);
  EXPECT_EQ(r.needs_ansi, 1);
  EXPECT_EQ(r.times_used, 0);
  EXPECT_EQ(r.reserved, 1);
  EXPECT_EQ(r.drop_file_type(), DropFileType::kChainTxt);
  EXPECT_EQ(r.local_only, 0);
}

}  // namespace
}  // namespace tw::store
