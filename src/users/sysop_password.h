#pragma once
// The sysop password check that guards the sysop module and the maintenance utilities.

namespace tw::board {
struct Board;
}

namespace tw::users {

// False for callers at level 97 or below, true without a question when no sysop password is set
// ("*-*"). A fourth wrong password in one call is logged, drops the account to level 0 and ends
// the call.
[[nodiscard]] bool sysop_password_check(board::Board& board);

}  // namespace tw::users
