#pragma once
// What a new board starts with: the configuration and the counters that `tarnwick init` writes,
// built in this one place so tests and tools lay down the same board.

#include "board/board_config.h"
#include "board/system_counters.h"

namespace tw::board {

// Tarnwick BBS on COM1 at 38400 bps, everything below C:\TWBBS\, no external protocols yet and
// the archive viewers of the programs a new board installs.
[[nodiscard]] BoardConfig new_board_config();
// No callers and no users yet, open registration, no sysop password, two file directories.
[[nodiscard]] SystemCounters new_board_counters();

}  // namespace tw::board
