#pragma once
// The door menu: the list of doors open to the caller, the checks before one runs, and the way
// into the door utility for the sysop.

namespace tw::board {
struct Board;
}

namespace tw::doors {

// R at the main menu: the doors open to the caller, numbered 1, 2, ... in record order; the one
// chosen is run (the call leaves for it), "!" opens the door utility after the sysop password.
// Returns when the caller quits, no door is open to the caller, or the call ends or leaves.
void door_menu(board::Board& board);

// The sysop's door maintenance, for a caller who has passed the sysop password check (the main
// menu's sysop entry, the sysop module's R): the door utility, or, when the board has no door
// at all, the offer to create the first one.
void door_maintenance(board::Board& board);

}  // namespace tw::doors
