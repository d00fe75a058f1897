#pragma once
// The batch files the board runs, where they lie, and whether this call may write them. A batch
// file runs commands on this machine, so from a remote call no route the caller drives (an
// upload, a renamed or moved file, a file list renamed, a directory pointed at them, the sysop's
// file editing, the door utility) creates, replaces or renames onto one unless the host settings
// allow remote batch editing. At the console they always may.

#include <string_view>

namespace tw::board {

struct Board;

// The box a sysop's command shows when it leaves a batch file alone on a remote call.
inline constexpr std::string_view kNoRemoteBatchChange =
    "No batch file is changed from a remote call (see tarnwick.conf).";
// The box of a sysop's command that leaves a location alone: uploads, messages and lists would
// land among the board's batch files.
inline constexpr std::string_view kBatchDirectoryKept =
    "Batch files lie there: not set from a remote call (see tarnwick.conf).";

// Whether the two DOS paths name the same file: by the host file when both resolve, otherwise
// by name without regard to case.
[[nodiscard]] bool same_dos_file(Board& board, std::string_view a, std::string_view b);

// Whether a transfer protocol names the file as its upload or download batch file.
[[nodiscard]] bool a_protocol_runs(Board& board, std::string_view path);

// Whether changing the file may change what the board runs: a .BAT file (BBS.BAT, GO.BAT,
// DOSDROP.BAT, a protocol's or a door's, or one that may become one, since the interpreter runs
// a .BAT it finds for a command's name), or whatever file a transfer protocol or a door names as
// its batch file.
[[nodiscard]] bool runs_as_batch_file(Board& board, std::string_view path);

// Whether the directory (ending in a backslash or not) holds batch files the board runs: the
// batch directory, or the directory of a protocol's or a door's batch file.
[[nodiscard]] bool holds_batch_files(Board& board, std::string_view directory);

// Whether this call may change the batch files: at the console always, from a remote call only
// when the host settings allow remote batch editing.
[[nodiscard]] bool call_may_change_batch_files(const Board& board);

// The file, or the directory, is one this call may not write into.
[[nodiscard]] bool batch_file_kept_from_call(Board& board, std::string_view path);
[[nodiscard]] bool batch_directory_kept_from_call(Board& board, std::string_view directory);

}  // namespace tw::board
