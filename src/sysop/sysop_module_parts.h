#pragma once
// The sysop module's longer commands, each in a file of its own.

#include <array>

#include "terminal/prompts.h"

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// P: the new-user password and the sysop-module password.
void change_passwords(board::Board& board);
// F: the bulletins and the text and batch files, through the sysop's file editing.
void edit_board_files(board::Board& board);
// B: the ranges the sysop chooses for the seven statistics of the bulk edit, in their order
// (the range of users first). They are set to the statistics' limits when the module is entered
// and kept, as the sysop changes them, until it is left.
using BulkEditRanges = std::array<terminal::NumberRange, 7>;
[[nodiscard]] BulkEditRanges bulk_edit_limits(const board::Board& board);
// B: the user editor on every account whose statistics lie in the chosen ranges.
void bulk_edit(board::Board& board, BulkEditRanges& ranges);

}  // namespace tw::sysop
