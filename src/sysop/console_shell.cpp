#include "sysop/console_shell.h"

#include <string>
#include <string_view>

#include "board/board.h"
#include "board/call_time.h"
#include "platform/pc/pc.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {
// Two texts of one length, for one box.
constexpr std::string_view kNoShellHere = "No DOS shell at an attached console:   ";
constexpr std::string_view kShellInstead = "detach (Ctrl-]) and use your own shell.";
static_assert(kNoShellHere.size() == kShellInstead.size());
}  // namespace

void run_console_shell(board::Board& board) {
  board.pc.run_dos_shell();
  // Whatever the sysop did in the shell, the board goes on from its own drive and directory.
  const std::string& dir = board.system_directory;
  if (dir.size() >= 2 && dir[1] == ':') (void)board.pc.command().run_line(dir.substr(0, 2));
  std::string without_slash = dir;
  if (without_slash.size() > 1 && without_slash.back() == '\\') without_slash.pop_back();
  (void)board.pc.dos().change_directory(without_slash);
}

bool console_shell_offered(board::Board& board) {
  if (board.pc.console_lends_terminal()) return true;
  board.pc.screen().cls();
  board.pc.screen().locate(11, 1);
  terminal::boxed_pair(board, kNoShellHere, kShellInstead, 4);
  board::WaitSeconds(board.pc, 3);
  return false;
}

}  // namespace tw::sysop
