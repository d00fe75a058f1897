#pragma once
// BBSLIST.TXT of the text directory: the other boards callers know of, one fixed-column line a
// board under a header. Only lines with a telephone number beginning with a digit 1-9 are
// boards; the file is the sysop's to edit, so anything else in it is passed over.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace tw::store {

inline constexpr size_t kBbsPhoneLength = 12;  // "###-###-####"

// One board's line of the list: the name in columns 1-46, the telephone number in 47-58, the
// speeds right-aligned in 61-64 and 66-69 around a slash, the system type right-aligned in
// 72-79, and CR LF.
struct BbsEntry {
  std::string_view name;
  std::string_view phone;
  std::string_view min_speed;
  std::string_view max_speed;
  std::string_view system_type;
};
[[nodiscard]] std::string format_bbs_entry(const BbsEntry& entry);
// The six lines a new list starts with.
[[nodiscard]] std::string format_bbs_list_header(std::string_view system_name);

// A line of the list names a board (its telephone number begins with a digit 1-9).
[[nodiscard]] bool is_bbs_line(std::string_view line);
// The list's lines through visit until it returns false; a missing list is made empty.
void each_bbs_line(platform::DosFileSystem& dos, std::string_view path,
                   const std::function<bool(const std::string& line)>& visit);
// A board with this telephone number (12 characters) is on the list.
[[nodiscard]] bool bbs_listed(platform::DosFileSystem& dos, std::string_view path,
                              std::string_view phone);
// Appends a board in one write at the end of the list: a line cut short by an earlier write
// that did not finish is closed first, and a list shorter than its header gets the header.
void add_bbs_entry(platform::DosFileSystem& dos, std::string_view path,
                   std::string_view system_name, const BbsEntry& entry);

}  // namespace tw::store
