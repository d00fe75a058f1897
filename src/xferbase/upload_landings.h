#pragma once
// What an upload cut short by a kill leaves: the transfer helper lands every upload in a private
// directory beside its target, and a helper killed outright (with the board, by kill -9) leaves
// that directory with the partial file in it. The start-up removes those whose helper is gone.

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

// Sweeps the landing directories of dead helpers from every directory's location and from the
// file directory. A location that names no directory has none; DIRDATA.@SC is only read.
void remove_stale_upload_landings(board::Board& board);

}  // namespace tw::xferbase
