#pragma once
// The output path: every character the board shows goes to the remote caller (through the serial
// driver, while a remote call is on) and to the local screen, with colour codes turned into ANSI
// sequences for the caller and screen colours for the sysop. The cursor primitives the prompts,
// the pager, the editor and the chat build on live here too.

#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// The bytes unchanged to the remote caller only; nothing during a local call, without carrier,
// or once the line has stalled.
void send_remote(board::Board& board, std::string_view text);
// The text without a line break, colour codes processed.
void print_text(board::Board& board, std::string_view text);
// CR LF to the caller, a line break on the local screen.
void new_line(board::Board& board);
void print_line(board::Board& board, std::string_view text);
// Forward to a 1-based column of the current line; nothing when the cursor is there or beyond.
void tab_to(board::Board& board, int column);
// Back by count columns, never past column 1; erase blanks the cells passed over.
void cursor_left(board::Board& board, int count, bool erase);
// For an ANSI caller and a non-zero mode: clears both screens; mode 2 and above then puts the
// cursor on the last text row.
void clear_screen(board::Board& board, int mode);
void clear_to_eol(board::Board& board);
void goto_xy(board::Board& board, int row, int column);

}  // namespace tw::terminal
