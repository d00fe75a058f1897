#pragma once
// The subsystems the main menu and the logon hand the caller to. Each is a placeholder until its
// own part of the board is built: it says on the caller's screen what is not there yet (never a
// silent success) and returns, so each later piece replaces exactly one of these functions.

#include "board/sections.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// Where the caller goes next; a visit other than kNormal comes back to the main menu.
[[nodiscard]] board::NextSection run_message_base(board::Board& board, board::SectionVisit visit);
[[nodiscard]] board::NextSection run_file_section(board::Board& board, board::SectionVisit visit);

}  // namespace tw::lifecycle
