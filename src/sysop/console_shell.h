#pragma once
// The sysop's DOS shell at the console: his $SHELL on the terminal, the board's screen put away
// meanwhile and drawn again after, and the board back in its system directory when he types
// EXIT. A remote caller waits on the line.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void run_console_shell(board::Board& board);

}  // namespace tw::sysop
