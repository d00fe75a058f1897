/*
 * Converts directory and file records between structs and their fixed-size byte images. Two layout
 * tables are checked while compiling, so a gap, an overlap or a wrong total stops the build. The
 * encode and decode methods do not read these tables but repeat the offsets as literals, so a
 * moved field has to be changed in the table, in both methods and in the header's kLayout.
 * Decoding refuses input of the wrong length before it reads a field.
 */
#include "board/file_records.h"

#include <stdexcept>

#include "board/record_bytes.h"

namespace tw::board {
namespace {

struct Field {
  size_t offset;
  size_t width;
};

// Walks the fields in order and asks that each start where the one before it ended and that the
// last end at size. For kDirLayout, {0, 35} moves next to 35, {35, 30} moves it to 65, and so on
// until {124, 4} gives 128.
template <size_t N>
constexpr bool fills(const Field (&layout)[N], size_t size) {
  size_t next = 0;
  for (const Field& f : layout) {
    if (f.offset != next) return false;
    next += f.width;
  }
  return next == size;
}

constexpr Field kDirLayout[] = {{0, 35},  {35, 30}, {65, 30}, {95, 1},  {96, 12},
                                {108, 2}, {110, 2}, {112, 2}, {114, 2}, {116, 2},
                                {118, 2}, {120, 2}, {122, 2}, {124, 4}};
static_assert(fills(kDirLayout, DirRecord::kSize), "a directory record is 128 bytes");

constexpr Field kFileLayout[] = {{0, 12},  {12, 48}, {60, 212}, {272, 40}, {312, 12}, {324, 12},
                                 {336, 2}, {338, 2}, {340, 2},  {342, 2},  {344, 2},  {346, 4}};
static_assert(fills(kFileLayout, FileRecord::kSize), "a file record is 350 bytes");

// Throws std::invalid_argument, naming the kind of record, unless the length matches exactly; a
// longer buffer is refused just like a short one.
void check_size(std::string_view bytes, size_t size, const char* what) {
  if (bytes.size() != size) throw std::invalid_argument(std::string(what) + " of the wrong size");
}

}  // namespace

std::string DirRecord::encode() const {
  // Sized in full first, since the put calls below address fields by offset instead of appending.
  std::string out(kSize, '\0');
  put_text(out, 0, name);
  put_text(out, 35, title_file);
  put_text(out, 65, location);
  put_text(out, 95, restriction);
  put_raw(out, 96, reserved_96);
  put_le16(out, 108, file_count);
  put_le16(out, 110, max_files);
  put_le16(out, 112, download_level);
  put_le16(out, 114, upload_level);
  put_le16(out, 116, forward_dir);
  put_le16(out, 118, kb_per_point);
  put_le16(out, 120, kb_per_credit);
  put_raw(out, 122, reserved_122);
  put_le32(out, 124, newest_serial);
  return out;
}

DirRecord DirRecord::decode(std::string_view in) {
  check_size(in, kSize, "directory record");
  DirRecord r;
  get_text(in, 0, r.name);
  get_text(in, 35, r.title_file);
  get_text(in, 65, r.location);
  get_text(in, 95, r.restriction);
  get_raw(in, 96, r.reserved_96);
  r.file_count = get_le16(in, 108);
  r.max_files = get_le16(in, 110);
  r.download_level = get_le16(in, 112);
  r.upload_level = get_le16(in, 114);
  r.forward_dir = get_le16(in, 116);
  r.kb_per_point = get_le16(in, 118);
  r.kb_per_credit = get_le16(in, 120);
  get_raw(in, 122, r.reserved_122);
  r.newest_serial = get_le32(in, 124);
  return r;
}

std::string FileRecord::encode() const {
  std::string out(kSize, '\0');
  put_text(out, 0, file_name);
  put_text(out, 12, description);
  put_text(out, 60, long_description);
  put_text(out, 272, uploader);
  put_text(out, 312, upload_date);
  put_text(out, 324, upload_stamp);
  put_raw(out, 336, reserved_336);
  put_le16(out, 338, download_count);
  put_le16(out, 340, point_value);
  put_le16(out, 342, required_level);
  put_raw(out, 344, reserved_344);
  put_le32(out, 346, serial);
  return out;
}

FileRecord FileRecord::decode(std::string_view in) {
  // Must come before the get calls, the last of which needs bytes 346 to 349.
  check_size(in, kSize, "file record");
  FileRecord r;
  get_text(in, 0, r.file_name);
  get_text(in, 12, r.description);
  get_text(in, 60, r.long_description);
  get_text(in, 272, r.uploader);
  get_text(in, 312, r.upload_date);
  get_text(in, 324, r.upload_stamp);
  get_raw(in, 336, r.reserved_336);
  r.download_count = get_le16(in, 338);
  r.point_value = get_le16(in, 340);
  r.required_level = get_le16(in, 342);
  get_raw(in, 344, r.reserved_344);
  r.serial = get_le32(in, 346);
  return r;
}

}  // namespace tw::board
