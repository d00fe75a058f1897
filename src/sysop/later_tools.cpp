// PLACEHOLDERS: each function here stands for a tool another part of the board is building. It
// tells the sysop in a red box and returns; the real entry replaces it.

#include "sysop/later_tools.h"

#include "board/board.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {

void not_available(board::Board& board, std::string_view what) {
  terminal::boxed_title(board, what, 4, 0, terminal::BoxStyle::kWhole);
}

}  // namespace

std::string edit_user_account(board::Board& board, int32_t) {
  not_available(board, "The user editor is not available yet.");
  return "Q";
}

int32_t choose_user(board::Board& board, std::string_view) {
  not_available(board, "Looking up users is not available yet.");
  return -1;
}

bool delete_all_mail_now(board::Board& board) {
  not_available(board, "Killing all mail is not available yet.");
  return false;
}

}  // namespace tw::sysop
