#pragma once
// The caller on line as the author of a new message: the name (trailing blanks removed) and the
// account number the header keeps.

#include "board/board.h"
#include "store/messages/open_sub.h"

namespace tw::msgbase {

[[nodiscard]] inline store::Author author_of(const board::Board& board) {
  return store::Author{board.user.name.trimmed(), board.call.account_number};
}

}  // namespace tw::msgbase
