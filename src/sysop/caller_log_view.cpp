#include "sysop/caller_log_view.h"

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/system/counters_file.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"

namespace tw::sysop {

bool show_caller_log_and_offer_clear(board::Board& board) {
  const std::string& path = board.files[store::FileNameTable::kCallLog];
  terminal::show_file(board, path, terminal::kMayAbort);
  if (!terminal::ask_yes_no(board, "Clear the log?", terminal::Answer::kNo)) return false;
  board.pc.dos().delete_if_present(path);
  board.counters.caller_log_count = 0;
  board::save_counters(board);
  return true;
}

}  // namespace tw::sysop
