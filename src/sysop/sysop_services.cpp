/*
 * Hangs the sysop's handlers on a Board, so callers reach them through it.
 */
#include "sysop/sysop_services.h"

#include "board/board.h"
#include "sysop/hot_key_menu.h"
#include "sysop/page_sysop.h"

namespace tw::sysop {

void install_sysop_services(board::Board& board) {
  board.hot_key_menu = SysopHotKeys;
  board.page_sysop = page_sysop;
}

}  // namespace tw::sysop
