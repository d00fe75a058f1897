#pragma once
// The road of one run of the board: start-up, the wait for a call, the logon, the main menu and
// the end of the call. Each piece returns to its caller; "ending the call" sets the call-ending
// flag and returns, every loop unwinds, and the end of call hands the host loop a restart.

#include "platform/core/runtime_error.h"
#include "platform/pc/host_loop.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// The start-up: sizes the screen, reads the configuration and counters, opens the shared files,
// checks the response file and the user index, and takes the first-user, reload or normal road.
// Returns what the host loop does next: restart after a call, or exit.
[[nodiscard]] platform::ProgramEnd start_up(board::Board& board);

// The wait screen. It returns how the board leaves it.
enum class WaitOutcome {
  kQuit,        // Q: the program ends
  kConnected,   // a modem CONNECT: the connect speed is set
  kLocalLogon,  // L: the logon prompt as a local caller
  kSysopLogon,  // T: account 1 without name or password
};
[[nodiscard]] WaitOutcome wait_for_call(board::Board& board);
// Hangs up the modem at the end of a remote call; nothing for a local logon. Its waits for the
// UART and the modem are bounded (see hang_up.cpp).
void HangUp(board::Board& board);

// The first steps of a remote call, which the logon entry takes before any logon text: the port
// rate, " User connected at:" on the local screen, the refusal of a caller below the minimum
// speed and "Can you see ANSI graphics?" (above 300 bps); the screen lines become 23. False
// when the caller was refused: the call is ending.
[[nodiscard]] bool answer_remote_call(board::Board& board);

// The logon entry (remote call, L key, first user): name or number, password, registration, then
// the post-logon sequence and the main menu. Returns when the call is to end.
void logon_entry(board::Board& board);
// How the post-logon sequence is entered.
enum class PostLogonEntry {
  kFromWorkCopy,       // after a valid password, the T key, or the sysop module's account switch
  kAfterRegistration,  // the new account is already the current user record
};
// Ends in the main menu loop; returns when the call is to end.
void post_logon_sequence(board::Board& board, PostLogonEntry entry);
// The main menu loop; returns when the call ends (or after an account switch, handled inside).
void main_menu_loop(board::Board& board);

// The end of every call: logs it, hangs up, saves counters and the user record, and asks the
// host loop for a restart (or an exit when the end of call itself failed).
[[nodiscard]] platform::ProgramEnd end_of_call(board::Board& board);

// The call's run-time error handler: reports and logs the error and ends the call for it
// (CallEnd::kRuntimeError); the caller then goes to the end of call. The start-up runs every call
// under it (see errors.h, run_call).
void call_error_handler(board::Board& board, const platform::RuntimeError& error);

// The local status area at the top of the screen (and the blank row below the text window).
void StatusLine(board::Board& board);

}  // namespace tw::lifecycle
