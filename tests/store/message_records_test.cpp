// The sub record and the message header decoded from hand-made bytes, and back.
#include <gtest/gtest.h>

#include "store/kit/record_layout.h"

#include <string>

#include "store/kit/record_bytes.h"
#include "store/messages/message_header.h"
#include "store/messages/sub_record.h"

namespace tw::msgbase {
namespace {

// Overwrites as many bytes as the text holds, so the string keeps its length and later fields
// their offsets, as long as the text fits before the end.
void put_text(std::string& bytes, size_t at, std::string_view text) {
  bytes.replace(at, text.size(), text);
}

TEST(SubRecordTest, FieldsAtTheirOffsets) {
  std::string bytes(128, ' ');
  put_text(bytes, 0, "Chess");
  put_text(bytes, 35, "TTL.7");
  put_text(bytes, 65, "D:\\MSGS\\");
  put_text(bytes, 95, "VM");
  bytes[98] = 'R';
  bytes[99] = 'x';  // spare: travels with the record
  // The six words fill offsets 100 to 111, two bytes each: 12 goes to 100, 300 to 102 and 2000 to
  // 110.
  const int16_t words[] = {12, 300, 15, 25, 1, 2000};
  for (size_t i = 0; i < 6; ++i)
    store::put_le16(bytes, 100 + 2 * i, words[i]);
  // The words at 112, 116 and 126 get no value here and stay blanks, so only the round trip at the
  // end covers them.
  store::put_le16(bytes, 114, 3);
  store::put_le32(bytes, 118, 70000);
  store::put_le16(bytes, 122, 7);
  store::put_le16(bytes, 124, 80);

  const store::SubRecord r = store::decode_record<store::SubRecord>(bytes);
  EXPECT_EQ(r.name.trimmed(), "Chess");
  EXPECT_EQ(r.title_file.trimmed(), "TTL.7");
  EXPECT_EQ(r.location.trimmed(), "D:\\MSGS\\");
  EXPECT_TRUE(r.takes_votes());
  EXPECT_TRUE(r.takes_messages());
  EXPECT_EQ(r.restriction_char(), 'R');
  EXPECT_EQ(r.message_count, 12);
  EXPECT_EQ(r.max_messages, 300);
  EXPECT_EQ(r.access_level, 15);
  EXPECT_EQ(r.post_level, 25);
  EXPECT_EQ(r.anonymous_ok, 1);
  EXPECT_EQ(r.max_upload, 2000);
  EXPECT_EQ(r.net_number, 3);
  EXPECT_EQ(r.highest_serial, 70000);
  EXPECT_EQ(r.abs_number, 7);
  EXPECT_EQ(r.max_post_level, 80);
  // Compares the whole 128 bytes, so a byte lost in decoding, such as the spare 'x' at 99, would
  // show here.
  EXPECT_EQ(store::encode_record(r), bytes);
}

TEST(SubRecordTest, NewRecordAndItsPaths) {
  const store::SubRecord r = store::new_sub_record(12, "C:\\TWBBS\\MSGS\\");
  EXPECT_EQ(r.name.trimmed(), "An Awesome Sub Board! (ABSSub=12)");
  EXPECT_EQ(r.title_file.trimmed(), "TTL.12");
  EXPECT_EQ(r.sub_type.trimmed(), "M");
  EXPECT_EQ(r.restriction_char(), ' ');
  EXPECT_EQ(r.max_messages, 50);
  EXPECT_EQ(r.access_level, 10);
  EXPECT_EQ(r.post_level, 20);
  EXPECT_EQ(r.max_upload, 3780);
  EXPECT_EQ(r.max_post_level, 99);
  EXPECT_EQ(r.abs_number, 12);
  EXPECT_EQ(store::sub_text_path(r), "C:\\TWBBS\\MSGS\\SUB.12");
  EXPECT_EQ(store::message_file_path(r, 1234), "C:\\TWBBS\\MSGS\\M1234");
}

TEST(MessageHeaderTest, FieldsAtTheirOffsetsAndUnusedBytesKept) {
  // The filler is neither blank nor NUL, so an encoder that put its own padding into bytes no
  // field names would fail the final comparison.
  std::string bytes(128, '\x7f');
  put_text(bytes, 0, std::string(66, 'T'));
  put_text(bytes, 66, std::string("JOHN SMITH") + std::string(20, ' '));
  store::put_le16(bytes, 102, 42);
  store::put_le16(bytes, 106, 1);
  store::put_le16(bytes, 108, 9);
  store::put_le16(bytes, 110, 5);
  store::put_le16(bytes, 112, 0);
  // 7561 is 2 * 3780 + 1, the one-based start of the second text block after the slot map.
  store::put_le32(bytes, 120, 7561);
  store::put_le32(bytes, 124, -5);
  const store::MessageHeader h = store::decode_record<store::MessageHeader>(bytes);
  EXPECT_EQ(h.author.trimmed(), "JOHN SMITH");
  EXPECT_EQ(h.author_number, 42);
  EXPECT_EQ(h.anonymous, 1);
  EXPECT_EQ(h.line_count, 9);
  EXPECT_TRUE(h.is_voting_topic());
  EXPECT_FALSE(h.kept_in_file());
  EXPECT_EQ(h.position, 7561);
  EXPECT_EQ(h.serial, -5);
  EXPECT_EQ(store::encode_record(h), bytes);
}

}  // namespace
}  // namespace tw::msgbase
