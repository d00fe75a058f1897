#pragma once
// Door batch files: whether one is there, what a new one starts from, whether removing a door
// may delete its batch file, and who may change the batch files the board runs.

#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::store {
class DoorFile;
}

namespace tw::doors {

// Whether the file is there; a name the drive cannot hold names no file.
[[nodiscard]] bool batch_file_exists(board::Board& board, std::string_view path);

// The batch file written for a door that names one not there yet: comments with the door's name
// and a sample, then the three lines every door batch file ends with (the system directory's
// drive, a cd to it, BBS.BAT), each line ended by CR LF. A system directory without a drive
// letter takes the current drive.
[[nodiscard]] std::string batch_template(std::string_view system_directory, char current_drive,
                                         std::string_view door_name);

// Why door k's batch file must stay when the door is removed, or "" when it may go: another
// door runs it, or the board itself needs it (BBS.BAT, GO.BAT, DOSDROP.BAT, the GENERIC.BAT new
// doors are given, the batch file of a built-in or an added transfer protocol). Paths are
// compared by the file they name.
[[nodiscard]] std::string batch_file_kept_because(board::Board& board, const store::DoorFile& doors,
                                                  int door_number, std::string_view path);

// Whether this call may change the batch files the board runs: at the console always, from a
// remote call only when the host settings allow it. A refused caller is told why in a box.
[[nodiscard]] bool may_change_batch_files(board::Board& board);

}  // namespace tw::doors
