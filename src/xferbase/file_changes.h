#pragma once
// Changing files (the owner's or the sysop's): descriptions, name, level, deleting, moving,
// price; and the caller's file statistics.

#include <cstdint>

#include "store/files/file_records.h"

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

// What the selection does after the change menu.
enum class AfterChange : uint8_t {
  kNext,        // the next match
  kSameRecord,  // the next match, from the same record number (the file there was removed)
  kQuit,        // end the selection
};

// The change command (K): the selection in change mode.
void change_files(FileArea& area);
// The change menu on area.file, record `record` of the current directory.
[[nodiscard]] AfterChange change_menu(FileArea& area, int16_t record, int32_t size);
// The caller owns the file: its uploader text names the caller's account and name.
[[nodiscard]] bool owns_file(const board::Board& board, const store::FileRecord& file);
void file_statistics(board::Board& board);

}  // namespace tw::xferbase
