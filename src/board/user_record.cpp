/*
 * Converts a UserRecord to and from the fixed 1536 bytes it occupies in the user file. encode and
 * decode are mirror images that place each field by a literal offset, and a separate layout table
 * is checked at compile time to cover the record exactly. The check sees only the table, not the
 * offsets in the two functions, so a change to a field has to be made in the table, in encode and
 * in decode alike. Moving any field would make existing user files read wrongly.
 */
#include "board/user_record.h"

#include <algorithm>
#include <stdexcept>

#include "board/record_bytes.h"

namespace tw::board {
namespace {

// The layout, field by field: offset and width. The check below proves the fields follow each
// other without gap or overlap and fill exactly the record.
struct Field {
  // Counted in bytes from 0, where the record begins.
  size_t offset;
  size_t width;
};
// Must stay sorted by offset, because the check walks it once from front to back.
constexpr Field kLayout[] = {
    {0, 30},   {30, 12},   {42, 10},   {52, 30},   {82, 80},    {162, 80}, {242, 30}, {272, 20},
    {292, 80}, {372, 512}, {884, 384}, {1268, 15}, {1283, 161}, {1444, 2}, {1446, 2}, {1448, 4},
    {1452, 4}, {1456, 4},  {1460, 4},  {1464, 2},  {1466, 4},   {1470, 2}, {1472, 4}, {1476, 2},
    {1478, 2}, {1480, 2},  {1482, 2},  {1484, 2},  {1486, 2},   {1488, 2}, {1490, 2}, {1492, 2},
    {1494, 2}, {1496, 2},  {1498, 2},  {1500, 2},  {1502, 2},   {1504, 2}, {1506, 2}, {1508, 4},
    {1512, 2}, {1514, 4},  {1518, 4},  {1522, 2},  {1524, 2},   {1526, 2}, {1528, 8},
};
constexpr bool layout_fills_record() {
  size_t next = 0;
  for (const Field& f : kLayout) {
    // Each field must start where the previous one stopped: after {0, 30} the next offset has to
    // be 30. A larger offset would be a gap, a smaller one an overlap.
    if (f.offset != next) return false;
    next += f.width;
  }
  // The last entry, 8 bytes at 1528, brings the sum to 1536. Without this test a table that
  // stopped short would pass.
  return next == UserRecord::kSize;
}
static_assert(layout_fills_record(), "the user record's fields fill exactly 1536 bytes");
// Pins the size itself. The check above only compares the table with kSize, so changing both
// together would pass it and still break the file format.
static_assert(UserRecord::kSize == 1536);

}  // namespace

std::string UserRecord::encode() const {
  // Sized in full at once, so the calls below fill in place and their order does not matter; each
  // one names its own offset.
  std::string out(kSize, '\0');
  put_text(out, 0, name);
  put_text(out, 30, phone);
  put_text(out, 42, password);
  put_text(out, 52, first_name);
  put_text(out, 82, macro1);
  put_text(out, 162, macro2);
  put_text(out, 242, restrictions);
  put_text(out, 272, last_call);
  put_text(out, 292, sub_newscan);
  put_text(out, 372, mail_waiting);
  put_text(out, 884, notices);
  put_text(out, 1268, birthdate);
  // Bytes without a meaning here are kept as fields, so that reading a record and writing it back
  // does not lose what they held.
  put_raw(out, 1283, unused_1283);
  // From here on most fields are numbers of 2 or 4 bytes, packed without alignment: the 4-byte
  // download_kbytes sits at 1466, right after the 2-byte uploads at 1464. Copying the struct's
  // memory would therefore not give this layout.
  put_le16(out, 1444, calls);
  put_le16(out, 1446, calls_today);
  put_le32(out, 1448, last_caller_number);
  put_le32(out, 1452, message_mark);
  put_le32(out, 1456, file_mark);
  put_le32(out, 1460, upload_kbytes);
  put_le16(out, 1464, uploads);
  put_le32(out, 1466, download_kbytes);
  put_le16(out, 1470, downloads);
  put_le32(out, 1472, file_points);
  put_le16(out, 1476, max_calls_per_day);
  put_le16(out, 1478, max_minutes_per_day);
  put_le16(out, 1480, sub_stamp);
  put_le16(out, 1482, security_level);
  put_le16(out, 1484, posts);
  put_le16(out, 1486, mail_sent);
  put_le16(out, 1488, mail_received);
  put_le16(out, 1490, ansi);
  put_le16(out, 1492, page_length);
  put_le16(out, 1494, clear_screens);
  put_le16(out, 1496, expert);
  put_le16(out, 1498, long_descriptions);
  put_le16(out, 1500, editor_mode);
  put_raw(out, 1502, unused_1502);
  put_le16(out, 1504, hack_count);
  put_le16(out, 1506, seconds_today);
  put_le32(out, 1508, total_minutes);
  put_le16(out, 1512, list_mode);
  // Four bytes wide among 2-byte neighbours, so the next field starts at 1518, not 1516.
  put_le32(out, 1514, last_speed);
  put_raw(out, 1518, unused_1518);
  put_le16(out, 1522, read_anonymously);
  put_le16(out, 1524, hide_readers);
  put_le16(out, 1526, granted_points);
  put_raw(out, 1528, unused_1528);
  return out;
}

UserRecord UserRecord::decode(std::string_view in) {
  // The size must match exactly, which lets every offset below be used without a test of its own.
  // A short record has to be filled up to 1536 bytes before it gets here. The exception is
  // std::invalid_argument, not the platform::RuntimeError that the text file parsers throw.
  if (in.size() != kSize) {
    throw std::invalid_argument("a user record is 1536 bytes, not " + std::to_string(in.size()));
  }
  UserRecord r;
  get_text(in, 0, r.name);
  get_text(in, 30, r.phone);
  get_text(in, 42, r.password);
  get_text(in, 52, r.first_name);
  get_text(in, 82, r.macro1);
  get_text(in, 162, r.macro2);
  get_text(in, 242, r.restrictions);
  get_text(in, 272, r.last_call);
  get_text(in, 292, r.sub_newscan);
  get_text(in, 372, r.mail_waiting);
  get_text(in, 884, r.notices);
  get_text(in, 1268, r.birthdate);
  // Must use the same offset and field as the put_raw in encode, or these bytes would shift each
  // time a record is saved.
  get_raw(in, 1283, r.unused_1283);
  // The width has to match encode's as well: reading a 4-byte field with get_le16 would lose half
  // of it without any error.
  r.calls = get_le16(in, 1444);
  r.calls_today = get_le16(in, 1446);
  r.last_caller_number = get_le32(in, 1448);
  r.message_mark = get_le32(in, 1452);
  r.file_mark = get_le32(in, 1456);
  r.upload_kbytes = get_le32(in, 1460);
  r.uploads = get_le16(in, 1464);
  r.download_kbytes = get_le32(in, 1466);
  r.downloads = get_le16(in, 1470);
  r.file_points = get_le32(in, 1472);
  r.max_calls_per_day = get_le16(in, 1476);
  r.max_minutes_per_day = get_le16(in, 1478);
  r.sub_stamp = get_le16(in, 1480);
  r.security_level = get_le16(in, 1482);
  r.posts = get_le16(in, 1484);
  r.mail_sent = get_le16(in, 1486);
  r.mail_received = get_le16(in, 1488);
  r.ansi = get_le16(in, 1490);
  r.page_length = get_le16(in, 1492);
  r.clear_screens = get_le16(in, 1494);
  r.expert = get_le16(in, 1496);
  r.long_descriptions = get_le16(in, 1498);
  r.editor_mode = get_le16(in, 1500);
  get_raw(in, 1502, r.unused_1502);
  r.hack_count = get_le16(in, 1504);
  r.seconds_today = get_le16(in, 1506);
  r.total_minutes = get_le32(in, 1508);
  r.list_mode = get_le16(in, 1512);
  r.last_speed = get_le32(in, 1514);
  get_raw(in, 1518, r.unused_1518);
  r.read_anonymously = get_le16(in, 1522);
  r.hide_readers = get_le16(in, 1524);
  r.granted_points = get_le16(in, 1526);
  get_raw(in, 1528, r.unused_1528);
  return r;
}

}  // namespace tw::board
