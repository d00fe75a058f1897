#pragma once
// What a new board starts with: the configuration and the counters that `tarnwick init` writes,
// built in this one place so tests and tools lay down the same board.

#include <string_view>
#include <vector>

#include "store/doors/door_record.h"
#include "store/system/board_config.h"
#include "store/system/system_counters.h"

namespace tw::store {

// Tarnwick BBS on COM1 at 38400 bps, everything below C:\TWBBS\, no external protocols yet and
// the archive viewers of the programs a new board installs.
[[nodiscard]] BoardConfig new_board_config();
// No callers and no users yet, open registration, no sysop password, two file directories and
// the two sample doors.
[[nodiscard]] SystemCounters new_board_counters();
// The doors a new board lists, dated with the DateStamp given: Number Hunt, the sample Linux
// door, and the DOS echo test in DOSBox, both for every validated caller, reading DOOR.SYS.
[[nodiscard]] std::vector<DoorRecord> new_board_doors(std::string_view date_stamp);

}  // namespace tw::store
