#pragma once
// The subsystems the main menu and the logon hand the caller to. Each is a placeholder until its
// own part of the board is built: it says on the caller's screen what is not there yet (never a
// silent success) and returns, so each later piece replaces exactly one of these functions.

#include <cstdint>

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// The section code: on entry 0 a normal visit, 1 the global newscan, 2 the sysop's maintenance;
// on return 1 sends the caller to the message base, 2 to the file section, 0 back to the menu.
void run_message_base(board::Board& board, int16_t& section_code);
void run_file_section(board::Board& board, int16_t& section_code);

void chat_request(board::Board& board);
void other_bbs_list(board::Board& board);
void daily_log_viewer(board::Board& board);
// mode 0: the caller's door menu; 1: the sysop's door utility.
void door_menu(board::Board& board, int mode);
// Returns the next sysop code: 1 sub-board maintenance, 2 directory maintenance, 3 the door
// utility, 4 the module again, 0 leave.
[[nodiscard]] int16_t sysop_module(board::Board& board);

}  // namespace tw::lifecycle
