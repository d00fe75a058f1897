#pragma once
// The sysop's DOS shell at the console: his $SHELL on the terminal, the board's screen put away
// meanwhile and drawn again after, and the board back in its system directory when he types
// EXIT. A remote caller waits on the line. An attached console offers no shell (see below).

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void run_console_shell(board::Board& board);

// A console attached over the board directory's socket has no terminal to give the shell: the
// shell would run on the service's own standard streams. There the sysop is told so on the
// console for a few seconds and this is false; elsewhere it is true and says nothing.
[[nodiscard]] bool console_shell_offered(board::Board& board);

}  // namespace tw::sysop
