#pragma once
// The tools of other parts of the board that the sysop's menus open. Each is a placeholder until
// its own part lands: it says on the screen what is not there yet (never a silent success), so
// each later piece replaces exactly one of these functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// The user editor on one account; the key it was left with ("Q" ends a bulk edit, "" when it did
// not open).
[[nodiscard]] std::string edit_user_account(board::Board& board, int32_t account);
// The lookup of an account by name, part of a name or number, confirmed with the question: the
// account, 0 to ask again, or a negative number when the sysop quits.
[[nodiscard]] int32_t choose_user(board::Board& board, std::string_view question);
// Erases every letter: the mail file laid down empty, every mailbox and notice list blanked (the
// current user's in memory too). False when nothing was erased.
[[nodiscard]] bool delete_all_mail_now(board::Board& board);

}  // namespace tw::sysop
