#pragma once
// The door utility: the sysop's maintenance of the door list. Select a door by number or by
// stepping, see and change its name, batch file, drop file, level, ANSI need, local-only setting
// and restriction character, edit its batch file, insert and remove doors, list them all. Every
// change is written to DOORDATA.@SC at once.

namespace tw::board {
struct Board;
}

namespace tw::store {
class DoorFile;
}

namespace tw::doors {

// Starts at door 1 of a list that has at least one door. Returns when the sysop quits, the call
// ends, or the last door is removed (the door count is then 0 and DOORDATA.@SC is gone).
void door_utility(board::Board& board, store::DoorFile& doors);

}  // namespace tw::doors
