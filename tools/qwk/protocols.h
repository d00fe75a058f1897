#pragma once
// The board's protocol menus and batch files, as the file section offers them: the caller
// chooses a protocol, and the door runs its batch file from the batch directory through the
// board's command interpreter with the COM port, the speeds and the file, as the board would.

#include <optional>
#include <string>

#include "platform/dos/dos_files.h"
#include "qwk/caller_line.h"
#include "qwk/door_board.h"

namespace tw::qwk {

enum class Direction { kDownload, kUpload };

// The batch file (relative to the batch directory) the caller chose, or nullopt for Q or when
// the caller's time ran out.
[[nodiscard]] std::optional<std::string> choose_protocol(CallerLine& line,
                                                         const store::BoardConfig& config,
                                                         Direction direction);

// Runs the batch file for `dos_path` (the packet to send, or where an upload lands); true when
// it ended with status 0. The caller's time left bounds the transfer.
[[nodiscard]] bool run_protocol(CallerLine& line, DoorBoard& board, const DropFile& drop,
                                const std::string& batch, const std::string& dos_path);

}  // namespace tw::qwk
