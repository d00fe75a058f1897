#include "sysop/console_shell.h"

#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"

namespace tw::sysop {

void run_console_shell(board::Board& board) {
  board.pc.run_dos_shell();
  // Whatever the sysop did in the shell, the board goes on from its own drive and directory.
  const std::string& dir = board.system_directory;
  if (dir.size() >= 2 && dir[1] == ':') (void)board.pc.command().run_line(dir.substr(0, 2));
  std::string without_slash = dir;
  if (without_slash.size() > 1 && without_slash.back() == '\\') without_slash.pop_back();
  (void)board.pc.dos().change_directory(without_slash);
}

}  // namespace tw::sysop
