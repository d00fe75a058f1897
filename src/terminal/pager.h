#pragma once
// The pager: one line at a time with a More prompt every page_length lines. The caller owns the
// line counter and sets it before a listing; a negative counter means stop (-1 after an abort or
// when the call ends at a prompt or pause, -2 after the space bar or a lost carrier).

#include <cstdint>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Abort flags: 0 the output may not be aborted (the More prompt says so); 1 or 2 it may.
inline constexpr int16_t kNoAbort = 0;
inline constexpr int16_t kMayAbort = 1;

// Shows one line and does the paging. A raw line (ANSI art) goes out byte for byte and to the
// console device locally; otherwise colour codes are processed.
void paged_line(board::Board& board, std::string_view text, int16_t abort_flag, bool raw,
                int16_t& line_counter);
// An empty line through paged_line, abortable and not raw.
void paged_new_line(board::Board& board, int16_t& line_counter);
// The lines of a text block (a letter's, as the mail file keeps it) from a 1-based position, each
// ended by a carriage return, until the counter is negative or no carriage return follows (text
// after the last one is not shown). The position moves past each line shown; it becomes 0 when
// no carriage return follows.
void show_text_block(board::Board& board, std::string_view block, bool raw, int32_t& position,
                     int16_t& line_counter);

}  // namespace tw::terminal
