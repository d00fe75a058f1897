/*
 * Converts a message header between the struct and its 128-byte record, one field at a time at
 * fixed offsets. encode and decode mirror each other, so a field moved or resized in one must
 * change the same way in the other. The offset table is checked while compiling, but neither
 * function reads it, so it has to be kept in step with both by hand.
 */
#include "msgbase/store/message_header.h"

#include <cstring>
#include <stdexcept>

#include "board/record_bytes.h"

namespace tw::msgbase {
namespace {

struct Field {
  size_t offset;
  size_t width;
};
constexpr Field kLayout[] = {
    {0, 66},  {66, 30}, {96, 6},  {102, 2}, {104, 2}, {106, 2},
    {108, 2}, {110, 2}, {112, 2}, {114, 6}, {120, 4}, {124, 4},
};
// Each field must begin where the one before ended: 0 + 66 = 66, 66 + 30 = 96, and so on to 124 +
// 4 = 128. A gap or an overlap gives false and stops the build.
constexpr bool layout_fills_record() {
  size_t next = 0;
  for (const Field& f : kLayout) {
    if (f.offset != next) return false;
    next += f.width;
  }
  return next == MessageHeader::kSize;
}
static_assert(layout_fills_record(), "the header's fields fill exactly 128 bytes");

template <size_t N>
void put_raw(std::string& out, size_t offset, const std::array<char, N>& bytes) {
  std::memcpy(out.data() + offset, bytes.data(), N);
}
template <size_t N>
void get_raw(std::string_view in, size_t offset, std::array<char, N>& bytes) {
  std::memcpy(bytes.data(), in.data() + offset, N);
}

}  // namespace

std::string MessageHeader::encode() const {
  std::string out(kSize, '\0');
  std::memcpy(out.data(), title.data(), 66);
  std::memcpy(out.data() + 66, author.data(), 30);
  put_raw(out, 96, unused_96);
  board::put_le16(out, 102, author_number);
  put_raw(out, 104, unused_104);
  board::put_le16(out, 106, anonymous);
  board::put_le16(out, 108, line_count);
  board::put_le16(out, 110, kind);
  board::put_le16(out, 112, in_file);
  put_raw(out, 114, unused_114);
  board::put_le32(out, 120, position);
  board::put_le32(out, 124, serial);
  return out;
}

MessageHeader MessageHeader::decode(std::string_view in) {
  // The copies below read at fixed offsets without looking at the length, so a short record has to
  // be refused first.
  if (in.size() != kSize) throw std::invalid_argument("a message header is 128 bytes");
  MessageHeader h;
  h.title.assign_raw(in.data());
  h.author.assign_raw(in.data() + 66);
  get_raw(in, 96, h.unused_96);
  h.author_number = board::get_le16(in, 102);
  get_raw(in, 104, h.unused_104);
  h.anonymous = board::get_le16(in, 106);
  h.line_count = board::get_le16(in, 108);
  h.kind = board::get_le16(in, 110);
  h.in_file = board::get_le16(in, 112);
  get_raw(in, 114, h.unused_114);
  h.position = board::get_le32(in, 120);
  h.serial = board::get_le32(in, 124);
  return h;
}

}  // namespace tw::msgbase
