#pragma once
// Sending mail: the one routine that writes every letter (feedback to the sysop, a letter to a
// user chosen from the user list, the new user's validation letter, a reply while reading mail,
// a letter to a message's author). Parts of the board below mail reach it through
// board.send_letter, which install_send_letter fills in at start-up.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::mail {

// The title of a caller's very first letter, the one registration writes to the sysop.
inline constexpr std::string_view kValidationTitle = "New User Validation Letter";

// Writes a letter from the caller to account `recipient`: checks the caller's allowance and
// the recipient's mailbox, asks for the title (a caller's very first letter is the "New User
// Validation Letter" and is never given up: written blank, it carries the caller's phone
// number), runs the editor or a message upload, and stores the letter. reply_subject is the
// text after "Reply to: " in the letter ("" for none); quotes are the lines the letter may quote
// (quotable_lines of what it answers). Returns when the letter is stored or given up; whether it
// went out shows in the growth of the caller's mail_sent.
void send_letter(board::Board& board, int16_t recipient, std::string_view reply_subject,
                 std::span<const std::string> quotes);

// Fills in board.send_letter with send_letter.
void install_send_letter(board::Board& board);

}  // namespace tw::mail
