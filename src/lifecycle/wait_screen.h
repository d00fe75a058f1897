#pragma once
// The wait for a call, for the lifecycle's own files: the wait screen's start and keys, and
// what follows the wait (the logon as the wait left it).

#include <optional>
#include <string_view>

#include "platform/pc/host_loop.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// The wait screen and then the logon it leads to. Returns the program's end when the sysop
// quits (Q); nothing when a call took place and the end of call follows.
[[nodiscard]] std::optional<platform::ProgramEnd> answer_calls(board::Board& board);

// Clears the screen and, with a modem, opens the port, raises DTR and initialises the modem.
void wait_screen_start(board::Board& board);

// Bytes to the modem outside a call, in pieces the transmit ring has room for; a line whose
// ring stops draining gets no more of them.
void modem_send(board::Board& board, std::string_view text);

// The wait screen's keys.
void toggle_command_list(board::Board& board);  // SPACE
void prepare_local_logon(board::Board& board);  // L and T
void show_caller_log(board::Board& board);      // V
void dos_shell(board::Board& board);            // D
void quit_board(board::Board& board);           // Q
void answer_ring(board::Board& board);          // S, or a RING from the modem

}  // namespace tw::lifecycle
