#include "store/system/bbs_list_file.h"

#include <algorithm>
#include <optional>

#include "store/kit/colour_code.h"

namespace tw::board {
namespace {

constexpr size_t kPhoneColumn = 47;  // 1-based
constexpr size_t kPhoneLength = kBbsPhoneLength;
// A list this short has no header yet.
constexpr int64_t kHeaderSize = 80;

std::string pad_left(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(width - text.size(), ' ') + std::string(text);
}

std::string pad_right(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(text) + std::string(width - text.size(), ' ');
}

}  // namespace

std::string format_bbs_entry(const BbsEntry& entry) {
  return pad_right(entry.name, 46) + pad_right(entry.phone, kPhoneLength) + "  " +
         pad_left(entry.min_speed, 4) + "/" + pad_left(entry.max_speed, 4) + "  " +
         pad_left(entry.system_type, 8) + "\r\n";
}

std::string format_bbs_list_header(std::string_view system_name) {
  const int name_pad = 39 - static_cast<int>(system_name.size()) / 2;
  return colour_code(0) + "\r\n" + std::string(static_cast<size_t>(std::max(0, name_pad)), ' ') +
         colour_code(9) + std::string(system_name) + colour_code(0) + "\r\n" +
         std::string(28, ' ') + colour_code(8) + "Other BBS Systems List" + colour_code(0) +
         "\r\n\r\n" +
         "     Board Name                               Phone number   Min/Max    System\r\n" +
         std::string(78, '-') + "\r\n";
}

bool is_bbs_line(std::string_view line) {
  const char first_digit = line.size() >= kPhoneColumn ? line[kPhoneColumn - 1] : '0';
  return first_digit >= '1' && first_digit <= '9';
}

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
    found = line.size() >= kPhoneColumn - 1 + kPhoneLength &&
            std::string_view(line).substr(kPhoneColumn - 1, kPhoneLength) == phone;
    return !found;
  });
  return found;
}

void add_bbs_entry(platform::DosFileSystem& dos, std::string_view path,
                   std::string_view system_name, const BbsEntry& entry) {
  platform::DosFile file = dos.open(path, platform::OpenMode::kBinary);
  const int64_t length = file.length();
  std::string bytes;
  if (length > 0 && file.read_at(length - 1, 1) != "\n") bytes += "\r\n";
  if (length < kHeaderSize) bytes += format_bbs_list_header(system_name);
  bytes += format_bbs_entry(entry);
  file.write_at(length, bytes);  // one write at the end of the file
  file.close();
}

}  // namespace tw::board
