#pragma once
// The time check the menus run before each prompt: a caller below level 90 with no time left is
// told so and the call ends.

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// True when the check ended the call.
bool time_check(board::Board& board);

}  // namespace tw::terminal
