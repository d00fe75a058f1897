#pragma once
// The sysop's user editor: one account's main fields and statistics on one screen, every field
// changed by its number, the restriction letters, and deleting the account (its letters go with
// it). The sysop module (singly and in the bulk edit), the sysop's hot-key menu (on the caller's
// own account) and mail reading (on a letter's sender) open it.

#include <cstdint>
#include <string>

namespace tw::board {
struct Board;
}

namespace tw::users {

// Edits account `account` in the work copy (board.work) and writes it back once, when the
// editor is left with changes (for the caller's own account the current user record takes the
// work copy then). The caller's own account is edited only from the hot-key menu (paging state
// -99 or below); a deleted account is only reported. A changed name or a deletion asks for the
// alphabetical index to be rebuilt at logoff (board.call.index_rebuild_due = 2). Returns the key
// the editor was left with ("Q" ends a bulk edit; "" when the editor did not open).
[[nodiscard]] std::string edit_user(board::Board& board, int32_t account);

}  // namespace tw::users
