#pragma once
// The sysop module's longer commands, each in a file of its own.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// P: the new-user password and the sysop-module password.
void change_passwords(board::Board& board);
// F: the bulletins and the text and batch files, through the sysop's file editing.
void edit_board_files(board::Board& board);
// B: the user editor on every account whose statistics lie in the chosen ranges.
void bulk_edit(board::Board& board);

}  // namespace tw::sysop
