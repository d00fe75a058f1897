// P in the sysop module: the new-user password (or a lock on new users) and the sysop-module
// password. Neither is ever shown.

#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "store/system/counters_file.h"
#include "sysop/sysop_module_parts.h"
#include "sysop/tool_menu.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

// The two passwords the sysop may change.
enum class Password { kNewUser, kSysopModule };

std::string shown(const std::string& password) {
  if (password == store::kRegistrationClosed) return "New users locked out";
  if (password == store::kNoPassword) return "No password";
  return std::string(10, 'x');
}

void list_passwords(board::Board& board) {
  new_line(board);
  print_line(board, "You can change:");
  new_line(board);
  print_text(board,
             colour(8) + " 1 " + colour(0) + "  Current new user logon password:  " + colour(5));
  print_line(board, shown(board.counters.new_user_password));
  print_line(board, colour(8) + " 2 " + colour(0) + "    Current sysop module password");
  new_line(board);
  print_text(board, "Choose [1-2] <Q/Quit>: ");
}

void change(board::Board& board, Password which) {
  const bool new_user = which == Password::kNewUser;
  new_line(board);
  print_line(board, "Enter new password, or type <CR> to leave it unchanged.");
  print_line(board, " Type NONE to clear any current password.");
  if (new_user) print_line(board, " Type ZERO to lock out ALL new users.");
  const std::string typed = terminal::field_input(board, {.max_length = 10});
  if (board.call.ending()) return;
  if (typed.size() < 2) {
    print_line(board, colour(5) + "Nothing changed." + colour(0));
    return;
  }
  std::string& password =
      new_user ? board.counters.new_user_password : board.counters.sysop_password;
  if (new_user && typed == "ZERO") {
    password = store::kRegistrationClosed;
  } else if (typed == "NONE") {
    password = store::kNoPassword;
  } else {
    password = typed;
  }
  // Kept at once: a password the sysop has just set must not come back after a crash.
  board::save_counters(board);
}

}  // namespace

void change_passwords(board::Board& board) {
  terminal::Menu menu = tool_menu(list_passwords);
  menu.commands = {
      {.keys = "1", .run = [](board::Board& b) { change(b, Password::kNewUser); }},
      {.keys = "2", .run = [](board::Board& b) { change(b, Password::kSysopModule); }},
      {.keys = "Q", .run = [] { return terminal::Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
}

}  // namespace tw::sysop
