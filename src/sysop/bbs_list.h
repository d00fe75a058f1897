#pragma once
// The other-BBS list (B at the main menu): the boards callers know of, kept in BBSLIST.TXT of
// the text directory, one fixed-column line a board. Callers list it and search it; callers at
// level 20 and up add to it.

#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void bbs_list(board::Board& board, std::string_view system_name, std::string_view list_path);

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

}  // namespace tw::sysop
