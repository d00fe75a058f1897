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

// How a transfer ended.
enum class TransferEnd : uint8_t {
  kNotRun,     // no protocol ran: the caller quit, the call is local or ending, or the path
               // cannot be handed to a command line
  kCompleted,  // the protocol ran and said it worked (its exit status 0)
  kFailed,     // the protocol ran and failed or was cut off (any other exit status)
};

enum class TransferDirection : uint8_t { kSent, kReceived };

// A transfer's outcome: which way it went, the file (the "@" of a batch download, the path an
// upload was received into) and how it ended.
struct TransferOutcome {
  TransferDirection direction = TransferDirection::kSent;
  std::string path;
  TransferEnd end = TransferEnd::kNotRun;

  [[nodiscard]] bool ran() const { return end != TransferEnd::kNotRun; }
  [[nodiscard]] bool completed() const { return end == TransferEnd::kCompleted; }
};

// Shows the download protocol menu and runs the chosen download batch file for the file at
// dos_path. A path beginning with "@" asks for a batch download: only Y and Z are offered, and
// YBAT.BAT or ZBAT.BAT runs.
[[nodiscard]] TransferOutcome choose_download_protocol(board::Board& board,
                                                       std::string_view dos_path);

// Shows the upload protocol menu and runs the chosen upload batch file, which receives into
// dos_path; quitting runs nothing, and neither does a local call. The caller then looks at
// whether the file arrived (a failed transfer leaves no file behind). size_limit caps the size
// of the file in bytes (the helper refuses a larger one).
[[nodiscard]] TransferOutcome choose_upload_protocol(
    board::Board& board, std::string_view dos_path,
    std::optional<int64_t> size_limit = std::nullopt);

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
