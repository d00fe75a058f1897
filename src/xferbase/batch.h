#pragma once
// The batch download list: up to 20 files from any directories, fetched in one transfer with
// a batch protocol and settled from the transfer log.

#include <cstddef>
#include <cstdint>

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

// Adds area.file (record `record` of the current directory, `size` bytes) to the list; true
// when it was added.
bool add_to_batch(FileArea& area, int16_t record, int32_t size);
// The batch command: the list, its menu and the transfer.
void batch_download(FileArea& area);
void clear_batch(board::Board& board);
void remove_batch_entry(board::Board& board, std::size_t n);
// Removes every entry of a directory (its record numbers are about to change).
void drop_batch_directory(board::Board& board, int16_t directory);

}  // namespace tw::xferbase
