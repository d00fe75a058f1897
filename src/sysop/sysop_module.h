#pragma once
// The sysop module (! at the main menu, after the sysop password): the caller log, the drop to
// DOS, editing users one by one or in bulk by their statistics, becoming another user, erasing
// all mail, the new-user and sysop passwords, the bulletins and text files, and the way to the
// maintenance utilities of the message base, the file section and the doors, which the main
// menu runs before it opens the module again.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// What the main menu does when the module is left.
enum class SysopNext {
  kLeave,             // back to the main menu (also after becoming another user)
  kSubBoardUtility,   // the message base's sub-board utility, then the module again
  kDirectoryUtility,  // the file section's directory utility, then the module again
  kDoorUtility,       // the door utility, then the module again
};

// Runs the module's command loop until the sysop leaves, asks for a utility, becomes another
// user (the display name is then "*-*" and the chosen account waits in the work copy), drops
// below level 98, or the call ends.
[[nodiscard]] SysopNext sysop_module(board::Board& board);

}  // namespace tw::sysop
