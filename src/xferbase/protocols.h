#pragma once
// The transfer entry: the protocol menus and the protocol batch files that move a file over the
// caller's line. The message base (saving a message to the caller, receiving a message file),
// mail (a letter uploaded as a file) and the file section all send and receive through here.
//
// PLACEHOLDER until the file section is built: both menus say on the caller's screen that
// transfers are not available and run nothing, so every caller reports the transfer as not made.

#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

// Shows the download protocol menu and runs the chosen download batch file for the file at
// dos_path. Returns dos_path when a protocol ran (judge the outcome with last_exit_status), or
// the empty text when the caller quit or the call is local. A path beginning with "@" asks for
// a batch download.
[[nodiscard]] std::string choose_download_protocol(board::Board& board, std::string_view dos_path);

// Shows the upload protocol menu and runs the chosen upload batch file, which receives into
// dos_path; quitting runs nothing. The caller then looks at whether the file arrived.
void choose_upload_protocol(board::Board& board, std::string_view dos_path);

// The exit status of the last program run (0: success).
[[nodiscard]] int last_exit_status(board::Board& board);

}  // namespace tw::xferbase
