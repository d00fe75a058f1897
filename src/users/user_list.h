#pragma once
// The caller's helpers built on the user file and its index: the user list (alphabetical, by
// account number, or a search for part of a name), the lookup that turns a typed name, part of
// a name or account number into an account, choosing the recipient of a letter, and the
// caller's own statistics.

#include <cstdint>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::users {

// The user list command: (A)lphabetical, (S)equential, (F)ind until Q or the end of the call.
void user_list(board::Board& board);

// Asks for a name, part of a name or an account number after "  /> " and returns the account
// chosen, 0 when nothing was (ask again), or a negative number when the caller quits. A hit by
// number or by the exact name is confirmed with `question` ("Edit this user?", "Become this
// user?", "Send letter?"), default yes; a choice among the partial matches is not. The caller's
// own account and deleted accounts are never returned.
[[nodiscard]] int32_t ask_user(board::Board& board, std::string_view question);

// Chooses the recipient of a letter with ask_user and writes it through board.send_letter
// (callers at level 9 or below are told they can not send mail yet).
void mail_a_user(board::Board& board);

// The caller's statistics screen; call_start is the logon time in seconds since midnight.
void show_statistics(board::Board& board, int32_t caller_number, int32_t call_start);

}  // namespace tw::users
