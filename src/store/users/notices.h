#pragma once
// Reader notices: a line in an account's `notices` field telling its owner who read a letter of
// theirs or downloaded one of their files. Each notice is the reader's account number as four
// digits, the text, a blank, the month and day of the DateStamp, and a CR.

#include <cstdint>
#include <string_view>

namespace tw::board {

struct Board;

// Adds a notice by the current caller to account `recipient`, unless the caller reads
// anonymously (and the recipient is at level 90 or below), the recipient hides readers (or has
// the "?" restriction below level 98), or the notice does not fit whole. The recipient's record
// is read afresh into the work copy and written back; when it is the caller's own account, the
// current user record gets the notice too, so the end of the call does not write it away. An
// account number outside the user file adds nothing. True when the notice was added.
bool add_notice(Board& board, int32_t recipient, std::string_view text);

}  // namespace tw::board
