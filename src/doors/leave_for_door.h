#pragma once
// Leaving the board for a door (or, for the sysop module, a drop to DOS): the call's state goes
// to disk, the line is handed over without dropping the caller, and the run ends with the "left
// for a door" ending (board.departure); the host then runs GO.BAT on the caller's line and
// starts the board again, which resumes the call on the reload road.
//
// What is written, in this order, each file whole: the counters, the caller's user record, the
// drop file (owner-only: DOOR.SYS holds the caller's password), UNLOAD.@SC (owner-only) and
// GO.BAT, a copy of the batch file, last. GO.BAT is what makes the host run anything, so until
// it is there nothing has left; when any write fails, what was written of the drop file,
// UNLOAD.@SC and GO.BAT is removed again and the caller stays on the board.

#include <string_view>

#include "store/doors/door_record.h"

namespace tw::board {
struct Board;
}

namespace tw::doors {

// A door still running this long after the caller's time ran out is hung up.
inline constexpr int32_t kDoorTimeMarginSeconds = 60;

enum class DoorLeave {
  kLeft,          // the call has left: the call-ending flag is set; unwind and say nothing more
  kBatchMissing,  // the batch file does not exist; nothing was written or shown
  kFailed,        // a file could not be written; nothing is left behind, the call goes on
};

// batch_file is a DOS path; drop_file kNone writes no drop file (the sysop's DOS drop).
[[nodiscard]] DoorLeave DropFileWriter(board::Board& board, std::string_view batch_file,
                                       store::DropFileType drop_file);

}  // namespace tw::doors
