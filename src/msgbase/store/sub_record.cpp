/*
 * Turns one sub's settings into a fixed 128-byte record and back, and builds the starting settings
 * and the file paths of a sub. encode and decode use the same byte offsets, so a record read and
 * written again keeps its spare bytes too. A compile-time check on a table of offsets and widths
 * guards the layout, but the two methods spell out their own offsets, so a moved field has to be
 * changed in the table, in encode and in decode.
 */
#include "msgbase/store/sub_record.h"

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
    {0, 35},  {35, 30}, {65, 30}, {95, 3},  {98, 1},  {99, 1},  {100, 2},
    {102, 2}, {104, 2}, {106, 2}, {108, 2}, {110, 2}, {112, 2}, {114, 2},
    {116, 2}, {118, 4}, {122, 2}, {124, 2}, {126, 2},
};
// Each field has to start where the one before it ended: 0 + 35 = 35, 35 + 30 = 65, and so on to
// 126 + 2 = 128. A gap or an overlap stops the build.
constexpr bool layout_fills_record() {
  size_t next = 0;
  for (const Field& f : kLayout) {
    if (f.offset != next) return false;
    next += f.width;
  }
  return next == SubRecord::kSize;
}
static_assert(layout_fills_record(), "the sub record's fields fill exactly 128 bytes");

// Copies N bytes, a width taken from the field's type. The string must already have its full size,
// for memcpy does not lengthen it.
template <size_t N>
void put(std::string& out, size_t offset, const board::FixedText<N>& field) {
  std::memcpy(out.data() + offset, field.data(), N);
}
template <size_t N>
void put(std::string& out, size_t offset, const std::array<char, N>& bytes) {
  std::memcpy(out.data() + offset, bytes.data(), N);
}
template <size_t N>
void get(std::string_view in, size_t offset, board::FixedText<N>& field) {
  field.assign_raw(in.data() + offset);
}
template <size_t N>
void get(std::string_view in, size_t offset, std::array<char, N>& bytes) {
  std::memcpy(bytes.data(), in.data() + offset, N);
}

}  // namespace

std::string SubRecord::encode() const {
  std::string out(kSize, '\0');
  put(out, 0, name);
  put(out, 35, title_file);
  put(out, 65, location);
  put(out, 95, sub_type);
  put(out, 98, restriction);
  put(out, 99, spare_99);
  board::put_le16(out, 100, message_count);
  board::put_le16(out, 102, max_messages);
  board::put_le16(out, 104, access_level);
  board::put_le16(out, 106, post_level);
  board::put_le16(out, 108, anonymous_ok);
  board::put_le16(out, 110, max_upload);
  put(out, 112, spare_112);
  board::put_le16(out, 114, net_number);
  put(out, 116, spare_116);
  board::put_le32(out, 118, highest_serial);
  board::put_le16(out, 122, abs_number);
  board::put_le16(out, 124, max_post_level);
  put(out, 126, spare_126);
  return out;
}

// Any other length is refused first, so no read below can run past the end of the view.
SubRecord SubRecord::decode(std::string_view in) {
  if (in.size() != kSize) throw std::invalid_argument("a sub record is 128 bytes");
  SubRecord r;
  get(in, 0, r.name);
  get(in, 35, r.title_file);
  get(in, 65, r.location);
  get(in, 95, r.sub_type);
  get(in, 98, r.restriction);
  get(in, 99, r.spare_99);
  r.message_count = board::get_le16(in, 100);
  r.max_messages = board::get_le16(in, 102);
  r.access_level = board::get_le16(in, 104);
  r.post_level = board::get_le16(in, 106);
  r.anonymous_ok = board::get_le16(in, 108);
  r.max_upload = board::get_le16(in, 110);
  get(in, 112, r.spare_112);
  r.net_number = board::get_le16(in, 114);
  get(in, 116, r.spare_116);
  r.highest_serial = board::get_le32(in, 118);
  r.abs_number = board::get_le16(in, 122);
  r.max_post_level = board::get_le16(in, 124);
  get(in, 126, r.spare_126);
  return r;
}

SubRecord new_sub_record(int16_t abs_number, std::string_view message_directory) {
  const std::string n = std::to_string(abs_number);
  SubRecord r;
  r.name = "An Awesome Sub Board! (ABSSub=" + n + ")";
  r.title_file = "TTL." + n;
  r.location = message_directory;
  r.sub_type = "M";
  r.abs_number = abs_number;
  return r;
}

SubRecord first_sub_record(std::string_view message_directory) {
  SubRecord r = new_sub_record(1, message_directory);
  r.name = "General Discussion";
  r.post_level = 10;
  return r;
}

std::string sub_text_path(const SubRecord& sub) {
  return sub.location.trimmed() + "SUB." + std::to_string(sub.abs_number);
}

// The name holds the serial alone, not the sub's number.
std::string message_file_path(const SubRecord& sub, int32_t serial) {
  return sub.location.trimmed() + "M" + std::to_string(serial);
}

}  // namespace tw::msgbase
