#pragma once
// BBSDATA.@SC on disk: the counters are rewritten whole after every change.

namespace tw::board {

struct Board;

// Save counters: BBSDATA.@SC (file name slot 5) rewritten from board.counters through a
// temporary file renamed over the old one, so a failed write (a full disk) leaves the old file.
void save_counters(Board& board);

}  // namespace tw::board
