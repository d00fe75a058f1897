/*
 * Converts a door record between its struct and the 128-byte image in DOORDATA.@SC, and builds the
 * record a new door starts from. encode() and decode() each spell out the field offsets
 * themselves, so a change of layout has to be made in kLayout and in both of them. The unused
 * bytes are copied in both directions, so rewriting a record keeps them.
 */
#include "board/door_record.h"

#include <cstring>
#include <stdexcept>

#include "board/record_bytes.h"

namespace tw::board {
namespace {

// The layout, field by field: offset and width. The check below proves the fields follow each
// other without gap or overlap and fill exactly the record.
struct Field {
  size_t offset;
  size_t width;
};
constexpr Field kLayout[] = {{0, 30},  {30, 40}, {70, 12}, {82, 25}, {107, 1}, {108, 2},
                             {110, 2}, {112, 4}, {116, 2}, {118, 2}, {120, 2}, {122, 6}};
// next is the end of the fields so far: 30, 70, 82, 107 and on to 122 + 6 = 128. Only the table is
// checked; the offsets written out in encode() and decode() are not tied to it.
constexpr bool layout_fills_record() {
  size_t next = 0;
  for (const Field& f : kLayout) {
    if (f.offset != next) return false;
    next += f.width;
  }
  return next == DoorRecord::kSize;
}
static_assert(layout_fills_record(), "the door record's fields fill exactly 128 bytes");

// The source must hold N bytes and offset + N must stay within out, because memcpy checks neither.
template <size_t N>
void put_bytes(std::string& out, size_t offset, const char* bytes) {
  std::memcpy(out.data() + offset, bytes, N);
}

}  // namespace

DropFileType DoorRecord::drop_file_type() const {
  return drop_file >= 0 && drop_file <= 3 ? static_cast<DropFileType>(drop_file)
                                          : DropFileType::kNone;
}

std::string DoorRecord::encode() const {
  std::string out(kSize, '\0');
  put_bytes<30>(out, 0, name.data());
  put_bytes<40>(out, 30, batch_file.data());
  put_bytes<12>(out, 70, created.data());
  put_bytes<25>(out, 82, unused_82.data());
  out[107] = restriction;
  put_le16(out, 108, security_level);
  put_le16(out, 110, needs_ansi);
  put_le32(out, 112, times_used);
  put_le16(out, 116, reserved);
  put_le16(out, 118, drop_file);
  put_le16(out, 120, local_only);
  put_bytes<6>(out, 122, unused_122.data());
  return out;
}

DoorRecord DoorRecord::decode(std::string_view in) {
  // This has to come first: the reads below use fixed offsets up to byte 127.
  if (in.size() != kSize) {
    throw std::invalid_argument("a door record is 128 bytes, not " + std::to_string(in.size()));
  }
  DoorRecord r;
  r.name.assign_raw(in.data());
  r.batch_file.assign_raw(in.data() + 30);
  r.created.assign_raw(in.data() + 70);
  std::memcpy(r.unused_82.data(), in.data() + 82, r.unused_82.size());
  r.restriction = in[107];
  r.security_level = get_le16(in, 108);
  r.needs_ansi = get_le16(in, 110);
  r.times_used = get_le32(in, 112);
  r.reserved = get_le16(in, 116);
  r.drop_file = get_le16(in, 118);
  r.local_only = get_le16(in, 120);
  std::memcpy(r.unused_122.data(), in.data() + 122, r.unused_122.size());
  return r;
}

DoorRecord new_door_record(std::string_view batch_directory, std::string_view date_stamp) {
  DoorRecord r;
  r.name = "A New Door program!";
  // The directory is joined as it stands, so it must end with its backslash.
  r.batch_file = std::string(batch_directory) + "GENERIC.BAT";
  r.created = date_stamp.substr(0, 12);
  r.unused_82.fill(' ');
  r.restriction = ' ';
  r.security_level = 20;
  r.needs_ansi = 1;
  r.times_used = 0;
  r.reserved = 1;
  r.drop_file = static_cast<int16_t>(DropFileType::kChainTxt);
  r.local_only = 0;
  return r;
}

}  // namespace tw::board
