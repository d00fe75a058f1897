#include "xferbase/open_area.h"

#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"

namespace tw::xferbase {

using terminal::colour;

namespace {

void tell_repair(board::Board& board, const FileArea& area, const store::ListRepair& repair) {
  if (repair.renamed) {
    terminal::new_line(board);
    terminal::print_line(board, colour(4) + "Unusable file list name in directory #" +
                                    std::to_string(area.current) + ": now " +
                                    area.dir.title_file.trimmed() + colour(0));
  }
  if (repair.mismatch) {
    terminal::new_line(board);
    terminal::print_line(board, colour(4) + "MISMATCH!! " + colour(0) + "File -->   [" + colour(7) +
                                    area.dir.title_file.trimmed() + colour(0) + "]!!");
    terminal::print_line(board, "Adjusting directory record to compensate!");
  }
}

}  // namespace

FileArea::FileArea(board::Board& b) : store::FileAreaStore(board::stores(b), b.user), board(b) {}

void open_file_list(FileArea& area, int16_t absolute) {
  const store::ListRepair repair =
      open_file_list(static_cast<store::FileAreaStore&>(area), absolute);
  tell_repair(area.board, area, repair);
}

int16_t select_directory(FileArea& area, int16_t& visible) {
  store::ListRepair repair;
  const int16_t chosen =
      select_directory(static_cast<store::FileAreaStore&>(area), visible, &repair);
  tell_repair(area.board, area, repair);
  return chosen;
}

int16_t append_file(FileArea& area, bool forward_allowed) {
  const board::Board& board = area.board;
  return append_file(
      area, forward_allowed,
      store::Uploader{board.call.user_name, board.call.account_number, area.board.pc.clock()});
}

bool can_access(const board::Board& board, const store::DirRecord& dir) {
  return can_access(board.user, dir);
}

std::string list_path(const board::Board& board, const store::DirRecord& dir) {
  return list_path(board.config, dir);
}

}  // namespace tw::xferbase
