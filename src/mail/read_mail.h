#pragma once
// Reading mail: the caller walks through the letters of their mailbox one by one, deleting,
// saving or replying to each; the sysop may also act on a letter's sender. At the end the
// mailbox is rewritten with the letters kept and the deleted ones' slots are freed.

namespace tw::board {
struct Board;
}

namespace tw::mail {

// Reads the caller's waiting mail (the post-logon step and the E command). Returns when the
// mailbox has been walked, the caller quits, or the call ends; the letters not deleted stay.
// Deleting a sender's account from here asks for the index rebuild at logoff.
void read_mail(board::Board& board);

}  // namespace tw::mail
