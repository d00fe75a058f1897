#pragma once
// The message base: the entries the rest of the board calls.

#include "board/sections.h"

namespace tw::board {
struct Board;
}

namespace tw::msgbase {

// Runs the message base: its menu until Q, T or the end of the call (kNormal), the global
// newscan once (the main menu's G, the logon), or the sysop's sub-board utility once (the sysop
// module). Works on the board's sub table, the caller's record (read mark, newscan flags, posts)
// and the caller's sub position, which lasts for the call. kFileSection when the caller asked for
// the file section with T, otherwise kMainMenu.
[[nodiscard]] board::NextSection message_base(board::Board& board, board::SectionVisit visit);

// The sysop's sub-board utility, as the sysop module reaches it: the same as
// message_base(board, SectionVisit::kMaintenance).
void sub_board_utility(board::Board& board);

// The global newscan, as the main menu's G and the logon run it.
void global_message_newscan(board::Board& board);

}  // namespace tw::msgbase
