#pragma once
// The transfer entry: the protocol menus and the protocol batch files that move a file over the
// caller's line, and the archive viewer. The message base (saving a message to the caller,
// receiving a message file), mail (a letter uploaded as a file) and the file section all send
// and receive through here.
//
// The board speaks no protocol itself. A chosen protocol runs its batch file from the batch
// directory through the command interpreter with four arguments: the COM port, the connection
// speed, the port rate and the file (or "@" for a batch download of the files FILES.LST names).
// The batch files of a new board run the board's helper XFER.EXE, which drives sz and rz.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

// After a transfer the board drops what the caller's program still sends until the line has
// been quiet this long, and waits for that at most kDrainLimitMs.
inline constexpr int64_t kDrainQuietMs = 1000;
inline constexpr int64_t kDrainLimitMs = 30'000;

// Shows the download protocol menu and runs the chosen download batch file for the file at
// dos_path. Returns dos_path when a protocol ran (judge the outcome with last_exit_status), or
// the empty text when the caller quit, the call is local or the path cannot be handed to a
// command line. A path beginning with "@" asks for a batch download: only Y and Z are offered,
// and YBAT.BAT or ZBAT.BAT runs.
[[nodiscard]] std::string choose_download_protocol(board::Board& board, std::string_view dos_path);

// Shows the upload protocol menu and runs the chosen upload batch file, which receives into
// dos_path; quitting runs nothing, and neither does a local call. The caller then looks at
// whether the file arrived (and at last_exit_status: a failed transfer leaves no file behind).
// size_limit caps the size of the file in bytes (the helper refuses a larger one).
// True when a protocol ran.
bool choose_upload_protocol(board::Board& board, std::string_view dos_path,
                            std::optional<int64_t> size_limit = std::nullopt);

// The exit status of the last program run (0: success).
[[nodiscard]] int last_exit_status(board::Board& board);

// Lists an archive to the caller with the archive viewer configured for its extension: its
// output is shown with the pager from TEMPMSG.TXT in the batch directory, which is then deleted.
void view_archive(board::Board& board, std::string_view dos_path);

// The command line of a protocol batch file for a file: the batch directory and the batch file
// name, then the COM port, the connection speed, the port rate and the path, one blank before
// each. nullopt when the path could not stand as one argument.
[[nodiscard]] std::optional<std::string> protocol_command_line(const board::Board& board,
                                                               std::string_view batch_file,
                                                               std::string_view dos_path);

// A path as one argument of a command line: as it is, or in double quotes when it holds a
// blank; nullopt when it holds a quote, a redirection or a control character.
[[nodiscard]] std::optional<std::string> command_argument(std::string_view dos_path);

}  // namespace tw::xferbase
