#pragma once
// Text files the sysop provides (bulletins, menus, help screens), shown through the pager. A file
// whose name ends in ASC, TXT or @SC, or that begins with a colour code, is shown with its colour
// codes processed; any other file (ANSI art) goes out byte for byte.

#include <cstdint>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Shows a file by DOS path; a missing or empty file gives the "not found" line instead.
void show_file(board::Board& board, std::string_view path, int16_t abort_flag);
// The text directory's base_name.ANS for an ANSI caller, base_name.ASC otherwise.
void show_named_file(board::Board& board, std::string_view base_name);

}  // namespace tw::terminal
