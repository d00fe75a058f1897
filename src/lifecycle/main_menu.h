#pragma once
// The main menu's pieces that other parts of the board use.

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// The sysop password check before the sysop module: false for callers at level 97 or below,
// true without a question when no sysop password is set ("*-*"). A fourth wrong password in one
// call is logged, drops the account to level 0 and ends the call.
[[nodiscard]] bool sysop_password_check(board::Board& board);

}  // namespace tw::lifecycle
