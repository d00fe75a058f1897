/*
 * Keeps a text list of other boards, one fixed-column line for each, under a coloured header.
 * Entries are formatted through the BbsLine layout, and the readers find the phone number by its
 * column in that same layout, so a change of widths no longer matches lines already on disk.
 * Adding an entry does not look for duplicates; a caller that wants none asks bbs_listed first.
 */
#include "store/system/bbs_list_file.h"

#include <algorithm>
#include <optional>

#include "store/kit/colour_code.h"
#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {
namespace {

// One board's line, CR LF after it; the speeds and the system type are right-aligned.
struct BbsLine {
  FixedText<46> name;
  FixedText<kBbsPhoneLength> phone;
  FixedText<2> blank_58;
  FixedText<4> min_speed;
  FixedText<1> slash;
  FixedText<4> max_speed;
  FixedText<2> blank_69;
  FixedText<8> system_type;

  static constexpr auto kLayout = record_layout<79>(
      field(0, &BbsLine::name), field(46, &BbsLine::phone), field(58, &BbsLine::blank_58),
      field(60, &BbsLine::min_speed), field(64, &BbsLine::slash), field(65, &BbsLine::max_speed),
      field(69, &BbsLine::blank_69), field(71, &BbsLine::system_type));
};

// Taken from the layout (column 46), so writing and searching use the same place.
constexpr size_t kPhoneAt = field_offset<BbsLine>(&BbsLine::phone);
constexpr size_t kPhoneLength = kBbsPhoneLength;
// A list this short has no header yet.
constexpr int64_t kHeaderSize = 80;

std::string pad_left(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace

std::string format_bbs_entry(const BbsEntry& entry) {
  BbsLine line;
  line.name = entry.name;
  line.phone = entry.phone;
  // Right-aligned against the slash: "300" and "9600" come out as " 300/9600".
  line.min_speed = pad_left(entry.min_speed, decltype(BbsLine::min_speed)::kWidth);
  line.slash = "/";
  line.max_speed = pad_left(entry.max_speed, decltype(BbsLine::max_speed)::kWidth);
  line.system_type = pad_left(entry.system_type, decltype(BbsLine::system_type)::kWidth);
  return encode_record(line) + "\r\n";
}

std::string format_bbs_list_header(std::string_view system_name) {
  // Centres the name on column 39, as the 28 blanks do for the 22-character title below. A
  // 12-character name gets 33 blanks. From 80 characters on the result is negative, and without
  // the max below it would turn into a huge size_t.
  const int name_pad = 39 - static_cast<int>(system_name.size()) / 2;
  return colour_code(0) + "\r\n" + std::string(static_cast<size_t>(std::max(0, name_pad)), ' ') +
         colour_code(9) + std::string(system_name) + colour_code(0) + "\r\n" +
         std::string(28, ' ') + colour_code(8) + "Other BBS Systems List" + colour_code(0) +
         "\r\n\r\n" +
         "     Board Name                               Phone number   Min/Max    System\r\n" +
         std::string(78, '-') + "\r\n";
}

bool is_bbs_line(std::string_view line) {
  // A line too short to reach the phone column counts as '0' and is rejected, as is the header's
  // rule of dashes. A number beginning with 0 is not taken as an entry either.
  const char first_digit = line.size() > kPhoneAt ? line[kPhoneAt] : '0';
  return first_digit >= '1' && first_digit <= '9';
}

// Header lines are visited as well, so a visitor that wants only entries has to test them with
// is_bbs_line. Returning false stops the reading early.
void each_bbs_line(platform::DosFileSystem& dos, std::string_view path,
                   const std::function<bool(const std::string& line)>& visit) {
  platform::DosFile file = dos.open(path, platform::OpenMode::kBinary);
  while (const std::optional<std::string> line = file.read_line()) {
    if (!visit(*line)) break;
  }
  file.close();
}

bool bbs_listed(platform::DosFileSystem& dos, std::string_view path, std::string_view phone) {
  bool found = false;
  each_bbs_line(dos, path, [&](const std::string& line) {
    // The match is exact over the full phone column, so a phone of any other length is never
    // found. Each visit overwrites found, so the search must stop at the first match or the next
    // line would reset it.
    found = line.size() >= kPhoneAt + kPhoneLength &&
            std::string_view(line).substr(kPhoneAt, kPhoneLength) == phone;
    return !found;
  });
  return found;
}

void add_bbs_entry(platform::DosFileSystem& dos, std::string_view path,
                   std::string_view system_name, const BbsEntry& entry) {
  platform::DosFile file = dos.open(path, platform::OpenMode::kBinary);
  const int64_t length = file.length();
  std::string bytes;
  // A last line without its line end is closed first; otherwise the new entry would join it and
  // its phone number would miss its column. An empty file skips this and starts with the header.
  if (length > 0 && file.read_at(length - 1, 1) != "\n") bytes += "\r\n";
  if (length < kHeaderSize) bytes += format_bbs_list_header(system_name);
  bytes += format_bbs_entry(entry);
  file.write_at(length, bytes);  // one write at the end of the file
  file.close();
}

}  // namespace tw::store
