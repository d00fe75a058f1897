#pragma once
// Numbered response texts shown one per line through the pager.

#include <cstdint>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Responses first to last, each followed by a paged line end; stops when the viewer aborts (the
// counter turns negative).
void show_response_range(board::Board& board, int first, int last, int16_t& line_counter);
// The same with a counter of its own, starting at 0.
void show_response_range(board::Board& board, int first, int last);

}  // namespace tw::terminal
