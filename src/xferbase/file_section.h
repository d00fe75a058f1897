#pragma once
// The file section as the caller enters it: the command prompt with its commands, moving
// between directories, the listing look, the list of directories and leaving.

#include <cstdint>

#include "board/sections.h"

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

// The entry of the main menu and the sysop module: the caller's visit to the file section's
// prompt, the global file newscan, or the sysop's directory utility. Returns where the caller
// goes next: the message base after M at the prompt, otherwise back.
[[nodiscard]] board::NextSection file_section(board::Board& board, board::SectionVisit visit);

// The list of directories (command *); also offered when moving a file.
void show_directories(FileArea& area);

// The caller's last chosen directory made current again (visible number 1 when it is gone).
// False when the caller may access no directory at all.
bool choose_again(FileArea& area);

}  // namespace tw::xferbase
