#include "store/system/counters_file.h"

#include "board/board.h"
#include "platform/pc/pc.h"

namespace tw::board {

void save_counters(Board& board) {
  board.pc.dos().write_file_atomically(board.files[FileNameTable::kCounters],
                                       format_system_counters(board.counters));
}

}  // namespace tw::board
