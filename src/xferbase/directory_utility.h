#pragma once
// The sysop's directory utility: every field of a directory record, inserting and deleting
// directories, sorting file lists, adding files that lie on disk, and the four file settings
// of the whole board.

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

// The entry for the sysop module: the directory utility on the sysop's chosen directory, with
// the file section opened and closed around it. Returns when the sysop quits the utility (or
// the call ends).
void directory_maintenance(board::Board& board);

// The utility on the current directory of an open file section.
void directory_utility(FileArea& area);

}  // namespace tw::xferbase
