#pragma once
// The file area open for the caller on line: the store's FileAreaStore on the Board's stores and
// current user record, with the Board beside it for the commands. The repairs that opening a
// file list makes are told to the caller here.

#include <cstdint>

#include "store/files/file_area.h"

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea : store::FileAreaStore {
  explicit FileArea(board::Board& b);

  board::Board& board;
};

// As the store's, with the unusable list name and the MISMATCH lines shown to the caller.
void open_file_list(FileArea& area, int16_t absolute);
int16_t select_directory(FileArea& area, int16_t& visible);
// A new file, uploaded by the caller on line now.
int16_t append_file(FileArea& area, bool forward_allowed);
// The current user may see and download from the directory.
[[nodiscard]] bool can_access(const board::Board& board, const store::DirRecord& dir);
[[nodiscard]] std::string list_path(const board::Board& board, const store::DirRecord& dir);

}  // namespace tw::xferbase
