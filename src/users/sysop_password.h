#pragma once
// The sysop password check every "!" option asks before a sysop's tool: the main menu's sysop
// module, the utilities of the message base, the file section and the doors.

namespace tw::board {
struct Board;
}

namespace tw::users {

// False for callers at level 97 or below (nothing is written); true without a question when no
// sysop password is set ("*-*"). A fourth wrong password in one call is logged, drops the account
// to level 0 and ends the call.
[[nodiscard]] bool sysop_password_check(board::Board& board);

}  // namespace tw::users
