#pragma once
// The other-BBS list (B at the main menu): the boards callers know of, kept in BBSLIST.TXT of
// the text directory, one fixed-column line a board. Callers list it and search it; callers at
// level 20 and up add to it.

#include <string>
#include <string_view>

#include "store/system/bbs_list_file.h"

namespace tw::board {
struct Board;
}  // namespace tw::board

namespace tw::sysop {

void bbs_list(board::Board& board, std::string_view system_name, std::string_view list_path);

// The list's lines and their form are the store's (store/system/bbs_list_file.h).
using store::BbsEntry;
using store::format_bbs_entry;
using store::format_bbs_list_header;

}  // namespace tw::sysop
