#pragma once
// The file section as the caller enters it: the command prompt with its commands, moving
// between directories, the listing look, the list of directories and leaving.

#include <cstdint>

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

enum class FileSectionMode : int16_t {
  kVisit = 0,        // the file section's own prompt
  kNewscan = 1,      // the global file newscan, then back
  kMaintenance = 2,  // the sysop's directory utility, then back
};

// The entry of the main menu and the sysop module. Returns 1 when the caller asked for the
// message base (M), else the mode given.
int16_t file_section(board::Board& board, FileSectionMode mode);

// The list of directories (command *); also offered when moving a file.
void show_directories(FileArea& area);

// The caller's last chosen directory made current again (visible number 1 when it is gone).
// False when the caller may access no directory at all.
bool choose_again(FileArea& area);

}  // namespace tw::xferbase
